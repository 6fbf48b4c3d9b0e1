/*
 * Steps a linear congruential generator unless a replacement function is installed.
 */
#include "platform/random15.h"

#include <utility>

namespace quorvel {
namespace {
unsigned long g_next = 1;
std::function<int()>& source() {
  static std::function<int()> s;
  return s;
}
}  // namespace

int random15() {
  if (source()) return source()();
  // The mask keeps 32 bits where unsigned long is wider; state 1 becomes 1103527590, which returns
  // 16838.
  g_next = (g_next * 1103515245UL + 12345UL) & 0xffffffffUL;
  return static_cast<int>((g_next / 65536UL) % 32768UL);
}

void seedRandom15(unsigned seed) { g_next = seed; }

void setRandom15Source(std::function<int()> s) { source() = std::move(s); }

}  // namespace quorvel
