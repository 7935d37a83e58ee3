#pragma once
// The JavaScript the web view runs in its pages: the locator library that
// every document of every tab carries (window.__kivwl), the element picker
// and the script that stops it.
#include <cstdint>
#include <string>
#include <string_view>

namespace mui {

// The locator library: defines window.__kivwl once per document.
const std::wstring& locator_library_script();

// The picker for one pick: outlines the element under the mouse, posts the
// element's description (or a cancel on Escape) as a page message carrying
// the nonce, tab id and navigation number, and evaluates to 1.
std::wstring pick_script(std::wstring_view nonce, int tab_id, uint64_t navigation);

// Ends a picker running in the page, if any.
inline constexpr wchar_t kStopPickScript[] =
    L"(function(){if(window.__wlp_stop)window.__wlp_stop();if(window.__wlp)window.__wlp.on=false;})()";

}  // namespace mui
