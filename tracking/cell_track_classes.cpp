/*
 * Holds the table of counted track classes and finds a class either by its three labels or by its
 * code. The counters share the table's order, so trackClassIndex's result indexes counts directly
 * and moving an entry moves its counter too.
 */
#include "tracking/cell_track_classes.h"

const std::array<TrackClass, kTrackClassCount> kTrackClasses = {{
    {"000", 0, -1, 0}, {"010", 0, 1, 0},  {"011", 0, 1, 1},  {"012", 0, 1, 2},  {"020", 0, 2, 0},
    {"021", 0, 2, 1},  {"022", 0, 2, 2},  {"111", 1, -1, 1}, {"112", 1, -1, 2}, {"110", 1, -1, 0},
    {"100", 1, 0, 0},  {"101", 1, 0, 1},  {"102", 1, 0, 2},  {"121", 1, 2, 1},  {"122", 1, 2, 2},
    {"120", 1, 2, 0},  {"222", 2, -1, 2}, {"212", 2, 1, 2},  {"210", 2, 1, 0},  {"211", 2, 1, 1},
    {"202", 2, 0, 2},  {"200", 2, 0, 0},  {"201", 2, 0, 1},
}};

// (0, 1, 2) is found at position 3, while (0, -1, 1) is not listed and gives -1.
int trackClassIndex(int S, int V, int E) {
  for (int c = 0; c < kTrackClassCount; ++c) {
    const TrackClass& k = kTrackClasses[c];
    if (k.S == S && k.V == V && k.E == E) return c;
  }
  return -1;
}

bool TrackClassCounts::add(int S, int V, int E) {
  const int c = trackClassIndex(S, V, E);
  if (c < 0) return false;
  ++counts[c];
  return true;
}

int TrackClassCounts::operator[](const std::string& code) const {
  for (int c = 0; c < kTrackClassCount; ++c)
    if (code == kTrackClasses[c].code) return counts[c];
  return 0;
}
