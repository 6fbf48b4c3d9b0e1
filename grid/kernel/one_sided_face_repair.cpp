#include "grid/kernel/one_sided_face_repair.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/log.h"

namespace quorvel {
namespace {

// A new one-sided face can appear where a rebuilt cell gains a neighbour that
// has not seen it; each round settles those. Real grids need one or two.
constexpr int kMaxRounds = 8;

// Per built cell that a one-sided face names: the sites naming it.
std::map<int, std::set<int>> oneSidedFaces(const std::vector<int>& site,
                                           const std::vector<std::vector<int>>& neighbours,
                                           const std::vector<int>& cellOf, int& count) {
  std::map<int, std::set<int>> namedBy;
  count = 0;
  for (std::size_t c = 0; c < site.size(); ++c) {
    for (int w : neighbours[c]) {
      if (w < 0 || w >= static_cast<int>(cellOf.size()) || cellOf[w] < 0) continue;
      const std::vector<int>& back = neighbours[cellOf[w]];
      if (std::find(back.begin(), back.end(), site[c]) != back.end()) continue;
      ++count;
      namedBy[cellOf[w]].insert(site[c]);
    }
  }
  return namedBy;
}

}  // namespace

OneSidedFaceRepair repairOneSidedFaces(const std::vector<int>& site,
                                       std::vector<std::vector<int>>& neighbours, int siteCount,
                                       const CellRebuild& rebuild) {
  OneSidedFaceRepair repair;
  std::vector<int> cellOf(static_cast<std::size_t>(siteCount > 0 ? siteCount : 0), -1);
  for (std::size_t c = 0; c < site.size(); ++c) {
    if (site[c] >= 0 && site[c] < siteCount) cellOf[site[c]] = static_cast<int>(c);
  }
  // What each rebuilt cell has been given so far: a later round adds to it.
  std::map<int, std::set<int>> given;
  std::map<int, std::set<int>> namedBy = oneSidedFaces(site, neighbours, cellOf, repair.before);
  repair.after = repair.before;
  while (!namedBy.empty() && repair.rounds < kMaxRounds) {
    bool changed = false;
    for (const auto& entry : namedBy) {
      std::set<int>& extra = given[entry.first];
      const std::size_t had = extra.size();
      extra.insert(entry.second.begin(), entry.second.end());
      if (extra.size() == had) continue;  // rebuilt with these already: they do not bound it
      neighbours[entry.first] = rebuild(entry.first, std::vector<int>(extra.begin(), extra.end()));
      changed = true;
    }
    if (!changed) break;
    ++repair.rounds;
    namedBy = oneSidedFaces(site, neighbours, cellOf, repair.after);
  }
  repair.rebuilt = static_cast<int>(given.size());
  return repair;
}

std::vector<int> neighboursNamed(const BuiltFace* faces, int n) {
  std::vector<int> named;
  for (int f = 0; f < n; ++f) named.push_back(faces[f].neighbour);
  return named;
}

std::vector<int> neighboursNamed(const BuiltCell& cell) {
  return neighboursNamed(cell.faces.data(), static_cast<int>(cell.faces.size()));
}

void reportOneSidedFaceRepair(std::ostream& out, const OneSidedFaceRepair& repair) {
  out << "one-sided faces: " << repair.before << " before the repair, " << repair.after
      << " after (" << repair.rebuilt << " cells rebuilt)" << endl;
}

}  // namespace quorvel
