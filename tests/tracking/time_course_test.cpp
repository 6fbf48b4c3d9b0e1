// The tracker's free functions: step naming, info-file reading, matching,
// chain walk and a whole run over a hand-written data base.
#include "tracking/time_course.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <sstream>

#include "time_course_fixtures.h"

namespace tc = quorvel::time_course;
using tctest::background;
using tctest::infoBytes;
using tctest::Rec;
using tctest::writeFile;

namespace {

// ---------------------------------------------------------------- naming

struct NamingCase {
  const char* base;
  const char* initial;
  // What follows the base in the cleaned initial path, with its leading slash unless the base is
  // the root.
  const char* subDirectory;
  // Index in subDirectory of the last character that is not a digit; the prefix runs up to and
  // including it. In /run_t012 that is the t at index 5, so the prefix has six characters.
  int cutoff;
  const char* prefix;
  const char* step1;  // the directory of time step 1
};

TEST(StepNaming, DerivesPrefixFromTheInitialDirectory) {
  // Only the digits at the end are dropped, so the 5 in /t5x07 stays. Neither their value nor
  // their width is kept: run_t012 and t5x07 both lead to 001 for step 1.
  const NamingCase cases[] = {
      {"/data", "/data/t000", "/t000", 1, "/t", "/data/t001"},
      {"/data", "/data/run_t012", "/run_t012", 5, "/run_t", "/data/run_t001"},
      {"/data", "/data/t5x07", "/t5x07", 3, "/t5x", "/data/t5x001"},
      {"/data/", "/data/t000", "/t000", 1, "/t", "/data/t001"},  // cleaned to /data
      {"/data", "/data/t000/", "/t000", 1, "/t", "/data/t001"},
      {"/data", "/data/sub/t000", "/sub/t000", 5, "/sub/t", "/data/sub/t001"},
      // All digits after index 0: no cut-off, the first character stays.
      {"/data", "/data/000", "/000", 0, "/", "/data/001"},
      {"/", "/t000", "t000", 0, "t", "/t001"},
  };
  for (const NamingCase& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " " + c.initial);
    const auto n = tc::deriveStepNaming(c.base, c.initial);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->subDirectory, QString(c.subDirectory));
    EXPECT_EQ(n->cutoff, c.cutoff);
    EXPECT_EQ(n->prefix, QString(c.prefix));
    // The base goes in as written, so the case with /data/ also shows that no double slash comes
    // out.
    EXPECT_EQ(tc::stepDirectory(c.base, n->prefix, 1), QString(c.step1));
  }
}

TEST(StepNaming, RejectsAnInitialDirectoryOutsideTheBase) {
  // Containment goes by whole path components, and the initial directory must lie strictly below
  // the base: the base itself and its parent are refused.
  const std::pair<const char*, const char*> cases[] = {
      {"/data", "/other/t000"},
      {"/data", "/database/t000"},  // shares the characters, not the
                                    // directory
      {"/data", "/data"},
      {"/data/t000", "/data"},
      {"", "/data/t000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    EXPECT_FALSE(tc::deriveStepNaming(c.first, c.second).has_value());
  }
}

TEST(StepNaming, FormatsStepNumbers) {
  // Three digits are a minimum width, not a limit: 1000 comes out with four.
  const std::pair<int, const char*> cases[] = {
      {0, "000"}, {9, "009"}, {10, "010"}, {99, "099"}, {100, "100"}, {998, "998"}, {1000, "1000"}};
  for (const auto& c : cases) EXPECT_EQ(tc::formatTimeStep(c.first), QString(c.second));
  EXPECT_EQ(tc::stepDirectory("/data", "/t", 0), "/data/t000");
  EXPECT_EQ(tc::stepDirectory("/data", "/t", 10), "/data/t010");
  EXPECT_EQ(tc::stepDirectory("/data", "/t", 100), "/data/t100");
  EXPECT_EQ(tc::stepDirectory("/data", "/run_t", 12), "/data/run_t012");
}

// ---------------------------------------------------------------- reading

class InfoFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const char* name) { return dir.filePath(name); }
};

TEST_F(InfoFileTest, ReadsTheRecordLayout) {
  // Negative and large values show the byte order and the 21-byte stride.
  const QString p = path("labelinfo_green.dat");
  // The file has 4 + 3 * 21 = 67 bytes, and the middle record starts at offset 25. Its area is
  // made of four different bytes, so swapping any two changes the value, and 70000 needs more than
  // 16 bits.
  ASSERT_TRUE(writeFile(
      p, infoBytes({background(), {1, 0x01020304, -7, 70000, 3, 8}, {0, 0, 5, 6, 7, 0}})));
  const tc::InfoFile f = tc::readLabelInfoFile(p);
  ASSERT_EQ(f.status, tc::InfoFile::kOk);
  // The count includes the background, so labels[i] belongs to label i and entry 0 is the
  // background.
  EXPECT_EQ(f.count, 3);
  ASSERT_EQ(f.labels.size(), 3u);
  EXPECT_EQ(f.labels[0].volume, 500);
  EXPECT_EQ(f.labels[0].centerZ, 3000);
  EXPECT_TRUE(f.labels[1].interfacing);
  EXPECT_EQ(f.labels[1].interfaceArea, 0x01020304);
  EXPECT_EQ(f.labels[1].centerX, -7);
  EXPECT_EQ(f.labels[1].centerY, 70000);
  EXPECT_EQ(f.labels[1].centerZ, 3);
  EXPECT_EQ(f.labels[1].volume, 8);
  EXPECT_FALSE(f.labels[2].interfacing);
  EXPECT_EQ(f.labels[2].centerX, 5);
  EXPECT_EQ(f.labels[2].volume, 0);
}

TEST_F(InfoFileTest, RejectsFilesWhoseBytesDoNotHoldTheCount) {
  struct Case {
    const char* name;
    QByteArray bytes;
    tc::InfoFile::Status status;
    qint64 capacity;
  };
  // Of the 46 bytes 45 remain, 41 of them after the count: one whole record and 20 bytes of the
  // next, hence the capacity of 1 below.
  QByteArray truncated = infoBytes({background(), {0, 0, 1, 2, 3, 4}});
  truncated.chop(1);
  // The capacity is the number of whole records the bytes hold, whatever the count claims.
  // 0x7fffffff records of 21 bytes exceed a 32-bit size, so a check by a 32-bit product would go
  // wrong there. The explicit length of the three zero bytes is needed because a plain C string
  // would end at the first one.
  const Case cases[] = {
      {"empty", QByteArray(), tc::InfoFile::kNoCount, 0},
      {"three bytes", QByteArray("\0\0\0", 3), tc::InfoFile::kNoCount, 0},
      {"truncated record", truncated, tc::InfoFile::kBadCount, 1},
      {"count beyond bytes", infoBytes(3, {background(), {0, 0, 1, 2, 3, 4}}),
       tc::InfoFile::kBadCount, 2},
      {"huge count", infoBytes(0x7fffffff, {background()}), tc::InfoFile::kBadCount, 1},
      {"negative count", infoBytes(-1, {background()}), tc::InfoFile::kBadCount, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString p = path(c.name);
    ASSERT_TRUE(writeFile(p, c.bytes));
    const tc::InfoFile f = tc::readLabelInfoFile(p);
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.capacity, c.capacity);
    // A refused file yields no labels at all, not even the records that are complete.
    EXPECT_TRUE(f.labels.empty());
  }
  EXPECT_EQ(tc::readLabelInfoFile(path("missing")).status, tc::InfoFile::kCannotOpen);
}

// The writer ends the file with its last record: bytes after it, a part of
// a record or whole records the count does not name, refuse the file.
TEST_F(InfoFileTest, AcceptsACountOfZeroAndRefusesTrailingBytes) {
  // The file is just the four count bytes: the reader does not insist on a background record.
  ASSERT_TRUE(writeFile(path("zero"), infoBytes(0, {})));
  EXPECT_EQ(tc::readLabelInfoFile(path("zero")).status, tc::InfoFile::kOk);
  QByteArray extra = infoBytes({background()});
  extra.append("xyz");
  // The count fits in both cases, so the status is not kBadCount. The trailing bytes are those
  // beyond 4 + 21 * count: for the second file 46 - 25 = 21.
  const struct {
    const char* name;
    QByteArray bytes;
    qint64 trailing;
  } cases[] = {
      {"three bytes more", extra, 3},
      {"a record the count leaves out", infoBytes(1, {background(), {0, 0, 1, 2, 3, 4}}), 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeFile(path(c.name), c.bytes));
    const tc::InfoFile f = tc::readLabelInfoFile(path(c.name));
    EXPECT_EQ(f.status, tc::InfoFile::kTrailingBytes);
    EXPECT_EQ(f.trailingBytes, c.trailing);
    EXPECT_TRUE(f.labels.empty());
  }
}

// ---------------------------------------------------------------- objects and matching

tc::LabelInfo info(int x, int y, int z, int volume, bool interfacing = false, int area = 0) {
  // The arguments come in another order than the fields of Rec: centre and volume first,
  // interfacing and area last.
  tc::LabelInfo l;
  l.interfacing = interfacing;
  l.interfaceArea = area;
  l.centerX = x;
  l.centerY = y;
  l.centerZ = z;
  l.volume = volume;
  return l;
}

// All time steps go into one list of plain pointers, which the fixture owns and frees through
// releaseObjects. nextIndex runs on from step to step, so the index of an object stays equal to
// its place in the list.
class ObjectsTest : public ::testing::Test {
 protected:
  ~ObjectsTest() override { tc::releaseObjects(objects); }
  QList<TimeCourseObject*> objects;
  int nextIndex = 0;
  std::ostringstream out;
};

TEST_F(ObjectsTest, SkipsBackgroundAndRemovedLabels) {
  // Entry 0 is skipped for its position, despite its volume of 100, and entries 1 and 3 for their
  // volumes 0 and -5. The label keeps the place in the input, 2 and 4, while the index counts the
  // objects kept, 0 and 1.
  tc::appendStepObjects({info(9, 9, 9, 100), info(1, 2, 3, 0, true, 4), info(4, 5, 6, 27),
                         info(7, 8, 9, -5), info(1, 1, 1, 216, true, 0)},
                        3, nextIndex, objects, out);
  ASSERT_EQ(objects.size(), 2);
  EXPECT_EQ(nextIndex, 2);
  const TimeCourseObject& a = *objects[0];
  EXPECT_EQ(a.index, 0);
  EXPECT_EQ(a.label, 2);
  EXPECT_EQ(a.timeStep, 3);
  EXPECT_EQ(a.centerX, 4);
  EXPECT_EQ(a.centerY, 5);
  EXPECT_EQ(a.centerZ, 6);
  EXPECT_FALSE(a.interfacing);
  EXPECT_EQ(a.successor, nullptr);
  EXPECT_EQ(a.predecessor, nullptr);
  EXPECT_EQ(objects[1]->label, 4);
  EXPECT_TRUE(objects[1]->interfacing);
  // The radius is the cube root of the volume exactly as pow returns it, with no rounding; only
  // the log shows a plain 6.
  EXPECT_EQ(objects[1]->radius, std::pow(216.0, 1.0 / 3.0));
  // Entry 1 is interfacing too but leaves no line, as removed labels are dropped before anything
  // is logged. An interfacing label with area 0 still gets its area line.
  EXPECT_EQ(out.str(),
            "label=2 t=3 radius=3\n"
            "i = 4 ifacearea = 0\n"
            "label=4 t=3 radius=6\n");
}

TEST_F(ObjectsTest, InterfaceAreaIsZeroUnlessInterfacing) {
  tc::appendStepObjects({info(0, 0, 0, 1), info(0, 0, 0, 8, false, 12), info(0, 0, 0, 8, true, 12)},
                        0, nextIndex, objects, out);
  ASSERT_EQ(objects.size(), 2);
  EXPECT_EQ(objects[0]->interfaceArea, 0);
  EXPECT_EQ(objects[1]->interfaceArea, 12);
}

// One step-0 object set against the partners of step 1. linkedLabel and line give the same
// decision twice, once for the pointers and once for the log.
struct MatchCase {
  const char* name;
  int volume;                           // of the step-0 object at the origin
  std::vector<tc::LabelInfo> partners;  // labels 1.. of step 1 (background added)
  int linkedLabel;                      // 0: none
  const char* line;                     // the decision line
};

TEST_F(ObjectsTest, LinksTheNearestPartnerStrictlyWithinTheRadius) {
  // The radius comes from the step-0 object; the partners' volume plays no part. Volume 8 gives
  // radius 2, so a partner at (1, 1, 1), 1.73205 away, is taken and one at (2, 0, 0), exactly 2
  // away, is not. A later partner replaces an earlier one only when strictly nearer, which leaves
  // a tie with the lower label.
  const MatchCase cases[] = {
      {"just inside",
       8,
       {info(1, 1, 1, 5)},
       1,
       "4D connected component found: label(t0)=1 connected with label(t1)=1 at dist = 1.73205"},
      {"exactly at the radius",
       8,
       {info(2, 0, 0, 5)},
       0,
       "object with label(t0)=1 does not have a (t1)-connected component."},
      // pow(216, 1/3) is just below 6, so a partner at 6 stays apart.
      {"radius of 216 by pow",
       216,
       {info(0, 6, 0, 5)},
       0,
       "object with label(t0)=1 does not have a (t1)-connected component."},
      {"radius one, same centre",
       1,
       {info(1, 0, 0, 5), info(0, 0, 0, 5)},
       2,
       "4D connected component found: label(t0)=1 connected with label(t1)=2 at dist = 0"},
      {"equal distances take the lower label",
       27,
       {info(0, 2, 0, 5), info(2, 0, 0, 5)},
       1,
       "4D connected component found: label(t0)=1 connected with label(t1)=1 at dist = 2"},
      {"a nearer later partner wins",
       27,
       {info(2, 0, 0, 5), info(0, 0, -1, 5)},
       2,
       "4D connected component found: label(t0)=1 connected with label(t1)=2 at dist = 1"},
      {"no partner at all",
       27,
       {},
       0,
       "object with label(t0)=1 does not have a (t1)-connected component."},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's list. Without emptying it and resetting the index, objects[0]
    // would still belong to the case before.
    tc::releaseObjects(objects);
    nextIndex = 0;
    out.str("");
    tc::appendStepObjects({info(0, 0, 0, 1), info(0, 0, 0, c.volume)}, 0, nextIndex, objects, out);
    std::vector<tc::LabelInfo> step1 = {info(0, 0, 0, 1)};
    step1.insert(step1.end(), c.partners.begin(), c.partners.end());
    tc::appendStepObjects(step1, 1, nextIndex, objects, out);
    // Drops the lines of appendStepObjects, so that the comparison sees only what matchTimeSteps
    // writes.
    out.str("");
    // The two numbers are the places where the steps begin: step 0 fills place 0, and step 1 runs
    // from place 1 to the end of the list.
    tc::matchTimeSteps(objects, 0, 1, out);
    EXPECT_EQ(out.str(), std::string("List starts at : 0\nList ends at : 1\n") + c.line + "\n");
    TimeCourseObject* a = objects[0];
    if (c.linkedLabel == 0) {
      EXPECT_EQ(a->successor, nullptr);
      for (int i = 1; i < objects.size(); ++i) EXPECT_EQ(objects[i]->predecessor, nullptr);
    } else {
      ASSERT_NE(a->successor, nullptr);
      EXPECT_EQ(a->successor->label, c.linkedLabel);
      // A link is set in both directions, which the chain walk and the tests on predecessor rely
      // on.
      EXPECT_EQ(a->successor->predecessor, a);
    }
  }
}

TEST_F(ObjectsTest, MergeBothChainsWalkTheSharedSuccessor) {
  // Two step-0 objects choose the same step-1 object; the later one ends as
  // its predecessor, and each chain walks and counts it.
  tc::appendStepObjects({info(0, 0, 0, 1), info(0, 0, 0, 27), info(2, 0, 0, 27, true, 6)}, 0,
                        nextIndex, objects, out);
  tc::appendStepObjects({info(0, 0, 0, 1), info(1, 0, 0, 8)}, 1, nextIndex, objects, out);
  out.str("");
  // Objects 0 and 1 have radius 3 and lie at x = 0 and x = 2; object 2 at x = 1 is 1 away from
  // both. Being chosen once does not take a partner out of the search.
  tc::matchTimeSteps(objects, 0, 2, out);
  EXPECT_EQ(out.str(),
            "List starts at : 0\nList ends at : 2\n"
            "4D connected component found: label(t0)=1 connected with label(t1)=1 at dist = 1\n"
            "4D connected component found: label(t0)=2 connected with label(t1)=1 at dist = 1\n");
  EXPECT_EQ(objects[0]->successor, objects[2]);
  EXPECT_EQ(objects[1]->successor, objects[2]);
  EXPECT_EQ(objects[2]->predecessor, objects[1]);

  out.str("");
  const tc::ChainSummary s = tc::analyzeChains(objects, out);
  // A line starts with index, time step, interfacing flag and area, then the track id in square
  // brackets; each successor follows with index, flag and id. The ids are those at the moment of
  // the walk, so object 2 appears as [1] and then as [2].
  EXPECT_EQ(out.str(),
            "i = 0 t=0 (0, area=0)[1] ->  2 (0)[1] |\n"
            "i = 1 t=0 (1, area=6)[2] ->  2 (0)[2] |\n");
  EXPECT_EQ(objects[0]->trackId, 1);
  EXPECT_EQ(objects[1]->trackId, 2);
  EXPECT_EQ(objects[2]->trackId, 2);  // the later chain's id
  // Length counts links, not objects: each chain has one link of distance 1, which makes 2 and
  // 2.0. Object 1 is the only interfacing one, hence one time step and one event.
  EXPECT_EQ(s.summedTrackLength, 2);
  EXPECT_DOUBLE_EQ(s.summedDisplacement, 2.0);
  EXPECT_EQ(s.interactionTimesteps, 1);
  EXPECT_EQ(s.interactionEvents, 1);
}

TEST_F(ObjectsTest, ChainWalkCountsInteractionsOfChainsOnly) {
  // Step 0: an isolated interfacing object, then a chain start that is the
  // chain's only interfacing object; step 1: its successor.
  tc::appendStepObjects(
      {info(0, 0, 0, 1), info(90, 90, 90, 8, true, 4), info(0, 0, 0, 27, true, 2)}, 0, nextIndex,
      objects, out);
  tc::appendStepObjects({info(0, 0, 0, 1), info(0, 2, 0, 8)}, 1, nextIndex, objects, out);
  tc::matchTimeSteps(objects, 0, 2, out);
  out.str("");
  const tc::ChainSummary s = tc::analyzeChains(objects, out);
  // Object 0 lies far from the partner and stays alone. It uses up track id 1 but gets no line,
  // and its interfacing is left out of the counts. The chain takes id 2, and its one link from (0,
  // 0, 0) to (0, 2, 0) adds 2.
  EXPECT_EQ(out.str(), "i = 1 t=0 (1, area=2)[2] ->  2 (0)[2] |\n");
  EXPECT_EQ(objects[0]->trackId, 1);
  EXPECT_EQ(s.interactionTimesteps, 1);
  EXPECT_EQ(s.interactionEvents, 1);
  EXPECT_EQ(s.summedTrackLength, 1);
  EXPECT_DOUBLE_EQ(s.summedDisplacement, 2.0);
}

TEST(ChainSummary, WritesTotalsAndAverages) {
  std::ostringstream out;
  tc::ChainSummary s;
  // The averages are 3 / 2 = 1.5 interaction steps for an event and 5 / 4 = 1.25 voxels for a
  // link, so cutting either to an integer would show as 1.
  s.summedDisplacement = 5.0;
  s.summedTrackLength = 4;
  s.interactionTimesteps = 3;
  s.interactionEvents = 2;
  tc::writeChainSummary(s, out);
  EXPECT_EQ(out.str(),
            "Summed Displacement =5\n"
            "Summed Track Length =4\n"
            "TotalNumberOfInteractionTimesteps=3\n"
            "NumberOfInteractionEvents=2\n"
            "Cell Tracking done ...\n"
            "Average Interaction Time of an interaction event (in time steps): 1.5\n"
            "Average cell speed (voxels/timesteps) = 1.25\n");
}

// ---------------------------------------------------------------- a whole run

class RunTest : public ::testing::Test {
 protected:
  ~RunTest() override { tc::releaseObjects(objects); }
  QTemporaryDir dir;
  // Kept between calls of run(), so a second run meets the objects of the first one.
  QList<TimeCourseObject*> objects;
  std::ostringstream out;

  QString base() const { return dir.path(); }
  QString step(const char* name) const { return dir.filePath(name); }
  // Inside this fixture the name hides the free function info that builds a LabelInfo; here it
  // gives the path of a step's info file.
  QString info(const char* name) const {
    return dir.filePath(QString(name) + "/labelinfo_green.dat");
  }
  bool run(int steps, int slices = 12, const char* first = "t000") {
    return tc::trackTimeCourse({base(), step(first), steps, slices}, objects, out);
  }
  std::string b() const { return base().toStdString(); }
};

TEST_F(RunTest, ThreeStepChainWithExactOutput) {
  // The object at (10, 10, 10) has radius 2 and moves by 1.73205 and then by 1, so it forms the
  // chain. Label 2 has volume 0 and is removed. Label 3 has radius 3, and the object at (53, 50,
  // 5) is exactly 3 away, so these two stay apart.
  ASSERT_TRUE(writeFile(
      info("t000"),
      infoBytes(
          {background(), {1, 5, 10, 10, 10, 8}, {0, 0, 30, 30, 3, 0}, {0, 0, 50, 50, 5, 27}})));
  ASSERT_TRUE(writeFile(info("t001"),
                        infoBytes({background(), {0, 0, 11, 11, 11, 8}, {0, 0, 53, 50, 5, 1}})));
  ASSERT_TRUE(writeFile(info("t002"), infoBytes({background(), {1, 3, 12, 11, 11, 8}})));
  // Four time steps read three: this one must stay unread.
  ASSERT_TRUE(writeFile(info("t003"), infoBytes({background(), {0, 0, 12, 11, 11, 8}})));

  ASSERT_TRUE(run(4));
  // The first file is read alone; each later one is appended and then matched with the step before
  // it, so the second matching starts at place 2 and finds its partners from place 4 on. In the
  // log t0 and t1 mean the earlier and the later step of a pair. The chain's interfacing flags are
  // 1, 0, 1, which count as two time steps but one event: the gap does not begin a second one.
  EXPECT_EQ(
      out.str(),
      "SubDirNameLength = 5\n"
      "Processing Subdirectories with prefix: /t000\n"
      "Cutoff=1\n"
      "SubDirPrefix = /t\n"
      "NumberOfTimesteps=4\n"
      "NumberOfSlices=12\n"
      "Processing data in " +
          b() +
          "\n"
          "Opened info file : " +
          b() +
          "/t000/labelinfo_green.dat\n"
          "Number of labels in t0 : 4\n"
          "i = 1 ifacearea = 5\n"
          "label=1 t=0 radius=2\n"
          "label=3 t=0 radius=3\n"
          "Opened info file : " +
          b() +
          "/t001/labelinfo_green.dat\n"
          "Number of labels in t0 : 3\n"
          "label=1 t=1 radius=2\n"
          "label=2 t=1 radius=1\n"
          "List starts at : 0\n"
          "List ends at : 2\n"
          "4D connected component found: label(t0)=1 connected with label(t1)=1 at dist = 1.73205\n"
          "object with label(t0)=3 does not have a (t1)-connected component.\n"
          "Opened info file : " +
          b() +
          "/t002/labelinfo_green.dat\n"
          "Number of labels in t0 : 2\n"
          "i = 1 ifacearea = 3\n"
          "label=1 t=2 radius=2\n"
          "List starts at : 2\n"
          "List ends at : 4\n"
          "4D connected component found: label(t0)=1 connected with label(t1)=1 at dist = 1\n"
          "object with label(t0)=2 does not have a (t1)-connected component.\n"
          "Starting analysis ... number of objects to check: 5\n"
          "i = 0 t=0 (1, area=5)[1] ->  2 (0)[1] | 4 (1, area=3)[1] |\n"
          "Summed Displacement =2.73205\n"
          "Summed Track Length =2\n"
          "TotalNumberOfInteractionTimesteps=2\n"
          "NumberOfInteractionEvents=1\n"
          "Cell Tracking done ...\n"
          "Average Interaction Time of an interaction event (in time steps): 2\n"
          "Average cell speed (voxels/timesteps) = 1.36603\n");

  ASSERT_EQ(objects.size(), 5);
  for (int i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->index, i);
  // Ids follow the list order of the starts: object 0 opens track 1 and hands it to 2 and 4, while
  // the single objects 1 and 3 take 2 and 3.
  const int expectedTrack[] = {1, 2, 1, 3, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(objects[i]->trackId, expectedTrack[i]) << i;
  EXPECT_EQ(objects[0]->successor, objects[2]);
  EXPECT_EQ(objects[2]->successor, objects[4]);
  EXPECT_EQ(objects[4]->predecessor, objects[2]);
  EXPECT_EQ(objects[4]->timeStep, 2);
}

TEST_F(RunTest, OneTimeStepReadsNothing) {
  ASSERT_TRUE(writeFile(info("t000"), infoBytes({background(), {0, 0, 1, 1, 1, 8}})));
  // The last requested step is not read, so a request for one leaves t000 unopened although it
  // exists. The run still succeeds and writes its summary.
  ASSERT_TRUE(run(1));
  EXPECT_TRUE(objects.isEmpty());
  EXPECT_EQ(out.str().find("Opened info file"), std::string::npos);
  EXPECT_NE(out.str().find("Starting analysis ... number of objects to check: 0\n"),
            std::string::npos);
  EXPECT_NE(out.str().find("Summed Track Length =0\n"), std::string::npos);
}

TEST_F(RunTest, UnreadableStepsHaveNoObjects) {
  // Step 1 is missing, step 2 truncated, step 3 claims more labels than it
  // holds, step 4 is fine, step 5 holds a record its count leaves out:
  // nothing links across the gaps.
  ASSERT_TRUE(writeFile(info("t000"), infoBytes({background(), {0, 0, 1, 1, 1, 8}})));
  ASSERT_TRUE(QDir().mkpath(step("t001")));
  QByteArray truncated = infoBytes({background(), {0, 0, 1, 1, 1, 8}});
  truncated.chop(3);
  ASSERT_TRUE(writeFile(info("t002"), truncated));
  ASSERT_TRUE(writeFile(info("t003"), infoBytes(5, {background(), {0, 0, 1, 1, 1, 8}})));
  ASSERT_TRUE(writeFile(info("t004"), infoBytes({background(), {0, 0, 1, 1, 1, 8}})));
  // One record is named and two are present, which leaves 21 bytes over.
  ASSERT_TRUE(writeFile(info("t005"), infoBytes(1, {background(), {0, 0, 1, 1, 1, 8}})));

  // Seven requested steps read t000 to t005, so the last bad file is included.
  ASSERT_TRUE(run(7));
  const std::string s = out.str();
  // An empty step is still matched: the list ends at place 1 with nothing behind it, and the
  // object of step 0 is reported as unconnected.
  EXPECT_NE(s.find("Could not open info file : " + b() +
                   "/t001/labelinfo_green.dat (time step 1 has no objects)\n"
                   "List starts at : 0\n"
                   "List ends at : 1\n"
                   "object with label(t0)=1 does not have a (t1)-connected component.\n"),
            std::string::npos)
      << s;
  // A missing file gets no opened line, whereas the files with a wrong count are opened first and
  // refused afterwards.
  EXPECT_EQ(s.find("Opened info file : " + b() + "/t001"), std::string::npos);
  EXPECT_NE(s.find("Opened info file : " + b() +
                   "/t002/labelinfo_green.dat\n"
                   "Label count 2 does not fit the info file, which holds 1 records (time step 2 "
                   "has no objects)\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("Opened info file : " + b() +
                   "/t003/labelinfo_green.dat\n"
                   "Label count 5 does not fit the info file, which holds 2 records (time step 3 "
                   "has no objects)\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("Opened info file : " + b() +
                   "/t005/labelinfo_green.dat\n"
                   "The info file holds 21 bytes after its 1 records (time step 5 has no "
                   "objects)\n"),
            std::string::npos)
      << s;
  ASSERT_EQ(objects.size(), 2);
  // Time steps are counted by directory, not by readable file, so the second object keeps step 4
  // although its index is 1.
  EXPECT_EQ(objects[1]->timeStep, 4);
  EXPECT_EQ(objects[1]->index, 1);
  EXPECT_EQ(objects[0]->successor, nullptr);
  EXPECT_EQ(objects[1]->predecessor, nullptr);
}

TEST_F(RunTest, InitialDirectoryOutsideTheBaseKeepsThePreviousRun) {
  ASSERT_TRUE(writeFile(info("t000"), infoBytes({background(), {0, 0, 1, 1, 1, 8}})));
  ASSERT_TRUE(writeFile(info("t001"), infoBytes({background(), {0, 0, 1, 1, 1, 8}})));
  ASSERT_TRUE(run(3));
  ASSERT_EQ(objects.size(), 2);
  TimeCourseObject* first = objects[0];
  out.str("");

  // A second temporary directory lies beside the base, not in it, so the step naming fails and the
  // run returns false before it touches the list.
  QTemporaryDir elsewhere;
  EXPECT_FALSE(tc::trackTimeCourse({base(), elsewhere.path(), 3, 12}, objects, out));
  EXPECT_EQ(out.str(), "Initial timestep directory " + elsewhere.path().toStdString() +
                           " does not lie inside the time course data base directory " + b() +
                           ": nothing tracked\n");
  ASSERT_EQ(objects.size(), 2);
  // Comparing the pointers shows that the old objects themselves survive, not equal ones made
  // again.
  EXPECT_EQ(objects[0], first);
}

TEST_F(RunTest, SecondRunReplacesTheFirst) {
  ASSERT_TRUE(
      writeFile(info("a000"), infoBytes({background(), {0, 0, 1, 1, 1, 8}, {0, 0, 40, 1, 1, 8}})));
  ASSERT_TRUE(writeFile(info("a001"), infoBytes({background(), {0, 0, 1, 1, 2, 8}})));
  ASSERT_TRUE(writeFile(info("b000"), infoBytes({background(), {0, 0, 7, 7, 7, 27}})));
  ASSERT_TRUE(writeFile(info("b001"), infoBytes({background(), {0, 0, 7, 7, 8, 27}})));
  // This run leaves three objects, one more than the next, so a leftover would show in the size.
  ASSERT_TRUE(run(3, 12, "a000"));
  ASSERT_EQ(objects.size(), 3);
  out.str("");
  ASSERT_TRUE(run(3, 12, "b000"));
  ASSERT_EQ(objects.size(), 2);
  EXPECT_EQ(objects[0]->centerX, 7);
  // Numbering starts again at 0 with each run; an index carried over from the first would begin at
  // 3.
  EXPECT_EQ(objects[0]->index, 0);
  EXPECT_EQ(objects[1]->index, 1);
  EXPECT_EQ(objects[0]->successor, objects[1]);
  EXPECT_NE(out.str().find("Starting analysis ... number of objects to check: 2\n"),
            std::string::npos);
  EXPECT_NE(out.str().find("i = 0 t=0 (0, area=0)[1] ->  1 (0)[1] |\n"), std::string::npos);
  EXPECT_NE(out.str().find("Summed Track Length =1\n"), std::string::npos);
}

}  // namespace
