/*
 * Turns a missed grid limit or exhausted memory into one log line and a false result, lets other
 * exceptions through to the caller, and reads seeds from a replaceable clock.
 */
#include "grid/kernel/generation_support.h"

#include <ctime>
#include <new>
#include <utility>

#include "platform/log.h"

namespace quorvel {
namespace {
// Built on first use, so it is ready even during static initialisation; it starts empty, which
// selects the system time.
std::function<unsigned()>& seedClock() {
  static std::function<unsigned()> clock;
  return clock;
}
}  // namespace

bool runGridStep(const char* operation, const std::function<void()>& body, bool keepsPreviousGrid) {
  bool outOfMemory = false;
  try {
    body();
    return true;
  } catch (const GridLimitError& e) {
    logStream() << e.what() << endl;
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  } catch (const std::length_error&) {
    // Standard containers throw this for a size beyond max_size(), so it counts as a memory
    // shortage.
    outOfMemory = true;
  }
  if (outOfMemory) {
    logStream() << "Not enough memory for " << operation
                << (keepsPreviousGrid ? "; the operation was stopped and the previous grid is kept."
                                      : ".")
                << endl;
  }
  return false;
}

unsigned gridSeedTime() {
  if (seedClock()) return seedClock()();
  return static_cast<unsigned>(std::time(nullptr));
}

void setGridSeedClock(std::function<unsigned()> clock) { seedClock() = std::move(clock); }

}  // namespace quorvel
