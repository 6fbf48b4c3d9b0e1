/*
 * Labels the connected member voxels of a volume, where neighbours share a face. Fifty iterations
 * of two sweeps first spread labels from lower and then from upper neighbours, and only the first
 * sweep hands out new ones. Three rounds then record pairs of labels that meet at a voxel, build
 * classes from the pairs and rewrite the volume through the resulting map. The log text and the
 * order of the steps are part of the result, since the tests compare both with the fast labelling.
 */
#include <algorithm>
#include <vector>

#include "component_reference.h"

int referenceLabelling(const std::function<bool(int, int, int)>& member, int xrange, int yrange,
                       int nslices, int f, quorvel::Volume<int>& labels, std::ostream& log) {
  log << "Computing connected components\n";
  // lv[x + 1][y + 1][z + 1] is voxel (x, y, z); the border stays 0.
  quorvel::Volume<int> lv(xrange + 2, yrange + 2, nslices + 2, 0);
  // 0 means unlabelled, so numbering starts at 1 and the count is the next unused label: no
  // members give 1, two labels give 3.
  int labelCount = 1;
  std::vector<std::pair<int, int>> pairs;
  pairs.reserve(std::max(0, xrange * yrange * nslices));
  auto inRegion = [&](int x, int y, int z) {
    // The last index of each axis is left out, so xrange = 5 admits x = 0 to 3. The bounds come
    // first so that member is not called outside them.
    return x >= 0 && y >= 0 && z >= 0 && x <= xrange - 2 && y <= yrange - 2 && z <= nslices - 2 &&
           member(x, y, z);
  };
  auto L = [&](int x, int y, int z) -> int& { return lv.at(x + 1, y + 1, z + 1); };
  // With f = 6 this picks z = 4, 5, 10, 11 and so on; f is a divisor and must not be 0.
  auto sparseSlice = [&](int z) { return (z + 1) % f == 0 || (z + 1) % f == f - 1; };
  auto smallestNonZero = [](int a, int b, int c) {
    int m = 0;
    for (int v : {a, b, c})
      if (v != 0 && (m == 0 || v < m)) m = v;
    return m;
  };

  for (int i = 1; i <= 50; ++i) {
    // Sweep A.
    for (int z = 0; z < nslices; ++z)
      for (int y = 0; y < yrange; ++y)
        for (int x = 0; x < xrange; ++x) {
          if (!inRegion(x, y, z)) continue;
          const int m = smallestNonZero(L(x - 1, y, z), L(x, y - 1, z), L(x, y, z - 1));
          if (m == 0) {
            if (L(x, y, z) == 0) L(x, y, z) = labelCount++;
          } else {
            // m leaves out the voxel's own label, so this can raise a label as well as lower it.
            L(x, y, z) = m;
          }
        }
    // Sweep B.
    for (int z = 0; z < nslices; ++z) {
      const bool swept =
          (z + 1) % f == 0 || (z + 1) % f == f - 1 || nslices < 5 || i <= 2 || i % 2 == 0;
      if (!swept) continue;
      // The scan goes upwards but reads upper neighbours it has not visited yet, so a label moves
      // back one voxel per sweep, while in sweep A it can run along a whole row.
      for (int y = 0; y < yrange; ++y)
        for (int x = 0; x < xrange; ++x) {
          if (!inRegion(x, y, z)) continue;
          const int m = smallestNonZero(L(x + 1, y, z), L(x, y + 1, z), L(x, y, z + 1));
          if (m != 0) L(x, y, z) = m;
        }
    }
  }

  for (int r = 1; r <= 3; ++r) {
    log << " within cc iteration = " << r << "\n";
    pairs.clear();
    for (int z = 0; z < nslices; ++z) {
      if (r == 1 && nslices >= 5 && !sparseSlice(z)) continue;
      for (int y = 0; y < yrange; ++y)
        for (int x = 0; x < xrange; ++x) {
          if (!inRegion(x, y, z)) continue;
          const int p = L(x - 1, y, z), q = L(x, y - 1, z), s = L(x, y, z - 1);
          const int m = smallestNonZero(p, q, s);
          if (m == 0) continue;
          L(x, y, z) = m;
          // Only the first differing label is paired: p = 1, q = 2, s = 3 records (1, 2) and
          // leaves 3 out of this voxel's pair.
          int other = 0;
          for (int v : {p, q, s})
            if (v != 0 && v != m) {
              other = v;
              break;
            }
          if (other != 0) pairs.emplace_back(m, other);
        }
    }
    log << "equicounter is " << pairs.size() << "\n";
    log << "label is " << labelCount << "\n";
    log << "Begin reduction of equivalencies\n";
    std::vector<char> assigned(labelCount, 0);
    std::vector<int> map(labelCount);
    for (int l = 0; l < labelCount; ++l) map[l] = l;
    int classes = 0;
    for (const auto& pr : pairs) {
      // Each class takes in everything reachable through the pairs, so a later pair has both
      // labels assigned or neither.
      if (assigned[pr.first] && assigned[pr.second]) continue;
      const int rep = pr.first;
      assigned[rep] = 1;
      ++classes;
      std::vector<int> members;
      auto collect = [&](int label) {
        for (const auto& other : pairs) {
          if (other.first == label) {
            if (!assigned[other.second]) {
              assigned[other.second] = 1;
              members.push_back(other.second);
            }
          } else if (other.second == label) {
            if (!assigned[other.first]) {
              assigned[other.first] = 1;
              members.push_back(other.first);
            }
          }
        }
      };
      collect(rep);
      // members grows while this loop runs, which is how indirect links are followed; hence the
      // index and the size read afresh.
      for (size_t k = 0; k < members.size(); ++k) collect(members[k]);
      for (int mlabel : members) map[mlabel] = rep;
    }
    log << "Finished reducing labels...total " << 1 + classes << "\n";
    log << "f_0\n";
    for (int z = 0; z < nslices; ++z)
      for (int y = 0; y < yrange; ++y)
        for (int x = 0; x < xrange; ++x)
          if (inRegion(x, y, z) && L(x, y, z) > 0) L(x, y, z) = map[L(x, y, z)];
    log << "f_1\n";
    log << "f_2\n";
  }
  log << "f_3\n";
  labels.reset(xrange, yrange, nslices, 0);
  for (int z = 0; z < nslices; ++z)
    for (int y = 0; y < yrange; ++y)
      for (int x = 0; x < xrange; ++x) labels.at(x, y, z) = L(x, y, z);
  // Merging does not lower the count, so merged labels leave gaps below it.
  return labelCount;
}
