/*
 * Checks the geometry and the animation data behind the demonstration widgets as plain values,
 * without a window. The sphere tests build interleaved vertices and triangle indices for several
 * sizes and check positions, colours and the closed surface, then run the same build through the
 * static arrays of GLVAGraphics, where a new build replaces the last. The circle tests take
 * elapsed milliseconds to rotations and rectangles, and the painter test draws one frame into an
 * image, which needs the Qt application first.
 */
#include "view/demo/demonstration_views.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <map>
#include <utility>

#include "support/qt_app.h"

namespace {

using quorvel::buildSphereArrays;
using quorvel::SphereArrays;

TEST(SphereArrays, RingsAndPolesWithTheirColours) {
  const SphereArrays s = buildSphereArrays(16, 16);
  ASSERT_EQ(s.vertexCount(), 16 * 14 + 2);
  ASSERT_EQ(s.vertices.size(), 226u * 6);
  // Each vertex takes six floats, x y z then r g b, so vertex k starts at 6 * k.
  auto vertex = [&s](int k) { return &s.vertices[6 * k]; };
  // Ring 1, slice 0: y = 1 - 2/15, on the z side, coloured (1/16, 0.7, 0).
  const double y1 = 1.0 - 2.0 / 15;
  const float* v = vertex(0);
  EXPECT_FLOAT_EQ(v[0], 0.0f);
  EXPECT_FLOAT_EQ(v[1], static_cast<float>(y1));
  EXPECT_FLOAT_EQ(v[2], static_cast<float>(std::sin(std::acos(y1))));
  EXPECT_FLOAT_EQ(v[3], 1.0f / 16);
  EXPECT_FLOAT_EQ(v[4], 0.7f);
  EXPECT_FLOAT_EQ(v[5], 0.0f);
  // Ring 14, slice 8 sits at position 16 * 13 + 8; the angle is taken with
  // pi = 3.1415265359, so x is small but not zero.
  const double y14 = 1.0 - 28.0 / 15;
  const double r14 = std::sin(std::acos(y14));
  v = vertex(16 * 13 + 8);
  EXPECT_FLOAT_EQ(v[1], static_cast<float>(y14));
  EXPECT_FLOAT_EQ(v[0], static_cast<float>(r14 * std::sin(3.1415265359)));
  EXPECT_GT(v[0], 1e-5f);
  EXPECT_FLOAT_EQ(v[3], 14.0f / 16);
  EXPECT_FLOAT_EQ(v[5], 0.5f);
  // The poles, top then bottom, both (1, 0.7, 1).
  const float poles[2][6] = {{0, 1, 0, 1, 0.7f, 1}, {0, -1, 0, 1, 0.7f, 1}};
  // The 14 rings of 16 fill positions 0 to 223, so the poles are 224 and 225.
  for (int p = 0; p < 2; ++p)
    for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(vertex(224 + p)[c], poles[p][c]) << p << c;
}

// Every edge of a closed triangulated sphere belongs to exactly two
// triangles; a quad that does not close its ring or a missing fan breaks it.
TEST(SphereArrays, TrianglesCloseTheSurface) {
  for (auto size : {std::make_pair(16, 16), std::make_pair(3, 5), std::make_pair(7, 4)}) {
    const SphereArrays s = buildSphereArrays(size.first, size.second);
    const int stacks = size.first, slices = size.second;
    // stacks - 2 rings leave stacks - 3 bands of two triangles per slice, and each pole adds a fan
    // of one per slice. For 3 x 5 there is one ring and no band: 10 triangles.
    const size_t triangles = 2u * slices * (stacks - 3) + 2u * slices;
    ASSERT_EQ(s.indices.size(), 3 * triangles) << stacks << "x" << slices;
    std::map<std::pair<unsigned, unsigned>, int> edges;
    for (size_t t = 0; t < s.indices.size(); t += 3) {
      for (int k = 0; k < 3; ++k) {
        const unsigned a = s.indices[t + k], b = s.indices[t + (k + 1) % 3];
        ASSERT_LT(a, static_cast<unsigned>(s.vertexCount()));
        ASSERT_NE(a, b);
        // The smaller index goes first, so both directions of an edge count as one key.
        ++edges[{std::min(a, b), std::max(a, b)}];
      }
    }
    for (const auto& e : edges) EXPECT_EQ(e.second, 2) << e.first.first << "-" << e.first.second;
    // Euler: V - E + F = 2.
    EXPECT_EQ(s.vertexCount() - static_cast<int>(edges.size()) + static_cast<int>(triangles), 2);
  }
}

TEST(SphereArrays, TooFewStacksOrSlicesGiveNothing) {
  for (auto size : {std::make_pair(2, 16), std::make_pair(16, 2), std::make_pair(0, 0),
                    std::make_pair(-4, 16)}) {
    const SphereArrays s = buildSphereArrays(size.first, size.second);
    EXPECT_TRUE(s.vertices.empty());
    EXPECT_TRUE(s.indices.empty());
  }
}

TEST(SphereArrays, SharedArraysReplacedOnEveryBuild) {
  GLVAGraphics::buildSphereVA(16, 16);
  EXPECT_EQ(GLVAGraphics::vertexCount, 226);
  EXPECT_EQ(GLVAGraphics::indexCount, 448 * 3);
  GLVAGraphics::buildSphereVA(4, 3);
  // Two rings of 3 and two poles make 8 vertices, 48 floats; one band of 6 triangles and two fans
  // of 3 make 12.
  EXPECT_EQ(GLVAGraphics::vertexCount, 8);
  EXPECT_EQ(GLVAGraphics::vertexArray.size(), 48u);
  EXPECT_EQ(GLVAGraphics::indexCount, 12 * 3);
  EXPECT_FALSE(GLVAGraphics::drawPoints);
  EXPECT_EQ(GLVAGraphics::rotationY, 0.0f);
}

TEST(AnimationCircles, AtTimeZeroTheCirclesStartUnrotated) {
  const std::vector<quorvel::AnimationCircle> c = quorvel::animationCircles(0);
  ASSERT_EQ(c.size(), 30u);
  EXPECT_DOUBLE_EQ(c[0].rotation, 30.0);
  EXPECT_EQ(c[0].rect, QRectF(0, -1, 2, 2));
  // Circle i at time zero has f = i / 30; for the last, the radius is 20.33 and x is 116, and the
  // rotation is 30 * 30.
  const double f = 29.0 / 30, radius = 1 + 20 * f;
  EXPECT_DOUBLE_EQ(c[29].rotation, 900.0);
  EXPECT_DOUBLE_EQ(c[29].rect.x(), 120 * f);
  EXPECT_DOUBLE_EQ(c[29].rect.y(), -radius);
  EXPECT_DOUBLE_EQ(c[29].rect.width(), 2 * radius);
}

TEST(AnimationCircles, ElapsedTurnsAndGrowsTheFigure) {
  const std::vector<quorvel::AnimationCircle> c = quorvel::animationCircles(500);
  EXPECT_DOUBLE_EQ(c[0].rotation, 15.0 + 30.0);
  // Half a second moves circle 0 on by half a place: f = 0.5 / 30, so x is 2 and the radius 1.33,
  // with 15 degrees of extra rotation.
  const double f = 0.5 / 30, radius = 1 + 20 * f;
  EXPECT_DOUBLE_EQ(c[0].rect.x(), 120 * f);
  EXPECT_DOUBLE_EQ(c[0].rect.height(), 2 * radius);
}

TEST(AnimationPainter, FrameOnAnImage) {
  ensureQtApp();
  AnimationPainter a;
  EXPECT_EQ(a.background.color(), QColor(64, 32, 64));
  EXPECT_EQ(a.textFont.pixelSize(), 50);
  const QGradient* g = a.circleBrush.gradient();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->type(), QGradient::LinearGradient);
  const auto* lg = static_cast<const QLinearGradient*>(g);
  EXPECT_EQ(lg->start(), QPointF(50, -20));
  EXPECT_EQ(lg->finalStop(), QPointF(80, 20));
  ASSERT_EQ(g->stops().size(), 2);
  EXPECT_EQ(g->stops()[0].second, QColor(Qt::white));
  EXPECT_EQ(g->stops()[1].second, QColor(166, 206, 57));

  QImage image(200, 200, QImage::Format_RGB32);
  // Blue is not the background colour, so a corner left unpainted would fail the check below.
  image.fill(Qt::blue);
  QPainter p(&image);
  QPaintEvent event(QRect(0, 0, 200, 200));
  a.paintFrame(&p, &event, 0);
  p.end();
  // Background in a corner that no circle reaches; white text at the centre.
  EXPECT_EQ(QColor(image.pixel(2, 197)), QColor(64, 32, 64));
  // Each exact match adds 1, so this counts pure white pixels in a 50 x 40 window around the
  // centre.
  int white = 0;
  for (int y = 80; y < 120; ++y)
    for (int x = 75; x < 125; ++x) white += image.pixel(x, y) == qRgb(255, 255, 255);
  EXPECT_GT(white, 20);
}

}  // namespace
