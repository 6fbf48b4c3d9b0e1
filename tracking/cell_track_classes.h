// The classes of cell tracks: a track is classed by the region label of its
// first location (S), the first different label it visits (V, -1 when none)
// and the label of its last location (E). Only the 23 classes below are
// counted.
#pragma once

#include <array>
#include <string>

constexpr int kTrackClassCount = 23;

struct TrackClass {
  const char* code;  // the digits S, V, E with V written as S when it is -1
  int S, V, E;
};

// The counted classes, in the order of the classification table.
extern const std::array<TrackClass, kTrackClassCount> kTrackClasses;

// Position of (S, V, E) in kTrackClasses, or -1 for a combination not counted.
int trackClassIndex(int S, int V, int E);

// Per-class track counters.
struct TrackClassCounts {
  std::array<int, kTrackClassCount> counts{};

  // Counts one track; false when its class is not one of the counted.
  bool add(int S, int V, int E);
  // The counter of a class by its code, e.g. "012"; 0 for an unknown code.
  int operator[](const std::string& code) const;
};
