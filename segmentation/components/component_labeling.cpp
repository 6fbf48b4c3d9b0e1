// Component labels of one class over runs of member voxels: labels are
// created in one sweep in the scheme's visiting order; the propagation sweeps
// and the equivalence rounds then run per true component, on all cores.
#include "segmentation/components/component_labeling.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>

#include "platform/log.h"
#include "platform/parallel_for.h"
#include "platform/random15.h"

namespace quorvel {
namespace {

// A run of member voxels in one row: x0 .. x1 of row y in slice z.
struct Run {
  int z, y, x0, x1;
  size_t base;  // index of (0, y, z)
};

// Smallest non-zero of three labels (labels are never negative here), 0 when all are 0.
inline int minLabel(int a, int b, int c) {
  const unsigned m = std::min(std::min(unsigned(a) - 1u, unsigned(b) - 1u), unsigned(c) - 1u);
  return m == UINT_MAX ? 0 : int(m + 1u);
}

struct Geometry {
  int nx, ny, nz, f;
  size_t plane;
  bool sparseStack;  // at least five slices: the sparse slice rule applies
  bool sparseSlice(int z) const {
    const int r = (z + 1) % f;
    return r == 0 || r == f - 1;
  }
  // Whether the forward sweep of iteration i visits slice z.
  bool forwardSweeps(int z, int i) const {
    return !sparseStack || i <= 2 || i % 2 == 0 || sparseSlice(z);
  }
  bool fullForward(int i) const { return !sparseStack || i <= 2 || i % 2 == 0; }
};

Geometry geometryOf(const Volume<int>& labels, int zReplicationFactor, int nslices) {
  return Geometry{labels.nx(),
                  labels.ny(),
                  labels.nz(),
                  std::max(1, zReplicationFactor),
                  size_t(labels.nx()) * labels.ny(),
                  nslices >= 5};
}

// Backward sweep over runs: each voxel takes the smallest label of its
// backward neighbours; without one it keeps its label (or gets a new one when
// it has none and create is set). Returns whether a label changed.
bool backwardSweep(const Geometry& g, const Run* runs, size_t count, int* L, bool create,
                   int& labelCount) {
  bool changed = false;
  for (size_t k = 0; k < count; ++k) {
    const Run& r = runs[k];
    const bool hasQ = r.y > 0, hasR = r.z > 0;
    for (int x = r.x0; x <= r.x1; ++x) {
      const size_t i = r.base + x;
      const int m =
          minLabel(x > 0 ? L[i - 1] : 0, hasQ ? L[i - g.nx] : 0, hasR ? L[i - g.plane] : 0);
      if (m != 0) {
        if (L[i] != m) {
          L[i] = m;
          changed = true;
        }
      } else if (create && L[i] == 0) {
        L[i] = labelCount++;
        changed = true;
      }
    }
  }
  return changed;
}

// Forward sweep of iteration i over runs (forward neighbours always lie in the
// volume: members stop one short of the last column, row and slice).
bool forwardSweep(const Geometry& g, const Run* runs, size_t count, int* L, int i) {
  bool changed = false;
  for (size_t k = 0; k < count; ++k) {
    const Run& r = runs[k];
    if (!g.forwardSweeps(r.z, i)) continue;
    for (int x = r.x0; x <= r.x1; ++x) {
      const size_t j = r.base + x;
      const int m = minLabel(L[j + 1], L[j + g.nx], L[j + g.plane]);
      if (m != 0 && L[j] != m) {
        L[j] = m;
        changed = true;
      }
    }
  }
  return changed;
}

void saveLabels(const Run* runs, size_t count, const int* L, std::vector<int>& out) {
  out.clear();
  for (size_t k = 0; k < count; ++k)
    out.insert(out.end(), L + runs[k].base + runs[k].x0, L + runs[k].base + runs[k].x1 + 1);
}
bool sameLabels(const Run* runs, size_t count, const int* L, const std::vector<int>& saved) {
  const int* s = saved.data();
  for (size_t k = 0; k < count; ++k) {
    const int len = runs[k].x1 - runs[k].x0 + 1;
    if (!std::equal(s, s + len, L + runs[k].base + runs[k].x0)) return false;
    s += len;
  }
  return true;
}

struct UnionFind {
  std::vector<int> parent;
  explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int find(int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  }
  void unite(int a, int b) {
    a = find(a);
    b = find(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};

// The member voxels as runs in visiting order (z, then y, then x). Slices are
// scanned on all cores; rowRuns(z, y, out) appends the runs of one row.
using RowRuns = std::function<void(int z, int y, std::vector<Run>& out)>;

std::vector<Run> visitingRuns(const Geometry& g, const RowRuns& rowRuns,
                              std::vector<size_t>& rowFirst) {
  const int slices = std::max(0, g.nz - 1);
  std::vector<std::vector<Run>> perSlice(static_cast<size_t>(slices));
  std::vector<std::vector<size_t>> perRow(static_cast<size_t>(slices));
  parallelFor(slices, [&](int z) {
    std::vector<Run>& out = perSlice[z];
    std::vector<size_t>& first = perRow[z];
    first.assign(size_t(std::max(0, g.ny - 1)) + 1, 0);
    for (int y = 0; y <= g.ny - 2; ++y) {
      first[y] = out.size();
      rowRuns(z, y, out);
    }
    first[std::max(0, g.ny - 1)] = out.size();
  });
  // rowFirst[z * ny + y] is the first run of row y in slice z; rows of the
  // last column, row and slice hold none.
  rowFirst.assign(size_t(g.ny) * g.nz + 1, 0);
  std::vector<Run> runs;
  size_t total = 0;
  for (const auto& v : perSlice) total += v.size();
  runs.reserve(total);
  for (int z = 0; z < g.nz; ++z) {
    const size_t base = runs.size();
    for (int y = 0; y < g.ny; ++y)
      rowFirst[size_t(z) * g.ny + y] = z < slices && y <= g.ny - 2
                                           ? base + perRow[z][y]
                                           : base + (z < slices ? perSlice[z].size() : 0);
    if (z < slices) {
      runs.insert(runs.end(), perSlice[z].begin(), perSlice[z].end());
      std::vector<Run>().swap(perSlice[z]);
    }
  }
  rowFirst[size_t(g.ny) * g.nz] = runs.size();
  return runs;
}

// Groups the runs by true component: groupStart[c] .. groupStart[c + 1] - 1
// index `order`, the runs of component c in visiting order; components come
// in the order of their first run.
std::vector<size_t> groupByComponent(const Geometry& g, const std::vector<Run>& runs,
                                     const std::vector<size_t>& rowFirst,
                                     std::vector<size_t>& groupStart) {
  UnionFind uf(runs.size());
  auto connect = [&](size_t k, size_t a, size_t b) {
    // Runs a .. b - 1 of an adjacent row: unite those overlapping run k.
    for (size_t j = a; j < b; ++j)
      if (runs[j].x1 >= runs[k].x0 && runs[j].x0 <= runs[k].x1) uf.unite(int(k), int(j));
  };
  for (size_t k = 0; k < runs.size(); ++k) {
    const Run& r = runs[k];
    if (r.y > 0) {
      const size_t row = size_t(r.z) * g.ny + r.y - 1;
      connect(k, rowFirst[row], rowFirst[row + 1]);
    }
    if (r.z > 0) {
      const size_t row = size_t(r.z - 1) * g.ny + r.y;
      connect(k, rowFirst[row], rowFirst[row + 1]);
    }
  }
  // A root is the smallest run index of its component (unite keeps the
  // smaller root), so numbering roots as they appear orders the components
  // by their first run.
  std::vector<int> group(runs.size());
  int groups = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    const int root = uf.find(int(k));
    group[k] = size_t(root) == k ? groups++ : group[size_t(root)];
  }
  groupStart.assign(size_t(groups) + 1, 0);
  for (int c : group) ++groupStart[size_t(c) + 1];
  for (int c = 0; c < groups; ++c) groupStart[c + 1] += groupStart[c];
  std::vector<size_t> next(groupStart.begin(), groupStart.end() - 1);
  std::vector<size_t> order(runs.size());
  for (size_t k = 0; k < runs.size(); ++k) order[next[group[k]]++] = k;
  return order;
}

// Per-component counts of one equivalence round.
struct RoundCounts {
  size_t pairs = 0;
  int classes = 0;
};

// One equivalence round over one component's runs: the sweep records its
// pairs, the pairs are reduced to classes, and the voxels take their class's
// representative. Labels belong to one component only, so the label-indexed
// work arrays are shared between components without overlap.
RoundCounts equivalenceRound(const Geometry& g, const Run* runs, size_t count, int* L, int round,
                             std::vector<std::pair<int, int>>& pairs, int* parent, int* rep) {
  pairs.clear();
  for (size_t k = 0; k < count; ++k) {
    const Run& r = runs[k];
    if (round == 1 && g.sparseStack && !g.sparseSlice(r.z)) continue;
    for (int x = r.x0; x <= r.x1; ++x) {
      const size_t i = r.base + x;
      const int p = x > 0 ? L[i - 1] : 0, q = r.y > 0 ? L[i - g.nx] : 0,
                s = r.z > 0 ? L[i - g.plane] : 0;
      const int m = minLabel(p, q, s);
      if (m == 0) continue;
      L[i] = m;
      const int other = (p != 0 && p != m)   ? p
                        : (q != 0 && q != m) ? q
                        : (s != 0 && s != m) ? s
                                             : 0;
      if (other != 0) pairs.emplace_back(m, other);
    }
  }
  RoundCounts counts;
  counts.pairs = pairs.size();
  if (pairs.empty()) return counts;
  auto find = [parent](int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  for (const auto& pr : pairs) {
    parent[pr.first] = pr.first;
    parent[pr.second] = pr.second;
    rep[pr.first] = rep[pr.second] = -1;
  }
  for (const auto& pr : pairs) {
    const int a = find(pr.first), b = find(pr.second);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
  // The representative of a class is the first label of its first pair.
  for (const auto& pr : pairs) {
    int& r = rep[find(pr.first)];
    if (r < 0) {
      r = pr.first;
      ++counts.classes;
    }
  }
  // Every paired label goes to its class's representative; the others keep
  // their number. The targets are found first, then marked in parent as
  // -1 - target, which no find reads any more.
  std::vector<std::pair<int, int>> targets;
  targets.reserve(2 * pairs.size());
  for (const auto& pr : pairs) {
    targets.emplace_back(pr.first, rep[find(pr.first)]);
    targets.emplace_back(pr.second, rep[find(pr.second)]);
  }
  for (const auto& t : targets) parent[t.first] = -1 - t.second;
  for (size_t k = 0; k < count; ++k)
    for (int x = runs[k].x0; x <= runs[k].x1; ++x) {
      int& v = L[runs[k].base + x];
      if (v > 0 && parent[v] < 0) v = -1 - parent[v];
    }
  for (const auto& t : targets) parent[t.first] = t.first;
  return counts;
}

// Iterations 2 .. 50 (and the forward sweep of iteration 1) of one component.
void propagate(const Geometry& g, const Run* cr, size_t n, int* L, std::vector<int>& checkpoint) {
  // From iteration 3 on, the iterations repeat with a period of two (odd ones
  // sparse, even ones full) in a stack of five slices or more, else of one.
  // A component whose labels are back where they were one period earlier
  // (after an even iteration, as 50 is) is therefore final: many shapes swing
  // between two labellings for good rather than settle.
  const int period = g.sparseStack ? 2 : 1;
  int unused = 0;
  forwardSweep(g, cr, n, L, 1);
  bool haveCheckpoint = false;
  for (int i = 2; i <= 50; ++i) {
    const bool a = backwardSweep(g, cr, n, L, false, unused);
    const bool b = forwardSweep(g, cr, n, L, i);
    // A state that neither sweep changes stays as it is for good.
    if (!a && !b && g.fullForward(i)) break;
    if ((i - 2) % period != 0) continue;
    if (haveCheckpoint && sameLabels(cr, n, L, checkpoint)) break;
    saveLabels(cr, n, L, checkpoint);
    haveCheckpoint = true;
  }
}

// Labels an xrange x yrange x nslices volume whose member voxels rowRuns
// gives, row by row.
int labelRuns(int xrange, int yrange, int nslices, int zReplicationFactor, const RowRuns& rowRuns,
              Volume<int>& labels, std::ostream& log) {
  log << "Computing connected components" << endl;
  labels.clear();
  labels.reset(xrange, yrange, nslices, 0);
  const Geometry g = geometryOf(labels, zReplicationFactor, nslices);
  int labelCount = 1;
  std::vector<size_t> rowFirst, groupStart;
  std::vector<Run> visiting;
  if (!labels.empty()) visiting = visitingRuns(g, rowRuns, rowFirst);
  int* L = labels.data();
  // Iteration 1's backward sweep creates the labels in visiting order over
  // the whole region. After it every member voxel carries a label, and each
  // component evolves on its own: its voxels see only each other and
  // non-members, which stay 0.
  backwardSweep(g, visiting.data(), visiting.size(), L, true, labelCount);

  std::vector<Run> runs;
  {
    const std::vector<size_t> order = groupByComponent(g, visiting, rowFirst, groupStart);
    std::vector<size_t>().swap(rowFirst);
    runs.resize(visiting.size());
    for (size_t k = 0; k < order.size(); ++k) runs[k] = visiting[order[k]];
  }
  std::vector<Run>().swap(visiting);
  const size_t components = groupStart.empty() ? 0 : groupStart.size() - 1;

  // The largest components first, so one big component does not finish last.
  std::vector<int> bySize(components);
  std::iota(bySize.begin(), bySize.end(), 0);
  std::stable_sort(bySize.begin(), bySize.end(), [&](int a, int b) {
    return groupStart[a + 1] - groupStart[a] > groupStart[b + 1] - groupStart[b];
  });
  std::vector<std::array<RoundCounts, 3>> rounds(components);
  std::vector<int> parent(static_cast<size_t>(labelCount)), rep(static_cast<size_t>(labelCount));
  std::iota(parent.begin(), parent.end(), 0);
  parallelFor(int(components), [&](int k) {
    const int c = bySize[k];
    const Run* cr = runs.data() + groupStart[c];
    const size_t n = groupStart[c + 1] - groupStart[c];
    std::vector<int> checkpoint;
    std::vector<std::pair<int, int>> pairs;
    propagate(g, cr, n, L, checkpoint);
    for (int r = 1; r <= 3; ++r)
      rounds[c][r - 1] = equivalenceRound(g, cr, n, L, r, pairs, parent.data(), rep.data());
  });

  for (int round = 1; round <= 3; ++round) {
    size_t pairs = 0;
    int classes = 0;
    for (const auto& r : rounds) {
      pairs += r[round - 1].pairs;
      classes += r[round - 1].classes;
    }
    log << " within cc iteration = " << round << endl;
    log << "equicounter is " << pairs << endl;
    log << "label is " << labelCount << endl;
    log << "Begin reduction of equivalencies" << endl;
    log << "Finished reducing labels...total " << 1 + classes << endl;
    log << "f_0" << endl;
    log << "f_1" << endl;
    log << "f_2" << endl;
  }
  log << "f_3" << endl;
  return labelCount;
}

}  // namespace

int labelComponents(const std::function<bool(int, int, int)>& member, int xrange, int yrange,
                    int nslices, int zReplicationFactor, Volume<int>& labels, std::ostream& log) {
  return labelRuns(
      xrange, yrange, nslices, zReplicationFactor,
      [&](int z, int y, std::vector<Run>& out) {
        const size_t base = (size_t(z) * yrange + y) * xrange;
        int x = 0;
        while (x <= xrange - 2) {
          if (!member(x, y, z)) {
            ++x;
            continue;
          }
          const int x0 = x;
          while (x <= xrange - 2 && member(x, y, z)) ++x;
          out.push_back({z, y, x0, x - 1, base});
        }
      },
      labels, log);
}

int reduceEquivalences(const std::vector<std::pair<int, int>>& pairs, int labelCount,
                       std::vector<int>& map) {
  map.resize(static_cast<size_t>(std::max(0, labelCount)));
  std::iota(map.begin(), map.end(), 0);
  UnionFind uf(map.size());
  auto valid = [&](const std::pair<int, int>& pr) {
    return pr.first >= 0 && pr.second >= 0 && pr.first < labelCount && pr.second < labelCount;
  };
  for (const auto& pr : pairs)
    if (valid(pr)) uf.unite(pr.first, pr.second);
  std::vector<int> rep(map.size(), -1);
  int classes = 0;
  for (const auto& pr : pairs) {
    if (!valid(pr)) continue;
    int& r = rep[uf.find(pr.first)];
    if (r < 0) {
      r = pr.first;
      ++classes;
    }
  }
  for (const auto& pr : pairs) {
    if (!valid(pr)) continue;
    map[pr.first] = rep[uf.find(pr.first)];
    map[pr.second] = rep[uf.find(pr.second)];
  }
  return classes;
}

int labelClassComponents(const Volume<short>& classes, short key, int xrange, int yrange,
                         int nslices, int zReplicationFactor, Volume<int>& labels,
                         std::ostream& log) {
  if (classes.nx() != xrange || classes.ny() != yrange || classes.nz() != nslices)
    return labelComponents(
        [&](int x, int y, int z) {
          return classes.contains(x, y, z) && classes.at(x, y, z) == key;
        },
        xrange, yrange, nslices, zReplicationFactor, labels, log);
  return labelRuns(
      xrange, yrange, nslices, zReplicationFactor,
      [&](int z, int y, std::vector<Run>& out) {
        const size_t base = (size_t(z) * yrange + y) * xrange;
        const short* row = classes.data() + base;
        const int end = xrange - 1;  // the last column is outside the region
        int x = 0;
        while (x < end) {
          while (x < end && row[x] != key) ++x;
          if (x == end) break;
          const int x0 = x;
          while (x < end && row[x] == key) ++x;
          out.push_back({z, y, x0, x - 1, base});
        }
      },
      labels, log);
}

std::vector<std::array<int, 3>> drawLabelColours(int labelCount) {
  std::vector<std::array<int, 3>> colours(size_t(std::max(0, labelCount)));
  for (auto& c : colours)
    for (int& v : c) v = static_cast<int>(random15() / 32767.0 * 255.0);
  return colours;
}

int removeSmallComponents(Volume<int>& labels, Volume<short>& classes, int count, int minimum,
                          std::vector<int>& sizes, std::vector<std::array<int, 3>>* centroids) {
  const size_t n = size_t(std::max(0, count));
  sizes.assign(n, 0);
  std::vector<std::array<int64_t, 3>> sums(centroids ? n : 0, {0, 0, 0});
  // Slices run on all cores. A component spans slices, so its counters are
  // shared (added to once per row segment of one label); the background's,
  // hit by most voxels, are summed per slice.
  const int nx = labels.nx(), ny = labels.ny(), nz = labels.nz();
  std::vector<std::array<int64_t, 4>> background(size_t(std::max(0, nz)), {0, 0, 0, 0});
  parallelFor(nz, [&](int z) {
    std::array<int64_t, 4>& bg = background[z];
    for (int y = 0; y < ny; ++y) {
      const int* row = labels.slice(z) + size_t(y) * nx;
      for (int x = 0; x < nx;) {
        const int l = row[x];
        int end = x + 1;
        while (end < nx && row[end] == l) ++end;
        const int64_t len = end - x;
        if (l >= 0 && size_t(l) < n) {
          // x .. end - 1: len voxels, index sums len * x + len * (len - 1) / 2.
          const int64_t xs = len * x + len * (len - 1) / 2;
          if (l == 0) {
            bg[0] += len;
            bg[1] += xs;
            bg[2] += len * y;
            bg[3] += len * z;
          } else {
            __atomic_fetch_add(&sizes[l], int(len), __ATOMIC_RELAXED);
            if (centroids) {
              __atomic_fetch_add(&sums[l][0], xs, __ATOMIC_RELAXED);
              __atomic_fetch_add(&sums[l][1], len * y, __ATOMIC_RELAXED);
              __atomic_fetch_add(&sums[l][2], len * z, __ATOMIC_RELAXED);
            }
          }
        }
        x = end;
      }
    }
  });
  if (n > 0)
    for (const auto& bg : background) {
      sizes[0] += int(bg[0]);
      if (centroids)
        for (int k = 0; k < 3; ++k) sums[0][k] += bg[k + 1];
    }
  if (centroids) {
    centroids->assign(n, {0, 0, 0});
    for (size_t l = 0; l < n; ++l)
      for (int k = 0; k < 3; ++k)
        (*centroids)[l][k] = l == 0         ? int32_t(uint32_t(uint64_t(sums[0][k])))
                             : sizes[l] > 0 ? int(sums[l][k] / sizes[l])
                                            : 0;
  }
  // A component below the minimum loses all its voxels, whatever the order
  // they are visited in; its size becomes 0.
  std::vector<unsigned char> removed(n, 0);
  for (size_t l = 1; l < n; ++l) removed[l] = sizes[l] < minimum;
  const bool sameShape = classes.nx() == nx && classes.ny() == ny && classes.nz() == nz;
  parallelFor(nz, [&](int z) {
    int* row = labels.slice(z);
    for (int y = 0; y < ny; ++y, row += nx)
      for (int x = 0; x < nx; ++x) {
        int& l = row[x];
        if (l >= 1 && size_t(l) < n && removed[l]) l = -2;
        if (l == -2 && (sameShape || classes.contains(x, y, z))) classes.at(x, y, z) = 0;
      }
  });
  for (size_t l = 1; l < n; ++l)
    if (removed[l]) sizes[l] = 0;
  return countNonEmpty(sizes, count);
}

int countNonEmpty(const std::vector<int>& sizes, int count) {
  int n = 0;
  const int end = std::min<int>(count, int(sizes.size()));
  for (int l = 1; l < end; ++l) n += sizes[l] > 0;
  return n;
}

void keepLargestComponent(Volume<int>& labels, Volume<short>& classes) {
  int maxLabel = 0;
  for (size_t i = 0; i < labels.size(); ++i) maxLabel = std::max(maxLabel, labels.data()[i]);
  if (maxLabel < 1) return;
  std::vector<int64_t> sizes(size_t(maxLabel) + 1, 0);
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels.data()[i] >= 1) ++sizes[labels.data()[i]];
  int largest = 1;
  for (int l = 2; l <= maxLabel; ++l)
    if (sizes[l] > sizes[largest]) largest = l;
  for (int z = 0; z < labels.nz(); ++z)
    for (int y = 0; y < labels.ny(); ++y)
      for (int x = 0; x < labels.nx(); ++x) {
        int& l = labels.at(x, y, z);
        if (l >= 1 && l != largest) {
          l = -2;
          if (classes.contains(x, y, z)) classes.at(x, y, z) = 0;
        }
      }
}

}  // namespace quorvel
