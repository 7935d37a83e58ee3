/*
 * Each thread reads back only the code it stored last, Success before that.
 */
#include "src/core/base/last_error.h"

namespace mui {

namespace {
thread_local LastErrorCode t_last_error = LastErrorCode::Success;
}

void set_last_error(LastErrorCode code) noexcept { t_last_error = code; }
LastErrorCode last_error() noexcept { return t_last_error; }

}  // namespace mui
