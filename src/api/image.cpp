// Image, avatar and SVG: creating the elements, their sources, markup, fit,
// corner radius, network flags and fallback text, and their load state and
// natural size.
#include <cmath>
#include <string>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/base/frame_rules.h"
#include "src/core/base/text_limits.h"
#include "src/services/formats/image_rules.h"
#include "src/services/images/image.h"

namespace {

using mui::Avatar;
using mui::Image;
using mui::LastErrorCode;

// The longest source that passes, in UTF-16 units; one unit more is refused.
constexpr std::size_t kSourceLimit = mui::kImageSourceLimit;
constexpr std::size_t kMarkupLimit = mui::kSvgMarkupLimit;
constexpr int kDefaultImageSide = 120;
constexpr int kMaxRadius = 1000000;
// Two flag bits, so the valid values run from 0 to 3.
constexpr int kNetworkFlagsMask = 3;

// Sets the code and gives the 0 that most setters here return on failure, so a refusal fits in one
// statement. Exports whose failure value is -1 cannot return it directly.
int fail(LastErrorCode code) {
  mui::set_last_error(code);
  return 0;
}

// An image that belongs to no window has nothing to redraw.
void repaint(Image& image) {
  if (image.window != nullptr) image.window->invalidate();
}

// A source text: NULL 4; 32,768 units or more 9; an http(s) address of more
// than 4,096 units 9. The last error is left alone when it passes.
bool validate_image_source(const wchar_t* text, std::wstring& out) {
  // `fail` returns 0, so the comparison yields false: the code is set and the refusal returned in
  // one step.
  if (text == nullptr) return fail(LastErrorCode::InvalidArgument) != 0;
  const std::size_t length = mui::bounded_length(text, kSourceLimit);
  if (length > kSourceLimit) return fail(LastErrorCode::OutOfMemory) != 0;
  std::wstring_view view(text, length);
  // Web addresses have a tighter limit than other sources: a file path of 5,000 units passes, an
  // https address of the same length does not.
  if ((mui::starts_with(view, L"http://") || mui::starts_with(view, L"https://")) && length > mui::kMaxUrlLength) {
    return fail(LastErrorCode::OutOfMemory) != 0;
  }
  // Reached after every test, so a refused text leaves `out` unchanged. An empty text passes.
  out.assign(view);
  return true;
}

// The source replaces markup and picture; the same source set again reloads.
int set_image_source(Image& image, const wchar_t* text) {
  // The text is checked in a local first, so a refused source leaves the current source, markup
  // and picture in place.
  std::wstring source;
  if (!validate_image_source(text, source)) return 0;
  image.source = std::move(source);
  // Source and markup must not both be filled: _UI_ImageGetSource prefers markup, so leftover
  // markup would hide the new source.
  image.markup.clear();
  image.clear_source();
  repaint(image);
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

// Shared by the image and avatar exports. A value outside the mask gives InvalidArgument, where
// fit and radius give OutOfRange. Setting the flags already in force succeeds without dropping the
// picture.
int set_network_flags(Image& image, int flags) {
  if (flags < 0 || flags > kNetworkFlagsMask) return fail(LastErrorCode::InvalidArgument);
  if (image.network_flags != flags) {
    image.network_flags = flags;
    image.clear_source();  // the picture loads again under its new network key
    repaint(image);
  }
  return 1;
}

}  // namespace

// ---- creators ---------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_Image, (HWND window, int parent_id, const wchar_t* source, int x, int y, int w, int h),
           (window, parent_id, source, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  std::wstring text;
  // Source, bounds and parent are tested in this order, so the first one that fails decides the
  // code. The element is created after all three pass, and a failure leaves no half-made child in
  // the tree.
  if (!validate_image_source(source, text)) return 0;
  if (!mui::validate_bounds(x, y, w, h)) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  // A missing side copies the other, and the width is settled first so that the next line can rely
  // on it. 0 by 50 becomes 50 by 50, 80 by 0 becomes 80 by 80, and 0 by 0 becomes 120 by 120.
  if (w == 0) w = h != 0 ? h : kDefaultImageSide;
  if (h == 0) h = w;
  Image* image = parent->add_child<Image>(text.c_str());
  return mui::add_element(target, image, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_Avatar,
           (HWND window, int parent_id, const wchar_t* name, const wchar_t* source, int x, int y, int size),
           (window, parent_id, name, source, x, y, size)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // A bad size wins over whatever the texts would report.
  if (size < 0 || size > mui::kMaxCoordinate) return fail(LastErrorCode::OutOfRange);
  std::wstring fallback;
  // NULL is refused here, but an empty name is accepted.
  if (!mui::read_text_arg(name, mui::kElementTextLimit, fallback)) return 0;
  std::wstring text;
  // The source may not be NULL either; an avatar without a picture is made by passing an empty
  // text.
  if (!validate_image_source(source, text)) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  Avatar* avatar = parent->add_child<Avatar>(fallback.c_str(), text.c_str());
  // One size serves as width and height. A size of 0 is handed on as it is, without the default
  // side that _UI_Image fills in.
  return mui::add_element(target, avatar, x, y, size, size);
}

// ---- image family -------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_ImageSetSource, (HWND window, int id, const wchar_t* source), (window, id, source)) {
  // The type check is a dynamic_cast and Avatar derives from Image, so the image exports work on
  // avatars too. The reverse does not hold: the avatar exports refuse a plain image with
  // WrongType.
  Image* image = mui::find_element_as<Image>(window, id);
  return image != nullptr ? set_image_source(*image, source) : 0;
}

KIV_EXPORT(int, 0, _UI_ImageGetSource, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  Image* image = mui::find_element_as<Image>(window, id);
  if (image == nullptr) return 0;
  // The setters keep at most one of the two texts filled, so this returns whichever was set last.
  return mui::copy_out_string(image->markup.empty() ? image->source : image->markup, buffer, capacity);
}

// The -1 in the macro and the one in the body have to agree: a script then sees the same failure
// value whether the lookup failed or an exception was caught.
KIV_EXPORT(int, -1, _UI_ImageGetSourceType, (HWND window, int id), (window, id)) {
  Image* image = mui::find_element_as<Image>(window, id);
  return image != nullptr ? image->source_kind() : -1;
}

KIV_EXPORT(int, 0, _UI_ImageSetNetworkFlags, (HWND window, int id, int flags), (window, id, flags)) {
  Image* image = mui::find_element_as<Image>(window, id);
  return image != nullptr ? set_network_flags(*image, flags) : 0;
}

KIV_EXPORT(int, 0, _UI_ImageGetNetworkFlags, (HWND window, int id), (window, id)) {
  Image* image = mui::find_element_as<Image>(window, id);
  // 0 is also a valid flag value, so a script must read the last error to tell "no flags" from a
  // failed lookup.
  return image != nullptr ? image->network_flags : 0;
}

KIV_EXPORT(int, 0, _UI_ImageSetFit, (HWND window, int id, int fit), (window, id, fit)) {
  Image* image = mui::find_element_as<Image>(window, id);
  if (image == nullptr) return 0;
  // Every value between the two constants is accepted, so a new fit mode has to be numbered inside
  // this range or the range extended.
  if (fit < mui::kFitContain || fit > mui::kFitStretch) return fail(LastErrorCode::OutOfRange);
  image->fit = fit;  // the next paint decodes for it; the current bitmap stays meanwhile
  repaint(*image);
  return 1;
}

KIV_EXPORT(int, -1, _UI_ImageGetFit, (HWND window, int id), (window, id)) {
  Image* image = mui::find_element_as<Image>(window, id);
  return image != nullptr ? image->fit : -1;
}

KIV_EXPORT(int, 0, _UI_ImageSetRadius, (HWND window, int id, int radius), (window, id, radius)) {
  Image* image = mui::find_element_as<Image>(window, id);
  if (image == nullptr) return 0;
  if (radius < 0 || radius > kMaxRadius) return fail(LastErrorCode::OutOfRange);
  // Stored in scaled units: a radius of 8 at a window scale of 1.5 is kept as 12.
  image->radius = static_cast<float>(radius) * image->window_scale();
  repaint(*image);
  return 1;
}

KIV_EXPORT(int, -1, _UI_ImageGetRadius, (HWND window, int id), (window, id)) {
  Image* image = mui::find_element_as<Image>(window, id);
  if (image == nullptr) return -1;
  // Undoes the scaling of the setter: 12 at a scale of 1.5 gives 8 again. Rounding matters because
  // the float division may land just under the whole number, and a plain cast would then return 7.
  return static_cast<int>(std::lround(image->radius / image->window_scale()));
}

KIV_EXPORT(int, -1, _UI_ImageGetLoadState, (HWND window, int id), (window, id)) {
  Image* image = mui::find_element_as<Image>(window, id);
  return image != nullptr ? image->load_state() : -1;
}

KIV_EXPORT(int, 0, _UI_ImageGetPixelSize, (HWND window, int id, int* width, int* height),
           (window, id, width, height)) {
  // Both pointers are tested before the lookup, because the outputs are zeroed next. After that,
  // each failure leaves the script with 0 by 0 instead of stale numbers.
  if (width == nullptr || height == nullptr) return fail(LastErrorCode::InvalidArgument);
  *width = 0;
  *height = 0;
  Image* image = mui::find_element_as<Image>(window, id);
  if (image == nullptr) return 0;
  // Markup, SVG files and empty images have no pixel size to report, so this is a success with 0
  // by 0, not an error.
  if (image->is_svg_source() || image->source_kind() == mui::kSourceNone) return 1;
  // No size yet has two causes. After a failed load the code is Failed; in any other load state it
  // is InvalidState, and a later call may succeed.
  if (image->pixel_width == 0 || image->pixel_height == 0) {
    return fail(image->load_state() == mui::kLoadFailed ? LastErrorCode::Failed : LastErrorCode::InvalidState);
  }
  *width = static_cast<int>(image->pixel_width);
  *height = static_cast<int>(image->pixel_height);
  return 1;
}

// ---- avatar family --------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_AvatarSetImage, (HWND window, int id, const wchar_t* source), (window, id, source)) {
  Avatar* avatar = mui::find_element_as<Avatar>(window, id);
  // The same path as _UI_ImageSetSource, so a new picture also clears any markup; the fallback
  // text is not touched.
  return avatar != nullptr ? set_image_source(*avatar, source) : 0;
}

KIV_EXPORT(int, 0, _UI_AvatarGetImage, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  Avatar* avatar = mui::find_element_as<Avatar>(window, id);
  // Returns the source alone. An avatar given markup through _UI_SvgSetMarkup has an empty source,
  // so this yields an empty text while _UI_ImageGetSource yields the markup.
  return avatar != nullptr ? mui::copy_out_string(avatar->source, buffer, capacity) : 0;
}

KIV_EXPORT(int, 0, _UI_AvatarSetFallback, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  Avatar* avatar = mui::find_element_as<Avatar>(window, id);
  if (avatar == nullptr) return 0;
  std::wstring fallback;
  // Read into a local, so a NULL or overlong text leaves the old fallback standing. An empty text
  // is accepted.
  if (!mui::read_text_arg(text, mui::kElementTextLimit, fallback)) return 0;
  avatar->set_fallback(std::move(fallback));
  repaint(*avatar);
  return 1;
}

KIV_EXPORT(int, 0, _UI_AvatarGetFallback, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  Avatar* avatar = mui::find_element_as<Avatar>(window, id);
  return avatar != nullptr ? mui::copy_out_string(avatar->fallback, buffer, capacity) : 0;
}

KIV_EXPORT(int, 0, _UI_AvatarSetNetworkFlags, (HWND window, int id, int flags), (window, id, flags)) {
  Avatar* avatar = mui::find_element_as<Avatar>(window, id);
  // Changed flags drop the avatar's picture so that it loads again, as they do for a plain image.
  return avatar != nullptr ? set_network_flags(*avatar, flags) : 0;
}

KIV_EXPORT(int, 0, _UI_AvatarGetNetworkFlags, (HWND window, int id), (window, id)) {
  Avatar* avatar = mui::find_element_as<Avatar>(window, id);
  return avatar != nullptr ? avatar->network_flags : 0;
}

KIV_EXPORT(int, -1, _UI_AvatarGetLoadState, (HWND window, int id), (window, id)) {
  Avatar* avatar = mui::find_element_as<Avatar>(window, id);
  return avatar != nullptr ? avatar->load_state() : -1;
}

// ---- SVG ------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_SvgSetMarkup, (HWND window, int id, const wchar_t* markup), (window, id, markup)) {
  Image* image = mui::find_element_as<Image>(window, id);
  if (image == nullptr) return 0;
  std::wstring text;
  // The text is checked for NULL and length here, not for being well-formed SVG.
  if (!mui::read_text_arg(markup, kMarkupLimit, text)) return 0;
  image->markup = std::move(text);
  // The counterpart of the clearing in set_image_source: with the source emptied, markup is the
  // one text left. Empty markup therefore leaves the image with neither.
  image->source.clear();
  image->clear_source();
  repaint(*image);
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_SvgSetFile, (HWND window, int id, const wchar_t* path), (window, id, path)) {
  Image* image = mui::find_element_as<Image>(window, id);
  if (image == nullptr) return 0;
  std::wstring text;
  if (!validate_image_source(path, text)) return 0;
  // Tested on the local copy before the image is touched, so a path of another kind, or an empty
  // one, leaves the picture as it was.
  if (text.empty() || !mui::is_svg_path(text)) return fail(LastErrorCode::InvalidArgument);
  // From here the file is an ordinary source: it is stored in `source`, replaces any markup, and
  // is what _UI_ImageGetSource returns. The raw path is validated a second time on the way.
  return set_image_source(*image, path);
}
