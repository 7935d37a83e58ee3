#pragma once
// Base of every undoable designer edit.

#include <cstdint>
#include <limits>
#include <string_view>

namespace kiv::designer {

class Document;

class Command {
 public:
  virtual ~Command() = default;
  // Performs the change. The first successful call records what it overwrites;
  // later calls (redo) reuse that record. False leaves the document unchanged.
  virtual bool apply(Document& document) = 0;
  // Restores the recorded state; false when nothing was recorded or the target is gone.
  virtual bool revert(Document& document) = 0;
  // Short ASCII kind name ("move", "set-prop"); a composite answers its label.
  virtual std::string_view name() const = 0;
  // Absorbs a newer command of the same kind and target, taking its new values.
  virtual bool mergeWith(const Command& newer) { return false; }
  // Called before the first apply of a command that may merge into
  // `previous`, the last step: a command whose effect is read over the whole
  // run of merged edits (not only its own step) takes the run from it.
  virtual void continueRun(const Command& previous) {}
  // Estimated bytes the command holds, saturating at 4,294,967,295.
  virtual uint32_t cost() const = 0;

 protected:
  Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
};

// Byte counts of commands never wrap: they stop at the 32-bit maximum.
inline uint32_t addCost(uint32_t a, uint64_t b) {
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  const uint64_t sum = uint64_t{a} + (b > kMax ? kMax : b);
  return static_cast<uint32_t>(sum > kMax ? kMax : sum);
}

}  // namespace kiv::designer
