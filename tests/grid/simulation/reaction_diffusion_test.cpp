// Reaction-diffusion on grid cells: the face fluxes of the fixed sources on a
// few cells worked out by hand, the reaction step, whole runs on a grid of
// mostly isolated cells with one- and two-step values by hand, the history
// tables, the output lines, the bounds of the cell count, and the well-mixed
// reaction.
#include "grid/simulation/reaction_diffusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"

using quorvel::allocateRecords;
using quorvel::releaseRecords;

namespace {

// Collects output lines without holding all of a run's megabytes: keeps the
// first `first` lines and every line starting with `prefix`, counts all.
// With `refuseAfter` set it refuses output after that many lines, which puts
// the stream in a failed state so the rest of a long run skips formatting.
class LineKeeper : public std::streambuf {
 public:
  LineKeeper(std::size_t first, std::string prefix, std::size_t refuseAfter = 0)
      : first_(first), prefix_(std::move(prefix)), refuseAfter_(refuseAfter) {
    setp(buffer_, buffer_ + sizeof buffer_);
  }

  std::vector<std::string> head;    // the first lines
  std::vector<std::string> picked;  // lines with the prefix
  std::size_t lines = 0;
  std::string partial;  // text after the last newline

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  // Takes the buffered text apart into lines; false once output is refused.
  bool drain() {
    const char* p = pbase();
    const char* end = pptr();
    setp(buffer_, buffer_ + sizeof buffer_);
    while (p < end) {
      if (refuseAfter_ > 0 && lines >= refuseAfter_) return false;
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (nl == nullptr) {
        partial.append(p, end);
        break;
      }
      partial.append(p, nl);
      if (lines < first_) head.push_back(partial);
      if (!prefix_.empty() && partial.compare(0, prefix_.size(), prefix_) == 0) {
        picked.push_back(partial);
      }
      ++lines;
      partial.clear();
      p = nl + 1;
    }
    return true;
  }

  char buffer_[1 << 16];
  std::size_t first_;
  std::string prefix_;
  std::size_t refuseAfter_;
};

// Cells on the x axis, cell i at (i, 0, 0) with index i and no neighbours;
// faces are added one direction at a time.
class CellRow {
 public:
  explicit CellRow(int n, int faces = 64) : n_(n) {
    cells_ = allocateRecords<Vertexx>(n);
    faces_ = allocateRecords<InterfaceWIN>(faces);
    for (int i = 0; i < n; ++i) {
      cells_[i].index = i;
      cells_[i].x = i;
    }
  }
  ~CellRow() {
    releaseRecords(cells_);
    releaseRecords(faces_);
  }
  CellRow(const CellRow&) = delete;
  CellRow& operator=(const CellRow&) = delete;

  Vertexx* cells() { return cells_; }
  Vertexx& operator[](int i) { return cells_[i]; }
  int size() const { return n_; }

  // i lists `to` with a face of the given area.
  void list(int i, Vertexx* to, double area) {
    Vertexx& c = cells_[i];
    InterfaceWIN& f = faces_[used_++];
    f.area = area;
    c.nb[c.numnb] = to;
    c.interfaces[c.numnb] = &f;
    ++c.numnb;
  }
  void link(int i, int j, double area) {
    list(i, &cells_[j], area);
    list(j, &cells_[i], area);
  }

 private:
  int n_;
  Vertexx* cells_ = nullptr;
  InterfaceWIN* faces_ = nullptr;
  int used_ = 0;
};

// The history tables of a grid object, every entry of the rows the tests
// look at set to a sentinel first so that untouched entries show.
constexpr double kSentinel = 7.0;

void fillHistory(VoronoiGrid& grid, std::initializer_list<int> rows) {
  for (int r : rows) {
    for (int s = 0; s < quorvel::kHistorySteps; ++s) {
      grid.historyA[r][s] = kSentinel;
      grid.historyB[r][s] = kSentinel;
    }
  }
  for (int s = 0; s < quorvel::kHistorySteps; ++s) grid.historyTime[s] = kSentinel;
}

std::string repeat(const std::string& item, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += item;
  return s;
}

// The standard grid of the run tests: 567 cells; 566 and 565 share a face of
// area 2 at distance 1, 0 and 1 one of area 0.5; cell 3 lies outside the
// outermost surface and cell 2 touches only it.
struct RunFixture {
  RunFixture() : row(567), grid(nullptr) {
    row.link(566, 565, 2.0);
    row.link(0, 1, 0.5);
    row[3].surf2Vertex = true;
    row.link(2, 3, 1.0);
    fillHistory(grid, {0, 1, 2, 3, 100, 565, 566, 567, 1999});
  }
  CellRow row;
  VoronoiGrid grid;
};

}  // namespace

TEST(SourceFluxes, FewCellsByHandAndTheySumToZero) {
  // Cell 0 at the origin, 1 at (2, 0, 0), 2 at (0, 1, 0); faces 0-1 of area 3
  // (w = 1.5) and 0-2 of area 0.5 (w = 0.5).
  CellRow row(3);
  row[1].x = 2;
  row[2].x = 0;
  row[2].y = 1;
  row.link(0, 1, 3.0);
  row.link(0, 2, 0.5);
  const double P[] = {4, 1, 0};
  const double Q[] = {0, 0, 2};
  double fluxA[3], fluxB[3];
  const quorvel::FaceExchange found =
      quorvel::computeSourceFluxes(row.cells(), 3, P, Q, fluxA, fluxB);
  EXPECT_DOUBLE_EQ(fluxA[0], (1 - 4) * 1.5 + (0 - 4) * 0.5);
  EXPECT_DOUBLE_EQ(fluxA[1], (4 - 1) * 1.5);
  EXPECT_DOUBLE_EQ(fluxA[2], (4 - 0) * 0.5);
  EXPECT_DOUBLE_EQ(fluxB[0], 1.0);
  EXPECT_DOUBLE_EQ(fluxB[1], 0.0);
  EXPECT_DOUBLE_EQ(fluxB[2], -1.0);
  // Mutual faces of equal size only move the fields between cells.
  EXPECT_DOUBLE_EQ(fluxA[0] + fluxA[1] + fluxA[2], 0.0);
  EXPECT_DOUBLE_EQ(fluxB[0] + fluxB[1] + fluxB[2], 0.0);
  EXPECT_EQ(found.outsideNeighbours, 0);
  EXPECT_EQ(found.coincidentSites, 0);
}

TEST(SourceFluxes, ThresholdsOnFaceSizeAndTerm) {
  struct Case {
    double area;
    double pNeighbour;
    double expected;
  };
  const Case cases[] = {
      {1e-15, 1.0, 0.0},    // face at the threshold: nothing
      {-1e-15, 1.0, 0.0},   // in magnitude
      {2e-15, 1.0, 2e-15},  // just above it
      {-0.5, 1.0, -0.5},    // a negative size counts by magnitude
      {1.0, 1e-15, 0.0},    // term exactly at the threshold: not added
      {1.0, 2e-15, 2e-15},
  };
  for (const Case& c : cases) {
    CellRow row(2);
    row.list(0, &row[1], c.area);
    const double P[] = {0, c.pNeighbour};
    const double Q[] = {0, 0};
    double fluxA[2], fluxB[2];
    quorvel::computeSourceFluxes(row.cells(), 2, P, Q, fluxA, fluxB);
    EXPECT_EQ(fluxA[0], c.expected) << "area " << c.area << " P " << c.pNeighbour;
  }
}

TEST(SourceFluxes, OuterCellsAndNeighboursTakeNoPart) {
  CellRow row(3);
  row.link(0, 1, 1.0);
  row.link(1, 2, 1.0);
  row[2].surf2Vertex = true;
  const double P[] = {0, 5, 9};
  const double Q[] = {1, 0, 0};
  double fluxA[3] = {-1, -1, -1}, fluxB[3] = {-1, -1, -1};
  quorvel::computeSourceFluxes(row.cells(), 3, P, Q, fluxA, fluxB);
  EXPECT_EQ(fluxA[1], -5.0);  // the face to cell 2 is skipped
  EXPECT_EQ(fluxB[1], 1.0);
  EXPECT_EQ(fluxA[2], 0.0);
  EXPECT_EQ(fluxB[2], 0.0);
}

// A neighbour beyond the computed cells holds no source; sites at one
// position would divide by a zero distance.
TEST(SourceFluxes, OutsideAndCoincidentNeighboursStayFinite) {
  CellRow row(4);
  row.link(0, 1, 1.0);
  row.list(0, &row[3], 1.0);  // index 3: outside n = 3
  row[2].x = 0;               // cell 2 sits on cell 0
  row.link(0, 2, 1.0);
  Vertexx corrupt = row[1];
  corrupt.index = -9;
  corrupt.x = 5;
  row.list(1, &corrupt, 1.0);
  const double P[] = {2, 0, 0};
  const double Q[] = {0, 0, 0};
  double fluxA[3], fluxB[3];
  const quorvel::FaceExchange found =
      quorvel::computeSourceFluxes(row.cells(), 3, P, Q, fluxA, fluxB);
  EXPECT_EQ(found.outsideNeighbours, 2);
  EXPECT_EQ(found.coincidentSites, 2);
  // 0 -> 1: -2 over distance 1; 0 -> 3 (outside, distance 3): -2 / 3.
  EXPECT_DOUBLE_EQ(fluxA[0], -2.0 - 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(fluxA[1], 2.0);
  EXPECT_EQ(fluxA[2], 0.0);
  for (double f : fluxB) EXPECT_EQ(f, 0.0);
}

TEST(ReactionStep, TermsByHand) {
  // u^2 v = 2: fU = (2 - 1) + 0.7 (2 - 1) = 1.7, fV = (1 - 2) + (3 - 2.5) = -0.5.
  const quorvel::ReactingPair next = quorvel::reactionStep(2, 3, 1, 2, 0.5);
  EXPECT_DOUBLE_EQ(next.u, 1.85);
  EXPECT_DOUBLE_EQ(next.v, 1.75);
  const quorvel::ReactingPair rest = quorvel::reactionStep(0, 0, 0, 0, 1e-7);
  EXPECT_EQ(rest.u, 0.0);
  EXPECT_DOUBLE_EQ(rest.v, 1e-7);
}

// One full run on the standard grid, shared by the tests that read its
// history and output (a run formats millions of numbers).
class FiniteVolumeRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = new RunFixture;
    run_->grid.innervorosize = 567;  // the strength of both sources
    lines_ = new LineKeeper(9, "total mass=");
    std::ostream out(lines_);
    quorvel::ScopedLogCapture capture(out);
    run_->grid.finiteVolumeReactionDiffusion(run_->row.cells(), 567);
  }
  static void TearDownTestSuite() {
    delete run_;
    delete lines_;
    run_ = nullptr;
    lines_ = nullptr;
  }
  static RunFixture* run_;
  static LineKeeper* lines_;
};
RunFixture* FiniteVolumeRun::run_ = nullptr;
LineKeeper* FiniteVolumeRun::lines_ = nullptr;

TEST_F(FiniteVolumeRun, FirstStepsByHandAndTheHistoryTables) {
  RunFixture& f = *run_;
  LineKeeper& keeper = *lines_;
  const double dt = 1e-7;
  const auto& A = f.grid.historyA;
  const auto& B = f.grid.historyB;
  // Step 0: A and B are still 0 everywhere, so U' = 0 and V' = dt.
  for (int i : {0, 1, 2, 100, 565, 566}) {
    EXPECT_EQ(A[i][0], 0.0) << i;
    EXPECT_DOUBLE_EQ(B[i][0], dt) << i;
  }
  // Step 1: A(566) = dt * (0 - 567) * 2, and U' = dt * A.
  EXPECT_DOUBLE_EQ(A[566][1], dt * dt * -1134.0);
  EXPECT_DOUBLE_EQ(A[565][1], dt * dt * 1134.0);
  EXPECT_EQ(A[0][1], 0.0);
  EXPECT_EQ(A[1][1], 0.0);
  // V' = V + dt ((1 - U^2 V) + (B - 1.25 V)) with B(0) = dt * (0 - 567) * 0.5.
  EXPECT_DOUBLE_EQ(B[0][1], dt + dt * (1.0 + dt * -283.5 - 1.25 * dt));
  EXPECT_DOUBLE_EQ(B[100][1], dt + dt * (1.0 - 1.25 * dt));
  // Cells away from both sources never see A.
  for (int s : {0, 1, 2500, 4999}) {
    EXPECT_EQ(A[100][s], 0.0);
    EXPECT_EQ(A[0][s], 0.0);
    EXPECT_EQ(A[2][s], 0.0);  // its only neighbour lies outside
  }
  EXPECT_LT(A[566][4999], 0.0);
  EXPECT_GT(A[565][4999], 0.0);
  // The outer cell holds nothing in every step; rows beyond n are not written.
  for (int s : {0, 2000, 4999}) {
    EXPECT_EQ(A[3][s], 0.0);
    EXPECT_EQ(B[3][s], 0.0);
  }
  for (int r : {567, 1999}) {
    EXPECT_EQ(A[r][0], kSentinel);
    EXPECT_EQ(A[r][4999], kSentinel);
    EXPECT_EQ(B[r][2000], kSentinel);
  }
  double t = 0.0;
  for (int s = 0; s < 4999; ++s) t += dt;
  EXPECT_EQ(f.grid.historyTime[0], 0.0);
  EXPECT_EQ(f.grid.historyTime[4999], t);
  // Total mass after step 0: A and B cancel, 566 cells hold V = dt.
  ASSERT_EQ(keeper.picked.size(), 5000u);
  EXPECT_EQ(keeper.picked[0], "total mass=5.66e-05");
}

TEST_F(FiniteVolumeRun, OutputLinesOfTheFirstStep) {
  LineKeeper& keeper = *lines_;
  ASSERT_EQ(keeper.head.size(), 9u);
  EXPECT_EQ(keeper.lines, 3u + 5u * 5000u);
  EXPECT_EQ(keeper.partial, "");
  EXPECT_EQ(keeper.head[0], "START FINITE VOLUME REACTION DIFFUSION ...");
  EXPECT_EQ(keeper.head[1], "initial concentration distribution species A:");
  EXPECT_EQ(keeper.head[2], repeat("0 ", 567) + "initial concentration distribution species B:");
  EXPECT_EQ(keeper.head[3], repeat("0 ", 567) + "timestep:[A] 0");
  // The outer cell prints 0, not what its history entry held before.
  EXPECT_EQ(keeper.head[4], "0 0 0 0 " + repeat("0 ", 563) + "timestep:[B] 0");
  EXPECT_EQ(keeper.head[5], "1e-07 1e-07 1e-07 0 " + repeat("1e-07 ", 563));
  EXPECT_EQ(keeper.head[6], "total mass=5.66e-05");
  EXPECT_EQ(keeper.head[7], "");
  EXPECT_EQ(keeper.head[8], "timestep:[A] 1");
}

// The transported fields only move mass between cells: in every step the
// total equals what the reacting fields hold.
TEST_F(FiniteVolumeRun, DiffusionMovesMassWithoutMakingAny) {
  RunFixture& f = *run_;
  LineKeeper& keeper = *lines_;
  ASSERT_EQ(keeper.picked.size(), 5000u);
  for (int s : {0, 1, 10, 1000, 4999}) {
    double reacting = 0.0;
    for (int i = 0; i < 567; ++i) {
      if (i == 3) continue;
      reacting += f.grid.historyA[i][s] + f.grid.historyB[i][s];
    }
    const double printed = std::stod(keeper.picked[s].substr(11));
    EXPECT_NEAR(printed, reacting, 1e-5 * std::fabs(reacting)) << "step " << s;
  }
}

TEST(FiniteVolume, CellCountsOutsideTheBoundsAreRefused) {
  RunFixture f;
  f.grid.innervorosize = 566;
  for (int n : {566, 0, -3}) {
    std::ostringstream out;
    {
      quorvel::ScopedLogCapture capture(out);
      f.grid.finiteVolumeReactionDiffusion(f.row.cells(), n);
    }
    EXPECT_EQ(out.str(),
              "Finite volume reaction diffusion needs at least 567 cells (a source "
              "sits in cell 566), the grid offers " +
                  std::to_string(n) + "; nothing computed.\n");
    EXPECT_EQ(f.grid.historyA[0][0], kSentinel);
    EXPECT_EQ(f.grid.historyTime[0], kSentinel);
  }
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    f.grid.finiteVolumeReactionDiffusion(nullptr, 600);
  }
  EXPECT_NE(out.str().find("the grid offers 0; nothing computed."), std::string::npos);
}

// The history holds 2000 cells: a larger grid is computed whole, the first
// 2000 cells are kept and printed.
TEST(FiniteVolume, HistoryKeepsTheFirst2000Cells) {
  CellRow row(2001);
  row[2000].x = 567;
  row.link(566, 2000, 2.0);  // the last cell takes A from the source
  VoronoiGrid grid(nullptr);
  grid.innervorosize = 567;
  fillHistory(grid, {566, 1999});
  LineKeeper keeper(3, "", 3);  // the rest of the run is not formatted
  std::ostream out(&keeper);
  {
    quorvel::ScopedLogCapture capture(out);
    grid.finiteVolumeReactionDiffusion(row.cells(), 2001);
  }
  ASSERT_EQ(keeper.head.size(), 3u);
  EXPECT_EQ(keeper.head[0], "START FINITE VOLUME REACTION DIFFUSION ...");
  EXPECT_EQ(keeper.head[1], "The history keeps the first 2000 of 2001 cells.");
  EXPECT_DOUBLE_EQ(grid.historyA[566][1], 1e-14 * -1134.0);
  EXPECT_EQ(grid.historyA[1999][4999], 0.0);
}

TEST(FiniteVolume, NeighboursOutsideTheCellsAreCountedOnce) {
  RunFixture f;
  f.grid.innervorosize = 567;
  Vertexx beyond;
  beyond.index = 700;
  beyond.x = 566;
  beyond.y = 1;
  f.row.list(566, &beyond, 1.0);
  LineKeeper keeper(3, "", 3);
  std::ostream out(&keeper);
  {
    quorvel::ScopedLogCapture capture(out);
    f.grid.finiteVolumeReactionDiffusion(f.row.cells(), 567);
  }
  ASSERT_EQ(keeper.head.size(), 3u);
  EXPECT_EQ(keeper.head[1],
            "1 neighbour slots refer to sites outside the first 567 cells; those sites hold no "
            "source.");
  // The source loses to the outside site as to any other.
  EXPECT_DOUBLE_EQ(f.grid.historyA[566][1], 1e-14 * -(1134.0 + 567.0));
}

TEST(FiniteVolume, CommandUsesInnerSitesOrElseAllSites) {
  VoronoiGrid grid(nullptr);
  std::ostringstream none;
  {
    quorvel::ScopedLogCapture capture(none);
    grid.runFiniteVolume();  // nothing generated yet
  }
  EXPECT_EQ(none.str(),
            "Finite volume reaction diffusion needs at least 567 cells (a source sits "
            "in cell 566), the grid offers 0; nothing computed.\n");

  // A generated grid leaves innervorosize 0: all sites are the cells and
  // their count is the strength. The grid's array is 567 long although
  // vorosize claims more.
  grid.voroVertex = allocateRecords<Vertexx>(567);
  grid.interfaceArray = allocateRecords<InterfaceWIN>(2);
  for (int i = 0; i < 567; ++i) {
    grid.voroVertex[i].index = i;
    grid.voroVertex[i].x = i;
  }
  grid.vorosize = 580;
  Vertexx* v = grid.voroVertex;
  v[566].numnb = 1;
  v[566].nb[0] = &v[565];
  v[566].interfaces[0] = &grid.interfaceArray[0];
  grid.interfaceArray[0].area = 2.0;
  LineKeeper keeper(2, "", 2);
  std::ostream out(&keeper);
  {
    quorvel::ScopedLogCapture capture(out);
    grid.runFiniteVolume();
  }
  ASSERT_EQ(keeper.head.size(), 2u);
  EXPECT_EQ(keeper.head[0], "No inner site count set; computing on all 567 sites.");
  EXPECT_EQ(keeper.head[1], "START FINITE VOLUME REACTION DIFFUSION ...");
  EXPECT_DOUBLE_EQ(grid.historyA[566][1], 1e-14 * -567.0 * 2.0);

  // Set by a test-grid builder, innervorosize is the count and the strength.
  grid.innervorosize = 600;
  LineKeeper quiet(0, "", 1);
  std::ostream silent(&quiet);
  {
    quorvel::ScopedLogCapture capture(silent);
    grid.runFiniteVolume();
  }
  EXPECT_DOUBLE_EQ(grid.historyA[566][1], 1e-14 * -600.0 * 2.0);
}

// A 10 x 10 x 10 lattice of unit spacing and unit faces, cell x + 10 y + 100 z
// at (x, y, z): over the whole run the transported fields next to a source
// follow the closed form of a constant inflow F with decay k,
// A_s = (F / k) (1 - (1 - k dt)^s), and drive the reacting pair; far from both
// sources V relaxes alone.
TEST(FiniteVolume, LongRunFollowsTheClosedFormOfInflowAndDecay) {
  const int side = 10, n = side * side * side;
  CellRow row(n, 6 * n);
  for (int i = 0; i < n; ++i) {
    row[i].x = i % side;
    row[i].y = (i / side) % side;
    row[i].z = i / (side * side);
  }
  for (int i = 0; i < n; ++i) {
    if (i % side + 1 < side) row.link(i, i + 1, 1.0);
    if ((i / side) % side + 1 < side) row.link(i, i + side, 1.0);
    if (i / (side * side) + 1 < side) row.link(i, i + side * side, 1.0);
  }
  VoronoiGrid grid(nullptr);  // innervorosize 0: the cell count is the strength
  LineKeeper quiet(0, "", 1);
  std::ostream out(&quiet);
  {
    quorvel::ScopedLogCapture capture(out);
    grid.finiteVolumeReactionDiffusion(row.cells(), n);
  }
  const double dt = 1e-7, k = 0.01, inflow = 1000.0;
  const auto closedForm = [&](int s) { return inflow / k * -std::expm1(s * std::log1p(-k * dt)); };
  // Cell 567 = (7, 6, 5) takes A from the source in 566, cell 1 takes B
  // from the source in 0; the step of the reacting pair written out again.
  struct Pair {
    double u = 0, v = 0;
  } nextToA, nextToB;
  const auto advance = [&](Pair& p, double a, double b) {
    const double u2v = p.u * p.u * p.v;
    const Pair q{p.u + dt * ((a - p.u) + 0.7 * (u2v - p.u)),
                 p.v + dt * ((1.0 - u2v) + (b - 1.25 * p.v))};
    p = q;
  };
  for (int s = 0; s < quorvel::kHistorySteps; ++s) {
    advance(nextToA, closedForm(s), 0.0);
    advance(nextToB, 0.0, closedForm(s));
    if (s % 1000 == 999 || s == 1) {
      EXPECT_NEAR(grid.historyA[567][s], nextToA.u, 1e-11 * std::fabs(nextToA.u)) << s;
      EXPECT_NEAR(grid.historyB[1][s], nextToB.v, 1e-11 * std::fabs(nextToB.v)) << s;
    }
  }
  EXPECT_EQ(grid.historyTime[4999], 0.0004999000000000049);
  // Far field: U stays 0 and V' = V + dt (1 - 1.25 V).
  EXPECT_EQ(grid.historyA[999][4999], 0.0);
  EXPECT_NEAR(grid.historyB[999][4999], 4.99843814e-4, 1e-12);
}

TEST(WellMixedReaction, FirstStepsAndLines) {
  VoronoiGrid grid(nullptr);
  fillHistory(grid, {0, 1});
  LineKeeper keeper(13, "total mass=");
  std::ostream out(&keeper);
  {
    quorvel::ScopedLogCapture capture(out);
    grid.solveReactionODE();
  }
  EXPECT_DOUBLE_EQ(grid.historyA[0][0], 0.99998);
  EXPECT_DOUBLE_EQ(grid.historyB[0][0], 1.00002);
  const double u = 0.99998, v = 1.00002;
  EXPECT_DOUBLE_EQ(grid.historyA[0][1], u + 1e-5 * (1 - 4 * u + u * u * v));
  EXPECT_DOUBLE_EQ(grid.historyB[0][1], v + 1e-5 * (3 * u - u * u * v));
  EXPECT_EQ(grid.historyTime[0], 0.0);
  EXPECT_EQ(grid.historyTime[1], 1e-5);
  EXPECT_EQ(grid.historyA[1][0], kSentinel);
  ASSERT_EQ(keeper.head.size(), 13u);
  const std::vector<std::string> expected = {"START SOLVING REACTION EQUATION...",
                                             "timestep:[A] 0",
                                             "0.99998 timestep:[B] 0",
                                             "1.00002 ",
                                             "total mass=2",
                                             "",
                                             "timestep:[A] 1"};
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(keeper.head[k], expected[k]);
  EXPECT_EQ(keeper.lines, 1u + 5u * 5000u);
  EXPECT_EQ(keeper.picked.size(), 5000u);
}
