// Draws the four tool-bar icons of the "DisplayGrid" tool bar into the
// current directory. Not part of the build; the PNGs it writes are committed
// beside it. Build by hand, e.g.:
//   g++ -std=c++17 -fPIC draw_icons.cpp $(pkg-config --cflags --libs Qt5Gui) -o draw_icons
//   QT_QPA_PLATFORM=offscreen ./draw_icons
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>

namespace {

// A sphere drawn as its outline, latitude rings and meridians.
void wireSphere(QPainter& p, QPointF c, double r, QColor colour, double width) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(colour, width));
  p.drawEllipse(c, r, r);
  // i = 0 and 6 would be the poles, where a ring shrinks to a point. i = 1 gives -60 degrees: a
  // ring 0.87 r above the centre (y grows downwards), half as wide as the sphere.
  for (int i = 1; i < 6; ++i) {
    const double lat = M_PI * (i / 6.0 - 0.5);
    const double y = c.y() + r * std::sin(lat);
    const double rx = r * std::cos(lat);
    p.drawEllipse(QPointF(c.x(), y), rx, rx * 0.25);
  }
  for (int i = 1; i < 6; ++i) {
    const double rx = r * std::cos(M_PI * i / 6.0);
    // The cosine is negative for i = 4 and 5, hence fabs; these two repeat the ellipses of i = 2
    // and 1, and i = 3 is a vertical line.
    p.drawEllipse(c, std::fabs(rx), r);
  }
}

void shadedSphere(QPainter& p, QPointF c, double r, QColor colour) {
  // The gradient starts up and left of the centre, as if lit from there. The lower right rim lies
  // about 1.5 r from that point, past the 1.3 r radius, and keeps the darkest colour.
  QRadialGradient g(c - QPointF(r * 0.35, r * 0.35), r * 1.3);
  g.setColorAt(0.0, colour.lighter(170));
  g.setColorAt(0.6, colour);
  g.setColorAt(1.0, colour.darker(250));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(c, r, r);
}

QPolygonF hexagon(QPointF c, double r) {
  QPolygonF h;
  for (int k = 0; k < 6; ++k) {
    // Corners at 30, 90, 150 degrees and so on leave the flat sides facing 0, 60, 120, the
    // directions in which main places the neighbours.
    const double a = M_PI / 6.0 + k * M_PI / 3.0;
    h << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
  }
  return h;
}

QImage canvas(int w, int h, bool alpha) {
  QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels, so it must be filled before painting.
  img.fill(alpha ? Qt::transparent : Qt::black);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);

  QImage cell = canvas(200, 200, true);
  {
    // The painter has its own block so that it lets go of the image before save.
    QPainter p(&cell);
    p.setRenderHint(QPainter::Antialiasing);
    shadedSphere(p, {100, 100}, 42, QColor(220, 30, 30));
    wireSphere(p, {100, 100}, 92, QColor(40, 90, 255), 3);
  }
  cell.save("cellplusnucleus_icon.png");

  QImage wire = canvas(200, 194, true);
  {
    QPainter p(&wire);
    p.setRenderHint(QPainter::Antialiasing);
    wireSphere(p, {72, 97}, 34, QColor(255, 150, 20), 2.5);
    wireSphere(p, {130, 97}, 30, QColor(40, 90, 255), 2.5);
    wireSphere(p, {100, 97}, 94, QColor(30, 200, 60), 3);
  }
  wire.save("surfacewire_icon.png");

  QImage surface = canvas(202, 200, false);
  {
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 8, 0, 192);
    g.setColorAt(0.0, QColor(235, 30, 20));
    g.setColorAt(0.5, QColor(150, 40, 150));
    g.setColorAt(1.0, QColor(20, 40, 235));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(101, 100), 92, 92);
    QRadialGradient shine(QPointF(70, 62), 95);
    shine.setColorAt(0.0, QColor(255, 255, 255, 150));
    shine.setColorAt(1.0, QColor(0, 0, 0, 110));
    p.setBrush(shine);
    p.drawEllipse(QPointF(101, 100), 92, 92);
  }
  surface.save("surface_icon.png");

  QImage neighbor = canvas(200, 200, false);
  {
    QPainter p(&neighbor);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(100, 100);
    // d is twice the distance from centre to side, about 52 for r = 30, so each neighbour shares a
    // side with the middle hexagon.
    const double r = 30, d = r * std::sqrt(3.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 230, 230), 3));
    p.drawPolygon(hexagon(c, r));
    for (int k = 0; k < 6; ++k) {
      const double a = k * M_PI / 3.0;
      const QPointF n(c.x() + d * std::cos(a), c.y() + d * std::sin(a));
      p.setPen(QPen(QColor(0, 230, 230), 3));
      p.drawPolygon(hexagon(n, r));
      p.setPen(QPen(QColor(255, 230, 0), 3));
      p.drawLine(c, n);
    }
    // The dot comes last to cover the point where the six lines meet.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 0));
    p.drawEllipse(c, 6, 6);
  }
  neighbor.save("neighbor_icon.png");
  return 0;
}
