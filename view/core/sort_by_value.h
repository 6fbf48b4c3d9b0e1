// Depth order of the translucent surface triangles: sorts ids and the parallel
// keys by ascending key in the order a bubble sort gives (equal keys keep their
// order; a NaN key, which compares false both ways, never moves, so the keys on
// either side of it are sorted separately), in O(n log n).
#pragma once

namespace quorvel {

// Sorts the n entries of ids and keys; returns n (0 for n <= 0 or null arrays).
int sortByValue(int* ids, double* keys, int n);

}  // namespace quorvel
