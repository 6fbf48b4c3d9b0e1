// Support shared by the grid generations: the error that ends a generation
// when a count or capacity cannot be met, the guard that turns it (or an
// exhausted heap) into one output line, and the clock that seeds the random
// generator after a generation's draws.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace quorvel {

// A count or capacity a grid operation cannot meet. The message is the one
// line the user sees.
class GridLimitError : public std::runtime_error {
 public:
  explicit GridLimitError(const std::string& message) : std::runtime_error(message) {}
};

// Runs body; a GridLimitError writes its message, an allocation failure
// "Not enough memory for <operation>." or, for an operation that builds its
// result aside (keepsPreviousGrid), "Not enough memory for <operation>; the
// operation was stopped and the previous grid is kept." Returns true when
// body ran to its end.
bool runGridStep(const char* operation, const std::function<void()>& body,
                 bool keepsPreviousGrid = false);

// Seconds of the clock that seeds the generator at the end of a generation
// (the system time unless a test installs its own).
unsigned gridSeedTime();
// Replaces the clock (tests); an empty function restores the system time.
void setGridSeedClock(std::function<unsigned()> clock);

}  // namespace quorvel
