// The program's one pseudo-random source: the C standard's example generator,
// values 0..32767, seed 1 until seeded. Every random choice goes through it so
// runs are reproducible on any C library; tests may seed or replace it.
#pragma once

#include <functional>

namespace quorvel {

constexpr int kRandom15Max = 32767;

// Next value in 0..32767.
int random15();
// Restarts the sequence (as srand does).
void seedRandom15(unsigned seed);

// Replaces the generator (tests); an empty function restores the built-in one.
// The built-in generator's state is kept while a replacement is installed.
void setRandom15Source(std::function<int()> source);

}  // namespace quorvel
