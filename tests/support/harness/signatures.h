#pragma once
// The signature of every export, as a script's DllCall sees it. One row per
// export; each family keeps its rows in a file of its own under signatures/.
// The harness calls the exports through these rows only, so a row that is
// wrong shows up as a stack that does not balance.
//
// Signature: "<result>:<parameters>", one letter per parameter, each letter
// optionally followed by a text limit (digits) and a harmless value in braces
// that the sweep passes while it varies the other parameters.
//
//   results     i int   h window handle   f float   d double   l 64-bit   v none
//   parameters  h window handle (looked up)      w any window handle, not looked up
//               i int      u unsigned (ARGB)     f float     d double    l 64-bit
//               e element id: a number in braces, {grid}, or the name of a
//                 creator export ({_UI_Radio}: the sweep makes one with that
//                 row's harmless arguments under the root); the sweep
//                 otherwise passes a new panel of its window
//               c script callback (stdcall); digits = its argument slots
//               x pointer-sized value
//               s text, required (NULL gives code 4); digits = limit in UTF-16
//                 units (one more gives code 9)
//               o text, optional (NULL = empty); digits = limit as for s
//               b output buffer of UTF-16 units, always followed by
//               n its capacity
//               p output pointer, required (NULL gives code 4)
//               q output pointer, optional (NULL is skipped)
//
// Traits tell the sweep what it may not assume.
#include <cstdint>

namespace harness {

enum Trait : unsigned {
  kNone = 0,
  kNoLookup = 1u << 0,     // never looks a window up (no codes 1 and 3 from the lookup)
  kAnyThread = 1u << 1,    // works on any thread
  kSetsNothing = 1u << 2,  // leaves the last error as it was
  kNotSwept = 1u << 3,     // blocks, shows system UI or ends the library: called only by its own tests
  kDestroys = 1u << 4,     // destroys or closes its window: swept only with handles that are not windows
  kFailureIsAnAnswer = 1u << 5,  // its failure value is also a valid answer (with code 0)
  kStartsThreads = 1u << 6,      // starts a worker thread of the library (left out where 32-bit programs are emulated)
};

struct ExportSignature {
  const char* name;
  const char* signature;
  double failure;  // the result that means failure (as a number of the result type)
  unsigned traits;
};

// One file of rows per export family, in any order; a new family adds its file here.
inline constexpr ExportSignature kSignatures[] = {
#include "tests/support/harness/signatures/core.inc"
#include "tests/support/harness/signatures/tree.inc"
#include "tests/support/harness/signatures/overlays.inc"
#include "tests/support/harness/signatures/button.inc"
#include "tests/support/harness/signatures/icon_button.inc"
#include "tests/support/harness/signatures/toggle_button.inc"
#include "tests/support/harness/signatures/checkbox.inc"
#include "tests/support/harness/signatures/switch.inc"
#include "tests/support/harness/signatures/text.inc"
#include "tests/support/harness/signatures/heading.inc"
#include "tests/support/harness/signatures/link.inc"
#include "tests/support/harness/signatures/icon.inc"
#include "tests/support/harness/signatures/card.inc"
#include "tests/support/harness/signatures/accordion.inc"
#include "tests/support/harness/signatures/progress.inc"
#include "tests/support/harness/signatures/tag.inc"
#include "tests/support/harness/signatures/badge.inc"
#include "tests/support/harness/signatures/rating.inc"
#include "tests/support/harness/signatures/statistic.inc"
#include "tests/support/harness/signatures/spinner.inc"
#include "tests/support/harness/signatures/divider.inc"
#include "tests/support/harness/signatures/textedit.inc"
#include "tests/support/harness/signatures/image.inc"
#include "tests/support/harness/signatures/tasks.inc"
#include "tests/support/harness/signatures/item_lists.inc"
#include "tests/support/harness/signatures/slider.inc"
#include "tests/support/harness/signatures/scroll_view.inc"
#include "tests/support/harness/signatures/split_pane.inc"
#include "tests/support/harness/signatures/pickers.inc"
#include "tests/support/harness/signatures/chart.inc"
#include "tests/support/harness/signatures/pagination_steps.inc"
#include "tests/support/harness/signatures/pair_lists.inc"
#include "tests/support/harness/signatures/media.inc"
#include "tests/support/harness/signatures/webview.inc"
#include "tests/support/harness/signatures/data_view.inc"
};

}  // namespace harness
