// Component labels (compared with the plain transcription of the scheme),
// the equivalence reduction, and the size filters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "platform/log.h"
#include "platform/random15.h"
#include "segmentation/captured_tesselation.h"
#include "segmentation/component_reference.h"
#include "segmentation/components/component_labeling.h"
#include "segmentation/surface_tesselation.h"

namespace {

using quorvel::Volume;

// Classes of one slice from text rows ('#' is a member of class 2).
Volume<short> slice0(int nx, int ny, int nz, const std::vector<std::string>& rows) {
  // All slices other than 0 stay at class 0, and so does each position whose character is not '#'.
  Volume<short> v(nx, ny, nz, 0);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') v.at(int(x), int(y), 0) = 2;
  return v;
}

// The expected log of one equivalence round, without its "within cc iteration" line. total is one
// more than the number of classes built, so a round without pairs ends in 1.
std::string roundLines(int pairs, int labelCount, int total) {
  return "equicounter is " + std::to_string(pairs) + "\nlabel is " + std::to_string(labelCount) +
         "\nBegin reduction of equivalencies\nFinished reducing labels...total " +
         std::to_string(total) + "\nf_0\nf_1\nf_2\n";
}

TEST(Labelling, UShapeMergesThroughARecordedPair) {
  // The arms get labels 1 and 2 in the first sweep; the right arm's upper
  // voxels swing between 2 and 1 through all iterations, and the pair (1, 2)
  // of the first equivalence round merges them. Label 2 is left as a gap.
  const auto classes = slice0(6, 5, 2, {"#.#", "#.#", "###"});
  std::ostringstream log;
  Volume<int> labels;
  const int count = quorvel::labelClassComponents(classes, 2, 6, 5, 2, 6, labels, log);
  // The count is the next unused label, not the number of components: labels 1 and 2 were handed
  // out, so it is 3 even though one component remains.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(log.str(), "Computing connected components\n within cc iteration = 1\n" +
                           roundLines(1, 3, 2) + " within cc iteration = 2\n" +
                           roundLines(0, 3, 1) + " within cc iteration = 3\n" +
                           roundLines(0, 3, 1) + "f_3\n");
  for (auto [x, y] :
       std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}})
    EXPECT_EQ(labels.at(x, y, 0), 1) << x << "," << y;
  EXPECT_EQ(labels.at(1, 0, 0), 0);
}

TEST(Labelling, SparseFirstRoundSkipsOrdinarySlices) {
  // Six slices: the first equivalence round looks only at slices 4 and 5, so
  // the U in slice 0 is merged in the second round.
  const auto classes = slice0(6, 5, 6, {"#.#", "#.#", "###"});
  std::ostringstream log;
  Volume<int> labels;
  // The arguments after the volume are the class to label, the three ranges and f. With f = 6 and
  // six slices, the first round passes over slice 0, so its log shows no pairs and a total of 1.
  EXPECT_EQ(quorvel::labelClassComponents(classes, 2, 6, 5, 6, 6, labels, log), 3);
  EXPECT_EQ(log.str(), "Computing connected components\n within cc iteration = 1\n" +
                           roundLines(0, 3, 1) + " within cc iteration = 2\n" +
                           roundLines(1, 3, 2) + " within cc iteration = 3\n" +
                           roundLines(0, 3, 1) + "f_3\n");
  // The top of the right arm started out with label 2, so a 1 here shows that the later round
  // still carried the merge through to the volume.
  EXPECT_EQ(labels.at(2, 0, 0), 1);
}

TEST(Labelling, SmallCasesAndTheRegionEdge) {
  struct Case {
    std::vector<std::string> rows;
    int count;
    std::vector<int> firstRow;  // labels of row 0, x = 0 .. 4
  };
  const std::vector<Case> cases = {
      {{"....."}, 1, {0, 0, 0, 0, 0}},
      {{"..#.."}, 2, {0, 0, 1, 0, 0}},
      {{"####."}, 2, {1, 1, 1, 1, 0}},
      {{"#....", ".#..."}, 3, {1, 0, 0, 0, 0}},  // diagonal neighbours stay apart
      {{"....#"}, 1, {0, 0, 0, 0, 0}},           // x = xrange - 1 is outside the region
  };
  for (const auto& c : cases) {
    const auto classes = slice0(5, 4, 3, c.rows);
    std::ostringstream log;
    Volume<int> labels;
    // The expected count is again one past the last label, so an empty row gives 1 and the two
    // diagonal voxels, which share no face, give 3.
    EXPECT_EQ(quorvel::labelClassComponents(classes, 2, 5, 4, 3, 6, labels, log), c.count)
        << c.rows[0];
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(labels.at(x, 0, 0), c.firstRow[x]) << c.rows[0] << " x=" << x;
  }
  // The last row and the last slice are outside the region too.
  Volume<short> classes(4, 4, 3, 2);
  Volume<int> labels;
  std::ostringstream log;
  quorvel::labelClassComponents(classes, 2, 4, 4, 3, 6, labels, log);
  // With ranges 4, 4 and 3 the region ends at x = 2, y = 2 and z = 1. Every voxel is a member
  // here, so the zeros come from the region alone, and (2, 2, 1) is its last labelled corner.
  EXPECT_EQ(labels.at(1, 3, 0), 0);
  EXPECT_EQ(labels.at(1, 1, 2), 0);
  EXPECT_EQ(labels.at(2, 2, 1), 1);
}

TEST(Labelling, EquivalenceReductionTable) {
  struct Case {
    std::vector<std::pair<int, int>> pairs;
    int labelCount;
    int classes;
    std::vector<int> map;
  };
  // map is indexed by label and holds the representative; 0 and labels found in no pair map to
  // themselves and are not counted as classes. In the fourth case 2 leads to 4, 4 to 3 and 3 to 1,
  // so all four end at 2, the first label of the first pair. The repeated (1, 2) in the fifth case
  // adds no class.
  const std::vector<Case> cases = {
      {{}, 3, 0, {0, 1, 2}},
      {{{1, 2}}, 3, 1, {0, 1, 1}},
      {{{3, 5}, {1, 5}}, 6, 1, {0, 3, 2, 3, 4, 3}},  // the representative need not be the smallest
      {{{2, 4}, {1, 3}, {3, 4}}, 5, 1, {0, 2, 2, 2, 2}},
      {{{1, 2}, {3, 4}, {1, 2}}, 5, 2, {0, 1, 1, 3, 3}},
      {{{4, 6}, {1, 2}, {2, 6}}, 7, 1, {0, 4, 4, 3, 4, 5, 4}},
  };
  for (const auto& c : cases) {
    std::vector<int> map;
    EXPECT_EQ(quorvel::reduceEquivalences(c.pairs, c.labelCount, map), c.classes);
    EXPECT_EQ(map, c.map);
  }
}

// Random member sets and blob volumes: the fast labelling must give the same
// labels, label count and lines as the plain transcription.
void expectSameAsReference(const Volume<short>& classes, short key, int f,
                           const std::string& what) {
  // The whole volume is passed as the range, so the region edge is exercised in each comparison as
  // well.
  const int nx = classes.nx(), ny = classes.ny(), nz = classes.nz();
  std::ostringstream fastLog, refLog;
  Volume<int> fast, ref;
  const int a = quorvel::labelClassComponents(classes, key, nx, ny, nz, f, fast, fastLog);
  const int b = referenceLabelling([&](int x, int y, int z) { return classes.at(x, y, z) == key; },
                                   nx, ny, nz, f, ref, refLog);
  // A failed ASSERT leaves only this helper, so the calling loops go on to the next volume; what
  // tells which one failed.
  ASSERT_EQ(a, b) << what;
  // The log holds the pair count of each round, so this also catches a labelling that reaches the
  // same labels by a different route.
  ASSERT_EQ(fastLog.str(), refLog.str()) << what;
  for (size_t i = 0; i < fast.size(); ++i)
    ASSERT_EQ(fast.data()[i], ref.data()[i]) << what << " voxel " << i;
}

TEST(Labelling, SameAsTheSchemeOnRandomVolumes) {
  quorvel::seedRandom15(12345);
  int volumes = 0;
  for (double density : {0.2, 0.35, 0.5, 0.6, 0.7})
    for (int nz : {2, 3, 4, 5, 7, 13})
      for (int rep = 0; rep < 4; ++rep) {
        // The sizes run from 4 to 17 and from 4 to 15. The draws depend on their order, so adding
        // or moving one changes all later volumes.
        const int nx = 4 + quorvel::random15() % 14, ny = 4 + quorvel::random15() % 12;
        Volume<short> classes(nx, ny, nz, 0);
        // Each voxel is either 3 or 2, with no background, so one volume gives two member sets:
        // the drawn one and its complement. Density 0.2 puts the limit at 6553.6.
        for (size_t i = 0; i < classes.size(); ++i)
          classes.data()[i] = quorvel::random15() < density * 32768 ? 3 : 2;
        // With f = 3 the sparse first round takes two slices out of three, against two out of six
        // with f = 6. It makes a difference only from five slices up, which the depths 5, 7 and 13
        // provide.
        const int f = rep == 3 ? 3 : 6;
        expectSameAsReference(classes, 3, f,
                              "density " + std::to_string(density) + " nz " + std::to_string(nz) +
                                  " rep " + std::to_string(rep));
        expectSameAsReference(classes, 2, f, "complement");
        ++volumes;
      }
  // 5 densities, 6 depths and 4 repetitions make 120, so a loop that is cut short does not pass
  // unnoticed.
  EXPECT_EQ(volumes, 120);
}

TEST(Labelling, SameAsTheSchemeOnBlobVolumes) {
  quorvel::seedRandom15(99);
  for (int rep = 0; rep < 6; ++rep) {
    // The depths lie on both sides of the limit of five slices: with 4 every slice is swept and
    // scanned each time, with 12 some are skipped.
    const int nx = 48, ny = 40, nz = rep % 2 ? 4 : 12;
    Volume<short> classes(nx, ny, nz, 0);
    for (int b = 0; b < 14; ++b) {
      const double cx = quorvel::random15() % nx, cy = quorvel::random15() % ny,
                   cz = quorvel::random15() % nz;
      // r runs from 3 to 8 and rz from 1 to 3, so the divisions below never meet a zero. The blobs
      // are flat, and a later one overwrites the class of an earlier one where they overlap.
      const double r = 3 + quorvel::random15() % 6, rz = 1 + quorvel::random15() % 3;
      const short key = quorvel::random15() % 2 ? 2 : 3;
      for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
          for (int x = 0; x < nx; ++x) {
            const double d =
                std::pow((x - cx) / r, 2) + std::pow((y - cy) / r, 2) + std::pow((z - cz) / rz, 2);
            // A wavy rim makes the shapes less convex.
            if (d < 1.0 + 0.3 * std::sin(x * 0.9 + y * 0.7)) classes.at(x, y, z) = key;
          }
    }
    expectSameAsReference(classes, 2, 6, "blob green " + std::to_string(rep));
    expectSameAsReference(classes, 3, 6, "blob blue " + std::to_string(rep));
  }
}

// The pipeline's labelling and size filters through the object.
struct Filter : ::testing::Test, CapturedTesselation {
  void SetUp() override {
    // The last argument sets the minimum component size to 3. The ranges are then set by hand, and
    // classMap must have the same 8 x 6 x 4 shape; the region therefore ends at x = 6, y = 4 and z
    // = 2.
    make("d", 5, 0, 0, 0, 0, 3);
    st->xrange = 8;
    st->yrange = 6;
    st->nslices = 4;
    st->classMap.reset(8, 6, 4, 0);
    out.str("");
  }
};

TEST_F(Filter, ComponentOfTheMinimumStaysOneLessIsRemoved) {
  // Blue: three voxels in a row (kept). Green: three voxels in a row (kept,
  // label 1) and two voxels (label 2, removed).
  for (int x = 1; x <= 3; ++x) st->classMap.at(x, 1, 1) = kClassBlue;
  for (int x = 1; x <= 3; ++x) st->classMap.at(x, 3, 1) = kClassGreen;
  st->classMap.at(5, 3, 2) = kClassGreen;
  st->classMap.at(5, 4, 2) = kClassGreen;
  // Seeded right before the run so that the colour draws can be replayed at the end of the test.
  quorvel::seedRandom15(1);
  st->labelAndFilterComponents();
  // Blue has one component, hence label count 2; green has two, hence 3. Neither needs a merge, so
  // the three rounds of a run print the same lines.
  const std::string round1 = roundLines(0, 2, 1);
  const std::string blueRun = "Computing connected components\n within cc iteration = 1\n" +
                              round1 + " within cc iteration = 2\n" + round1 +
                              " within cc iteration = 3\n" + round1 + "f_3\n";
  const std::string round2 = roundLines(0, 3, 1);
  const std::string greenRun = "Computing connected components\n within cc iteration = 1\n" +
                               round2 + " within cc iteration = 2\n" + round2 +
                               " within cc iteration = 3\n" + round2 + "f_3\n";
  EXPECT_EQ(out.str(), blueRun +
                           "LABEL after 3 = 2\nREMOVING small blue channel components ...\n"
                           "Number of components (blue channel) = 1\n" +
                           greenRun +
                           "LABEL after 2 = 3\nREMOVING small green channel components ... \n"
                           "Number of components (green channel) = 1\n");
  // The label counts stay as the labelling left them, while the Number fields count what survived
  // the filter: green goes from two labels to one component.
  EXPECT_EQ(st->blueLabelCount, 2);
  EXPECT_EQ(st->greenLabelCount, 3);
  EXPECT_EQ(st->NumberBlueComponents, 1);
  EXPECT_EQ(st->NumberGreenComponents, 1);
  EXPECT_EQ(st->blueLabels.at(2, 1, 1), 1);
  EXPECT_EQ(st->greenLabels.at(2, 3, 1), 1);
  // A removed component is marked in both volumes: -2 in the labels and 0 in classMap.
  EXPECT_EQ(st->greenLabels.at(5, 3, 2), -2);
  EXPECT_EQ(st->greenLabels.at(5, 4, 2), -2);
  EXPECT_EQ(st->classMap.at(5, 3, 2), 0);
  EXPECT_EQ(st->classMap.at(2, 3, 1), kClassGreen);
  EXPECT_EQ(st->classMap.at(2, 1, 1), kClassBlue);
  // These sizes belong to the green run, which comes last, and are indexed by label. Entry 0
  // counts all voxels without a green label, blue ones included: 192 - 5 = 187. The removed label
  // keeps its entry with size 0.
  ASSERT_EQ(st->componentSizes.size(), 3u);
  EXPECT_EQ(st->componentSizes[1], 3);
  EXPECT_EQ(st->componentSizes[2], 0);
  EXPECT_EQ(st->componentSizes[0], 8 * 6 * 4 - 5);
  ASSERT_EQ(st->greenCentroids.size(), 3u);
  EXPECT_EQ(st->greenCentroids[1], (std::array<int, 3>{2, 3, 1}));
  EXPECT_EQ(st->greenCentroids[2],
            (std::array<int, 3>{5, 3, 2}));  // mean of (5,3,2), (5,4,2), truncated
  EXPECT_EQ(st->greenInterfacing, (std::vector<unsigned char>{0, 0, 0}));
  EXPECT_TRUE(st->labelVolume.empty());
  // Colours of the green run: the generator restarted at seed 1 before the
  // blue run drew its 2 x 3 values.
  quorvel::seedRandom15(1);
  // Three values per label, label 0 included: the blue run's two labels used six draws, so the
  // green colours start at the seventh.
  for (int i = 0; i < 6; ++i) quorvel::random15();
  ASSERT_EQ(st->labelColours.size(), 3u);
  for (int l = 0; l < 3; ++l)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(st->labelColours[l][k], int(quorvel::random15() / 32767.0 * 255.0));
}

TEST_F(Filter, ConcompKeepsABorderedWorkVolume) {
  st->classMap.at(0, 0, 0) = kClassBlue;
  st->concomp3D(kClassBlue);
  EXPECT_EQ(st->labelCount, 2);
  // One extra layer on each side turns 8 into 10 and moves voxel (0, 0, 0) to (1, 1, 1), so its
  // lower neighbours can be read as 0 without a bounds check.
  ASSERT_EQ(st->labelVolume.nx(), 10);
  EXPECT_EQ(st->labelVolume.at(1, 1, 1), 1);
  EXPECT_EQ(st->labelVolume.at(0, 0, 0), 0);
}

TEST_F(Filter, UninvokedVariantsStayInsideTheirArrays) {
  // Before any run: labels of -2 and arrays no run filled.
  st->countComponents(2);
  EXPECT_EQ(out.str(),
            "Number of components green channel = 0\nNumber of components blue channel = 0\n");
  // With -2 in every voxel, a filter that used labels as array indices unchecked would read before
  // the start of its arrays; the expected result is simply no components.
  st->blueLabels.reset(8, 6, 4, -2);
  st->blueLabelCount = 3;
  st->removeSmallBlueComponentsWithCentroids(2);
  EXPECT_EQ(st->NumberBlueComponents, 0);
  // After a labelling run.
  st->classMap.at(1, 1, 1) = kClassBlue;
  st->classMap.at(2, 1, 1) = kClassBlue;
  st->classMap.at(4, 4, 1) = kClassBlue;
  // With the fixture's minimum of 3, the components of two voxels and one voxel would both be gone
  // before keepLargestBlueComponent could choose between them.
  st->minComponentSize = 1;
  st->labelAndFilterComponents();
  st->keepLargestBlueComponent();
  EXPECT_EQ(st->blueLabels.at(1, 1, 1), 1);
  EXPECT_EQ(st->blueLabels.at(4, 4, 1), -2);
  EXPECT_EQ(st->classMap.at(4, 4, 1), 0);
  // Only the two-voxel component is left by now, so the voxels marked -2 must not be counted again
  // even with a minimum of 1.
  st->removeSmallBlueComponentsWithCentroids(1);
  EXPECT_EQ(st->NumberBlueComponents, 1);
  EXPECT_EQ(st->blueCentroids[1], (std::array<int, 3>{1, 1, 1}));  // (1 + 2) / 2 truncated
}

TEST_F(Filter, EmptyClassesGiveNoComponents) {
  st->labelAndFilterComponents();
  // A count of 1 is the starting value with no label handed out, so it goes with zero components.
  EXPECT_EQ(st->blueLabelCount, 1);
  EXPECT_EQ(st->greenLabelCount, 1);
  EXPECT_EQ(st->NumberGreenComponents, 0);
  EXPECT_EQ(st->NumberBlueComponents, 0);
}

}  // namespace
