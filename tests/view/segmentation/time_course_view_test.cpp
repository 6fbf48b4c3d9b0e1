/*
 * Checks the line segments, widths, colours and log text that drawTimeCourse produces for a small
 * set of linked objects. The fixture builds the objects, draw() runs one call into a fresh
 * recording sink, and the helpers build the expected segments in drawing order, corner lines
 * first. Line width carries over from one drawn item to the next, so several expected widths
 * depend on what was drawn just before.
 */
#include "view/segmentation/time_course_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "segmentation/time_course_object.h"
#include "view/core/gl_sink.h"

namespace {

using quorvel::RecordedColor;
using quorvel::RecordedSegment;
using quorvel::RecordingGlSink;

// Two chains (0 -> 2 -> 4 through the interfacing object 2, and 3 -> 5) and
// two unlinked objects (1 and 6), on a stack of xrange 100, so an object at
// (cx, cy, cz) is drawn at (cx/100 - 0.5, cy/100 - 0.5, cz/20 - 0.1).
class TimeCourseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    add(0, 10, 20, 5);
    add(1, 50, 50, 10);
    add(2, 20, 20, 5, true, 7);
    add(3, 60, 40, 0);
    add(4, 30, 20, 5);
    add(5, 70, 40, 0);
    add(6, 80, 80, 20);
    link(0, 2);
    link(2, 4);
    link(3, 5);
  }
  void add(int index, int cx, int cy, int cz, bool interfacing = false, int area = 0) {
    auto o = std::make_unique<TimeCourseObject>();
    o->index = index;
    o->centerX = cx;
    o->centerY = cy;
    o->centerZ = cz;
    o->interfacing = interfacing;
    o->interfaceArea = area;
    // The list holds plain pointers, so the object must stay in owned while it is drawn, and get()
    // has to come before the move empties o.
    list.append(o.get());
    owned.push_back(std::move(o));
  }
  void link(int from, int to) {
    list[from]->successor = list[to];
    list[to]->predecessor = list[from];
  }
  std::vector<RecordedSegment> draw(int z, std::string* text = nullptr) {
    // A fresh sink and log for each call, so a test may draw twice and see only the latest result.
    sink = RecordingGlSink();
    std::ostringstream log;
    quorvel::drawTimeCourse(list, 100, z, sink, log);
    EXPECT_EQ(sink.misuseCount(), 0);
    if (text) *text = log.str();
    return sink.segments();
  }

  std::vector<std::unique_ptr<TimeCourseObject>> owned;
  QList<TimeCourseObject*> list;
  RecordingGlSink sink;
};

struct Want {
  double x0, y0, z0, x1, y1, z1;
  double width;
  RecordedColor color;
};

const RecordedColor kRed{1, 0, 0, 1}, kDarkRed{0.5, 0, 0, 1}, kGreen{0, 0.8, 0, 1},
    kBrightGreen{0, 0.9, 0, 1}, kBlue{0.6, 0.6, 1, 1}, kWhite{1, 1, 1, 1};

void expectSegments(const std::vector<RecordedSegment>& got, const std::vector<Want>& want) {
  // A fatal failure returns from this helper only, which is enough to keep got[i] within range
  // when the counts differ.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const RecordedSegment& s = got[i];
    const Want& w = want[i];
    EXPECT_NEAR(s.a.x, w.x0, 1e-12);
    EXPECT_NEAR(s.a.y, w.y0, 1e-12);
    EXPECT_NEAR(s.a.z, w.z0, 1e-12);
    EXPECT_NEAR(s.b.x, w.x1, 1e-12);
    EXPECT_NEAR(s.b.y, w.y1, 1e-12);
    EXPECT_NEAR(s.b.z, w.z1, 1e-12);
    EXPECT_EQ(s.lineWidth, w.width);
    EXPECT_EQ(s.a.color, w.color);
    EXPECT_EQ(s.b.color, w.color);
  }
}

std::vector<Want> corners() {
  return {{-0.5, 0.5, -0.1, 0.5, 0.5, -0.1, 1, kRed},
          {-0.5, 0.5, -0.1, -0.5, 0.5, 0.2, 1, kRed},
          {-0.5, 0.5, -0.1, -0.5, -0.5, -0.1, 1, kRed}};
}

std::vector<Want> crossAt(double x, double y, double z, double width) {
  const double h = 0.002;
  return {{x - h, y, z, x + h, y, z, width, kDarkRed},
          {x, y - h, z, x, y + h, z, width, kDarkRed},
          {x, y, z - h, x, y, z + h, width, kDarkRed}};
}

std::vector<Want> concat(std::vector<std::vector<Want>> parts) {
  std::vector<Want> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The step into interfacing object 2 is white and the step out of it bright green, both 4 wide;
// the area 7 is object 2's.
TEST_F(TimeCourseFixture, SelectedChainIsWideAndBrightAndWritesItsAreas) {
  std::string text;
  const auto segs = draw(0, &text);
  EXPECT_EQ(text, "\nzint = 0\nInterfaceArea : 7 \n");
  expectSegments(segs, concat({corners(),
                               {{-0.4, -0.3, 0.15, -0.3, -0.3, 0.15, 4, kWhite},
                                {-0.3, -0.3, 0.15, -0.2, -0.3, 0.15, 4, kBrightGreen}},
                               crossAt(0, 0, 0.4, 4),  // the width of the chain before
                               {{0.1, -0.1, -0.1, 0.2, -0.1, -0.1, 1, kGreen}},
                               crossAt(0.3, 0.3, 0.9, 1)}));
}

// With its chain unselected, the step into object 2 is blue at width 2 and the next one green at
// width 1. The selected cross sets width 3, and the chain 3 to 5 puts it back to 1 before object
// 6.
TEST_F(TimeCourseFixture, SelectedUnlinkedObjectIsACrossOfWidthThree) {
  std::string text;
  const auto segs = draw(1, &text);
  EXPECT_EQ(text, "\nzint = 1\n");
  expectSegments(segs, concat({corners(),
                               {{-0.4, -0.3, 0.15, -0.3, -0.3, 0.15, 2, kBlue},
                                {-0.3, -0.3, 0.15, -0.2, -0.3, 0.15, 1, kGreen}},
                               crossAt(0, 0, 0.4, 3),
                               {{0.1, -0.1, -0.1, 0.2, -0.1, -0.1, 1, kGreen}},
                               crossAt(0.3, 0.3, 0.9, 1)}));
}

TEST_F(TimeCourseFixture, SelectedObjectWithPredecessorOnlyWritesAndWidens) {
  std::string text;
  const auto segs = draw(4, &text);
  EXPECT_EQ(text, "\nzint = 4\n");
  // 3 corner lines, 2 steps of the first chain, 3 lines for object 1, 1 step from 3 to 5 and 3
  // lines for object 6 make 12, so object 6 starts at index 9.
  ASSERT_EQ(segs.size(), 12u);
  EXPECT_EQ(segs[9].lineWidth, 3.0);  // object 6's cross keeps the width set for object 4
}

TEST_F(TimeCourseFixture, SelectedChainStartThatIsNotInterfacingWritesOnlyLaterAreas) {
  list[0]->interfacing = true;
  list[0]->interfaceArea = 3;
  std::string text;
  draw(0, &text);
  // Areas come in chain order and include the start's own once it is interfacing: 3 from object 0,
  // then 7 from object 2.
  EXPECT_EQ(text, "\nzint = 0\nInterfaceArea : 3 7 \n");
  draw(3, &text);
  EXPECT_EQ(text, "\nzint = 3\nInterfaceArea : \n");
}

TEST_F(TimeCourseFixture, EmptyListOrZBeyondGivesCornersOnlyAndNoText) {
  std::string text;
  draw(99, &text);
  EXPECT_EQ(text, "");
  RecordingGlSink empty;
  std::ostringstream log;
  quorvel::drawTimeCourse({}, 100, 0, empty, log);
  EXPECT_EQ(empty.segments().size(), 3u);
  EXPECT_EQ(log.str(), "");
  RecordingGlSink noStack;
  quorvel::drawTimeCourse(list, 0, 0, noStack, log);
  EXPECT_EQ(noStack.segments().size(), 3u);
}

// A second tracker run appends objects whose running numbers start again at 0:
// the chain is the one the links give, not the first run's objects 0 and 1.
TEST_F(TimeCourseFixture, SecondRunChainsFollowTheLinksNotTheNumbers) {
  add(0, 90, 10, 0);
  add(1, 90, 20, 0);
  // link() takes list positions, not index fields: the new objects sit at 7 and 8. Their one step
  // raises the 12 segments to 13.
  link(7, 8);
  const auto segs = draw(-1);
  ASSERT_EQ(segs.size(), 13u);
  const RecordedSegment& last = segs.back();
  EXPECT_NEAR(last.a.x, 0.4, 1e-12);
  EXPECT_NEAR(last.a.y, -0.4, 1e-12);
  EXPECT_NEAR(last.b.y, -0.3, 1e-12);
}

TEST_F(TimeCourseFixture, ACyclicLinkEndsAfterAtMostOneLapPerObject) {
  // link() would also give object 3 a predecessor; setting only the successor avoids that.
  list[5]->successor = list[3];  // 3 -> 5 -> 3 -> ...
  const auto segs = draw(-1);
  // 3 corner lines, 2 steps, 3 cross lines, up to 7 steps for the cycle (one per object in the
  // list) and 3 cross lines: at most 18.
  EXPECT_LE(segs.size(), 3u + 2 + 3 + 7 + 3);
}

}  // namespace
