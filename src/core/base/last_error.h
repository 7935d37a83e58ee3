#pragma once

namespace mui {

// Per-thread result code of the last exported call. Every implementation writes
// it before returning; reading it does not clear it.
enum class LastErrorCode : int {
  Success = 0,
  NoWindow = 1,
  NoElement = 2,
  WrongThread = 3,
  InvalidArgument = 4,
  WrongType = 5,
  Truncated = 6,
  OutOfRange = 7,
  InvalidState = 8,
  OutOfMemory = 9,
  Failed = 10,
};

void set_last_error(LastErrorCode code) noexcept;
LastErrorCode last_error() noexcept;

}  // namespace mui
