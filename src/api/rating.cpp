// Star ratings (the "Rate" exports): a value of 0..max stars, max 1..100. A
// user's change is reported through _UI_OnValue; the setters fire nothing.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/rating.h"

namespace {

// Creates star ratings and reads or changes their value and maximum. valid_max tests both bounds
// with one unsigned comparison: 1 becomes 0 and passes, while 0 and negative numbers wrap round to
// huge values and fail. A bad maximum is refused with OutOfRange, but a value set later is fitted
// to the rating's maximum.
bool valid_max(int max) { return static_cast<unsigned>(max) - 1u <= static_cast<unsigned>(mui::kRatingMaxStars - 1); }

}  // namespace

KIV_EXPORT(int, 0, _UI_Rate, (HWND window, int parent_id, int value, int max, int x, int y, int w, int h),
           (window, parent_id, value, max, x, y, w, h)) {
  const mui::ElementPlace place = mui::find_place(window, parent_id);
  if (!place) return 0;
  // Refused before anything is added. The value isn't checked here and goes to the Rating as
  // given.
  if (!valid_max(max)) return mui::refuse(mui::LastErrorCode::OutOfRange);
  return place.add<mui::Rating>(x, y, w, h, value, max);
}

KIV_EXPORT(int, 0, _UI_RateSetValue, (HWND window, int id, int value), (window, id, value)) {
  return mui::change_element_as<mui::Rating>(window, id, [&](mui::Rating& rating) {
    // The limit is this rating's current maximum, so the same argument can store a different value
    // after _UI_RateSetMax.
    rating.value = mui::Rating::clamp_value(value, rating.max);
    mui::repaint_rect(rating);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_RateGetValue, (HWND window, int id), (window, id)) {
  return mui::read_element_as<mui::Rating>(window, id, 0, [](mui::Rating& rating) { return rating.value; });
}

KIV_EXPORT(int, 0, _UI_RateSetMax, (HWND window, int id, int max), (window, id, max)) {
  return mui::change_element_as<mui::Rating>(window, id, [&](mui::Rating& rating) {
    if (!valid_max(max)) return mui::refuse(mui::LastErrorCode::OutOfRange);
    rating.set_max(max);
    mui::repaint_rect(rating);
    return true;
  });
}

KIV_EXPORT(int, -1, _UI_RateGetMax, (HWND window, int id), (window, id)) {
  // No accepted maximum is negative, so -1 can't be mistaken for one.
  return mui::read_element_as<mui::Rating>(window, id, -1, [](mui::Rating& rating) { return rating.max; });
}
