#pragma once
// The longest texts the exports take, in UTF-16 units, and the most entries of
// the lists some of them take. The creators and setters refuse what goes
// beyond (code 9, or 4 where a list's shape is wrong); the designer holds its
// designs within the same numbers, so that what it accepts a script can
// build. Limits that belong to one text format stay beside it: item lists
// (src/core/element/item_list.h), the data grid's rows and titles
// (src/widgets/model/data_view_types.h), chart texts
// (src/widgets/model/chart_data.h), media sources
// (src/services/media/media_rules.h) and the web addresses of pictures
// (src/services/formats/image_rules.h).
#include <cstddef>

namespace mui {

// The texts of element creators and of most setters: labels, titles,
// captions, tooltips, a dialog's and a notification's texts.
inline constexpr std::size_t kElementTextLimit = 32768;

// An editor's placeholder and the text it is created with.
inline constexpr std::size_t kPlaceholderLimit = 32768;
inline constexpr std::size_t kEditorTextLimit = 16777216;

// A tree node's text, and the nodes one tree holds.
inline constexpr std::size_t kTreeNodeTextLimit = 32768;
inline constexpr std::size_t kMaxTreeNodes = 1000000;

// A picture's source, a path or an address: 32,768 units or more are refused.
inline constexpr std::size_t kImageSourceLimit = 32767;
// SVG markup handed over as a text.
inline constexpr std::size_t kSvgMarkupLimit = 1048576;

// A web view's address.
inline constexpr std::size_t kWebAddressLimit = 32768;

// The buttons of a dialog: at most this many, none of them empty.
inline constexpr int kDialogMaxButtons = 8;

}  // namespace mui
