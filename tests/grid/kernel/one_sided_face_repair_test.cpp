// The repair of one-sided faces on neighbourhoods laid out by hand: which
// cells are rebuilt, with which extra candidates, and what the line says.
#include "grid/kernel/one_sided_face_repair.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

using quorvel::OneSidedFaceRepair;

namespace {

using Lists = std::vector<std::vector<int>>;

// A rebuild that answers from a table: cell -> (extra candidates -> new
// neighbours), recording every call.
struct ScriptedRebuild {
  std::map<int, std::map<std::vector<int>, std::vector<int>>> answers;
  std::vector<std::pair<int, std::vector<int>>> calls;
  const Lists* current = nullptr;

  std::vector<int> operator()(int cell, const std::vector<int>& extra) {
    calls.push_back({cell, extra});
    auto a = answers[cell].find(extra);
    return a != answers[cell].end() ? a->second : (*current)[cell];
  }
};

OneSidedFaceRepair repair(const std::vector<int>& site, Lists& lists, int sites,
                          ScriptedRebuild& r) {
  r.current = &lists;
  return quorvel::repairOneSidedFaces(site, lists, sites,
                                      [&](int c, const std::vector<int>& e) { return r(c, e); });
}

TEST(OneSidedFaceRepair, RebuildsExactlyTheCellANeighbourNamesWithoutBeingNamed) {
  // Cells of sites 0..3 (cell c is site c); site 2 names 1, 1 does not name 2.
  const std::vector<int> site = {0, 1, 2, 3};
  Lists lists = {{1, 2}, {0}, {0, 1, 3}, {2}};
  ScriptedRebuild r;
  r.answers[1][{2}] = {0, 2};
  const OneSidedFaceRepair result = repair(site, lists, 4, r);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].first, 1);
  EXPECT_EQ(r.calls[0].second, std::vector<int>{2});
  EXPECT_EQ(lists[1], (std::vector<int>{0, 2}));
  EXPECT_EQ(result.before, 1);
  EXPECT_EQ(result.after, 0);
  EXPECT_EQ(result.rebuilt, 1);
}

TEST(OneSidedFaceRepair, FacesTowardsSitesWithoutACellHaveNoOtherSide) {
  // Site 5 has no cell; cells are listed out of site order.
  const std::vector<int> site = {3, 0};
  Lists lists = {{0, 5}, {3, 5}};
  ScriptedRebuild r;
  const OneSidedFaceRepair result = repair(site, lists, 6, r);
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(result.before, 0);
  EXPECT_EQ(result.rebuilt, 0);
}

TEST(OneSidedFaceRepair, ACellTooLargeIsMendedThroughTheSiteItMissed) {
  // Cell 0 misses site 2 and so reaches site 1, which does not name it.
  // Rebuilding 1 with 0 changes nothing; rebuilding 0 with 2 mends both.
  const std::vector<int> site = {0, 1, 2};
  Lists lists = {{1}, {}, {0}};
  ScriptedRebuild r;
  r.answers[0][{2}] = {2};
  const OneSidedFaceRepair result = repair(site, lists, 3, r);
  EXPECT_EQ(result.before, 2);
  EXPECT_EQ(result.after, 0);
  EXPECT_EQ(result.rebuilt, 2);
  EXPECT_EQ(r.calls.size(), 2u);
}

TEST(OneSidedFaceRepair, ANewOneSidedFaceIsSettledInTheNextRound) {
  // Rebuilt with 0, cell 1 also meets site 2, whose cell then gets 1.
  const std::vector<int> site = {0, 1, 2};
  Lists lists = {{1}, {}, {}};
  ScriptedRebuild r;
  r.answers[1][{0}] = {0, 2};
  r.answers[2][{1}] = {1};
  const OneSidedFaceRepair result = repair(site, lists, 3, r);
  EXPECT_EQ(result.before, 1);
  EXPECT_EQ(result.after, 0);
  EXPECT_EQ(result.rounds, 2);
  EXPECT_EQ(lists[2], std::vector<int>{1});
}

TEST(OneSidedFaceRepair, AFaceThatStaysOneSidedEndsTheRepairAndIsCounted) {
  const std::vector<int> site = {0, 1};
  Lists lists = {{1}, {}};
  ScriptedRebuild r;  // the rebuild never changes anything
  const OneSidedFaceRepair result = repair(site, lists, 2, r);
  EXPECT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(result.before, 1);
  EXPECT_EQ(result.after, 1);
  std::ostringstream line;
  quorvel::reportOneSidedFaceRepair(line, result);
  EXPECT_EQ(line.str(), "one-sided faces: 1 before the repair, 1 after (1 cells rebuilt)\n");
}

}  // namespace
