/*
 * Maps a requested font family to one that can be drawn, and redirects certain symbols in a text
 * layout to the carried icon font. A lookup goes from the remembered choices to the system
 * collection, then to the carried font for icon families, and last to a scored search of the
 * installed families. The symbol pass relies on that same lookup to learn whether the carried font
 * is standing in. Choices stay in a map shared under one lock until they are forgotten.
 */
#include "src/core/render/font_families.h"

#include "src/core/render/icon_font_collection.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace mui {
namespace {

// Guards g_choices. resolve_font_family holds it through the whole font search, and it is not
// recursive, so nothing called from there may call back into that function.
std::mutex g_lock;
std::unordered_map<std::wstring, std::wstring> g_choices;

// Latin letters and digits, and Chinese characters of the built-in texts.
constexpr UINT32 kProbe[] = {'A', 'a', 'z', '0', '9', 0x4F60, 0x597D, 0x4E2D, 0x6587, 0x786E, 0x5B9A, 0x53D6,
                             0x6D88, 0x3002, 0xFF0C};

// Where several installed families cover the probe equally well, the first of
// these wins (proportional faces before monospaced ones).
constexpr const wchar_t* kPreferred[] = {L"Microsoft YaHei UI", L"Microsoft YaHei", L"WenQuanYi Micro Hei",
                                         L"Noto Sans CJK SC", L"Noto Sans SC", L"SimSun", L"Segoe UI", L"Tahoma",
                                         L"Arial", L"DejaVu Sans"};

template <class T>
void release(T*& p) {
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

// Scores a family by how many of the 15 probe characters its regular face has: 5 for one with only
// the Latin letters and digits, 15 for full coverage. Symbol fonts score 0 and so can't be chosen.
int coverage(IDWriteFontFamily* family) {
  IDWriteFont* font = nullptr;
  if (FAILED(family->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                          DWRITE_FONT_STYLE_NORMAL, &font))) {
    return 0;
  }
  int covered = 0;
  if (!font->IsSymbolFont()) {
    for (UINT32 ch : kProbe) {
      BOOL has = FALSE;
      if (SUCCEEDED(font->HasCharacter(ch, &has)) && has) ++covered;
    }
  }
  font->Release();
  return covered;
}

std::wstring family_name(IDWriteFontFamily* family) {
  IDWriteLocalizedStrings* names = nullptr;
  if (FAILED(family->GetFamilyNames(&names))) return {};
  UINT32 index = 0;
  BOOL exists = FALSE;
  // A missing locale leaves no usable index, so the first name is taken.
  if (FAILED(names->FindLocaleName(L"en-us", &index, &exists)) || !exists) index = 0;
  std::wstring name;
  UINT32 length = 0;
  if (names->GetCount() > index && SUCCEEDED(names->GetStringLength(index, &length))) {
    // The reported length excludes the terminating null, which GetString still needs room for.
    std::vector<wchar_t> buffer(length + 1);
    if (SUCCEEDED(names->GetString(index, buffer.data(), length + 1))) name.assign(buffer.data(), length);
  }
  names->Release();
  return name;
}

std::wstring best_covering_family(IDWriteFontCollection* collection) {
  std::wstring best;
  int best_score = 0;
  auto consider = [&](UINT32 index) {
    IDWriteFontFamily* family = nullptr;
    if (FAILED(collection->GetFontFamily(index, &family))) return;
    const int score = coverage(family);
    // Strictly greater, so a tie keeps the earlier family. The preferred names are considered
    // first, and meeting them again in the full pass changes nothing.
    if (score > best_score) {
      std::wstring name = family_name(family);
      if (!name.empty()) {
        best_score = score;
        best = std::move(name);
      }
    }
    family->Release();
  };
  for (const wchar_t* name : kPreferred) {
    UINT32 index = 0;
    BOOL exists = FALSE;
    if (SUCCEEDED(collection->FindFamilyName(name, &index, &exists)) && exists) consider(index);
  }
  const UINT32 count = collection->GetFontFamilyCount();
  for (UINT32 i = 0; i < count; ++i) consider(i);
  return best;
}

bool has_carried_icon_font(IDWriteFactory* factory) {
  IDWriteFontCollection* carried = carried_icon_collection(factory);
  if (carried == nullptr) return false;
  UINT32 index = 0;
  BOOL exists = FALSE;
  const bool found = SUCCEEDED(carried->FindFamilyName(kCarriedIconFamily, &index, &exists)) && exists;
  carried->Release();
  return found;
}

// The length in UTF-16 units of the symbol at `i` when it is one of the
// symbols of the built-in texts (section markers, the warning sign, default
// icon texts, the pickers' calendar and clock) that the carried icon font
// holds, else 0.
size_t carried_symbol_length(std::wstring_view text, size_t i) {
  const wchar_t ch = text[i];
  if (ch == 0x25B8 || ch == 0x25BE || ch == 0x26A0 || ch == 0x270F || ch == 0x2B50) return 1;
  // U+1F4C5 and U+1F551 as surrogate pairs.
  if (ch == 0xD83D && i + 1 < text.size() && (text[i + 1] == 0xDCC5 || text[i + 1] == 0xDD51)) return 2;
  return 0;
}

}  // namespace

std::wstring resolve_font_family(IDWriteFactory* factory, const std::wstring& family) {
  if (factory == nullptr) return family;
  std::lock_guard<std::mutex> hold(g_lock);
  if (auto it = g_choices.find(family); it != g_choices.end()) return it->second;

  IDWriteFontCollection* collection = nullptr;
  // This early return stores nothing, so a later call tries the collection again.
  if (FAILED(factory->GetSystemFontCollection(&collection, FALSE)) || collection == nullptr) return family;
  std::wstring chosen;
  UINT32 index = 0;
  BOOL exists = FALSE;
  // An empty name skips the lookup and falls through to the choices below.
  if (!family.empty() && SUCCEEDED(collection->FindFamilyName(family.c_str(), &index, &exists)) && exists) {
    chosen = family;
  } else if (is_system_icon_family(family) && has_carried_icon_font(factory)) {
    // A text face would draw icon code points as boxes: the carried icon
    // font draws them instead.
    chosen = kCarriedIconFamily;
  } else {
    chosen = best_covering_family(collection);
    if (chosen.empty()) chosen = family;
  }
  release(collection);
  g_choices.emplace(family, chosen);
  return chosen;
}

bool has_carried_symbols(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (carried_symbol_length(text, i) != 0) return true;
  }
  return false;
}

void draw_symbols_from_carried_font(IDWriteFactory* factory, IDWriteTextLayout* layout, std::wstring_view text) {
  if (factory == nullptr || layout == nullptr || !has_carried_symbols(text)) return;
  // When the icon family is installed it resolves to itself, and the layout stays as it is. The
  // call takes g_lock, so the caller must not hold it.
  if (resolve_font_family(factory, L"Segoe MDL2 Assets") != kCarriedIconFamily) return;
  IDWriteFontCollection* carried = carried_icon_collection(factory);
  if (carried == nullptr) return;
  for (size_t i = 0; i < text.size();) {
    const size_t length = carried_symbol_length(text, i);
    if (length == 0) {
      ++i;
      continue;
    }
    // Ranges count UTF-16 units: for "a" followed by U+1F4C5, i is 1 and length 2, so the range is
    // {1, 2} and the scan resumes at 3.
    const DWRITE_TEXT_RANGE range{static_cast<UINT32>(i), static_cast<UINT32>(length)};
    // The collection is set along with the name because the family is looked up in the range's own
    // collection.
    layout->SetFontCollection(carried, range);
    layout->SetFontFamilyName(kCarriedIconFamily, range);
    i += length;
  }
  carried->Release();
}

void forget_font_family_choices() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_choices.clear();
}

}  // namespace mui
