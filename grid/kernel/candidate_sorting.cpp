// Sorts and selections of the grid: candidate lists ordered by distance
// (whole entries move), and the small bubble sorts of doubles, corners and
// sites.
#include <utility>

#include "grid/voronoi_grid.h"
#include "platform/log.h"

using quorvel::endl;
using quorvel::logStream;

void VoronoiGrid::swapEntries(NeighborCandidate* list, int i, int j) {
  const NeighborCandidate t = list[i];
  list[i] = list[j];
  list[j] = t;
}

// Hoare partition around the middle entry. Both indices move past every
// exchanged pair, equal keys included, so runs of equal distances split
// evenly and the recursion always shrinks.
void VoronoiGrid::quicksortByKey(NeighborCandidate* list, int lo, int hi) {
  while (lo < hi) {
    const double pivot = list[lo + (hi - lo) / 2].distance;
    int i = lo, j = hi;
    do {
      while (list[i].distance < pivot) ++i;
      while (list[j].distance > pivot) --j;
      if (i <= j) {
        swapEntries(list, i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    // Recurse into the smaller side and loop on the larger one: the depth
    // stays logarithmic whatever the keys.
    if (j - lo < hi - i) {
      if (lo < j) quicksortByKey(list, lo, j);
      lo = i;
    } else {
      if (i < hi) quicksortByKey(list, i, hi);
      hi = j;
    }
  }
}

// Quickselect with a median of three: afterwards entry k holds the entry a
// full sort would put there, those before it are not farther and those after
// it not nearer. With fewer than k + 1 entries it selects among those there
// are: k becomes n - 1.
double VoronoiGrid::selectKthSmallest(NeighborCandidate* list, int k, int n) {
  if (n <= 0) return 0.0;
  if (k >= n) k = n - 1;
  if (k < 0) k = 0;
  int l = 0, r = n - 1;
  for (;;) {
    if (r <= l + 1) {
      if (r == l + 1 && list[r].distance < list[l].distance) swapEntries(list, l, r);
      return list[k].distance;
    }
    const int m = (l + r) / 2;
    swapEntries(list, m, l + 1);
    if (list[l].distance > list[r].distance) swapEntries(list, l, r);
    if (list[l + 1].distance > list[r].distance) swapEntries(list, l + 1, r);
    if (list[l].distance > list[l + 1].distance) swapEntries(list, l, l + 1);
    // Entries l and r now bound the scans: i stops at r at the latest, j at l.
    const NeighborCandidate pivot = list[l + 1];
    int i = l + 1, j = r;
    for (;;) {
      do ++i;
      while (list[i].distance < pivot.distance);
      do --j;
      while (list[j].distance > pivot.distance);
      if (j < i) break;
      swapEntries(list, i, j);
    }
    list[l + 1] = list[j];
    list[j] = pivot;
    if (j >= k) r = j - 1;
    if (j <= k) l = i;
  }
}

void VoronoiGrid::bubbleSortDoubles(double* values, int n) {
  for (int pass = 0; pass < n; ++pass) {
    for (int k = 0; k + 1 < n; ++k) {
      if (values[k] > values[k + 1]) std::swap(values[k], values[k + 1]);
    }
  }
}

void VoronoiGrid::sortCornersByAngle(DualMesh** corners, int n) {
  for (int pass = 0; pass < n; ++pass) {
    for (int k = 0; k + 1 < n; ++k) {
      if (corners[k]->angle > corners[k + 1]->angle) std::swap(corners[k], corners[k + 1]);
    }
  }
}

void VoronoiGrid::sortSitesBySubdomain(Vertexx* sites, int n) {
  for (int pass = 0; pass < n; ++pass) {
    for (int k = 0; k + 1 < n; ++k) {
      if (sites[k].subdomain > sites[k + 1].subdomain) {
        const Vertexx t = sites[k];
        sites[k] = sites[k + 1];
        sites[k + 1] = t;
      }
    }
  }
}

void VoronoiGrid::bubbleSortEntries(NeighborCandidate* list, int n) {
  for (int pass = 0; pass < n; ++pass) {
    for (int k = 0; k + 1 < n; ++k) {
      if (list[k].distance > list[k + 1].distance) swapEntries(list, k, k + 1);
    }
  }
}

void VoronoiGrid::sortPointersByX(Vertexx** sites, int n) {
  for (int pass = 0; pass < n; ++pass) {
    for (int k = 0; k + 1 < n; ++k) {
      if (sites[k]->x > sites[k + 1]->x) std::swap(sites[k], sites[k + 1]);
    }
  }
}

void VoronoiGrid::sortPointersByX(DualMesh** points, int n) {
  for (int pass = 0; pass < n; ++pass) {
    for (int k = 0; k + 1 < n; ++k) {
      if (points[k]->x > points[k + 1]->x) std::swap(points[k], points[k + 1]);
    }
  }
}

// Brings the 50 nearest entries to the front in order, one pass each.
// Distances from 100000.0 up count as absent; a pass that finds none leaves
// its position as it is.
void VoronoiGrid::selectNearest50(NeighborCandidate* list, int n) {
  for (int p = 0; p < 50 && p < n; ++p) {
    double best = 100000.0;
    int at = -1;
    for (int k = p; k < n; ++k) {
      if (list[k].distance < best) {
        best = list[k].distance;
        at = k;
      }
    }
    if (at >= 0) swapEntries(list, p, at);
  }
}

// The second entry point does the same selection.
void VoronoiGrid::selectNearest50Copy(NeighborCandidate* list, int n) { selectNearest50(list, n); }

int VoronoiGrid::firstKeyAbove(const NeighborCandidate* list) const {
  for (int k = 0; k < vorosize; ++k) {
    if (list[k].distance > 0.2) return k;
  }
  return vorosize;
}

// Lomuto partition of lo..hi around the distance of entry `pivot`.
int VoronoiGrid::partitionAroundEntry(NeighborCandidate* list, int lo, int hi, int pivot) {
  swapEntries(list, pivot, hi);
  const double key = list[hi].distance;
  int store = lo;
  for (int k = lo; k < hi; ++k) {
    if (list[k].distance <= key) swapEntries(list, k, store++);
  }
  swapEntries(list, store, hi);
  return store;
}

// Puts the entry of rank k (within lo..hi) at position k, partitioning
// around the third entry of the current range each time.
void VoronoiGrid::quickSelectRecursive(NeighborCandidate* list, int lo, int hi, int k) {
  if (k < lo || k > hi) return;
  while (lo < hi) {
    const int pivot = lo + 2 <= hi ? lo + 2 : hi;
    const int p = partitionAroundEntry(list, lo, hi, pivot);
    if (p == k) return;
    if (k < p) {
      quickSelectRecursive(list, lo, p - 1, k);
      return;
    }
    lo = p + 1;
  }
}

// Hoare partition of lo..hi around entry lo's distance; returns the split j
// (entries lo..j are not farther than those after j).
int VoronoiGrid::partitionMedian(NeighborCandidate* list, int lo, int hi) {
  const double pivot = list[lo].distance;
  int i = lo - 1, j = hi + 1;
  for (;;) {
    do ++i;
    while (list[i].distance < pivot);
    do --j;
    while (list[j].distance > pivot);
    if (i >= j) break;
    swapEntries(list, i, j);
  }
  logStream() << "array median=" << list[j].distance << endl;
  return j;
}

void VoronoiGrid::quicksortEntries(NeighborCandidate* list, int lo, int hi) {
  while (lo < hi) {
    const int p = partitionAroundEntry(list, lo, hi, hi);
    if (p - lo < hi - p) {
      quicksortEntries(list, lo, p - 1);
      lo = p + 1;
    } else {
      quicksortEntries(list, p + 1, hi);
      hi = p - 1;
    }
  }
}
