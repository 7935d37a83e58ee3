#pragma once
// Hit testing of text layouts: caret positions, the text position under a
// point and the rectangles of a text range. The text engine answers these
// itself; where it does not offer them (some implementations leave the three
// hit-test calls unimplemented), the same answers are worked out from the
// layout's line and cluster metrics, for left-to-right text.
#include <dwrite.h>

#include <vector>

namespace mui {

// The caret position of a text position: its cluster's leading edge, or the
// trailing edge with `trailing`. A position at the end of the text gives the
// end of the last line. Coordinates are relative to the layout's origin.
bool hit_test_text_position(IDWriteTextLayout* layout, UINT32 position, BOOL trailing, FLOAT* x, FLOAT* y,
                            DWRITE_HIT_TEST_METRICS* metrics);

// The cluster under a point (the nearest one on the nearest line), whether the
// point is on its trailing half and whether it is inside the text.
bool hit_test_point(IDWriteTextLayout* layout, FLOAT x, FLOAT y, BOOL* trailing, BOOL* inside,
                    DWRITE_HIT_TEST_METRICS* metrics);

// One rectangle per line the range [position, position + length) covers,
// moved by the origin.
std::vector<DWRITE_HIT_TEST_METRICS> hit_test_text_range(IDWriteTextLayout* layout, UINT32 position, UINT32 length,
                                                         FLOAT origin_x, FLOAT origin_y);

}  // namespace mui
