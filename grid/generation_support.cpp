/*
 * Runs grid work behind a guard that turns limit and memory exceptions into a log line and false,
 * and supplies seeds from a replaceable clock.
 */
#include "grid/generation_support.h"

#include <ctime>
#include <new>
#include <utility>

#include "platform/log.h"

namespace quorvel {
namespace {
std::function<unsigned()>& seedClock() {
  static std::function<unsigned()> clock;
  return clock;
}
}  // namespace

// Other exception types pass through to the caller.
bool runGridStep(const char* operation, const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const GridLimitError& e) {
    logStream() << e.what() << endl;
  } catch (const std::bad_alloc&) {
    logStream() << "Not enough memory for " << operation << "." << endl;
  } catch (const std::length_error&) {
    logStream() << "Not enough memory for " << operation << "." << endl;
  }
  return false;
}

unsigned gridSeedTime() {
  // An empty function means no clock was set, so system time is used.
  if (seedClock()) return seedClock()();
  return static_cast<unsigned>(std::time(nullptr));
}

void setGridSeedClock(std::function<unsigned()> clock) { seedClock() = std::move(clock); }

}  // namespace quorvel
