#include "tools/stackgen/stackgen.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>

#include "platform/random15.h"

namespace quorvel {
namespace stackgen {
namespace {

double uniform(double lo, double hi) {
  return lo + (hi - lo) * (random15() / double(kRandom15Max));
}

// Hash noise so any slice can be rendered on its own, in any order.
int noiseAt(unsigned seed, int x, int y, int z, int amplitude) {
  if (amplitude <= 0) return 0;
  uint32_t h = seed * 2654435761u ^ uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^
               uint32_t(z) * 83492791u;
  h ^= h >> 13;
  h *= 1274126177u;
  h ^= h >> 16;
  return int(h % uint32_t(amplitude));
}

}  // namespace

namespace {
// A cell of a channel somewhere in the stack, most of it in the inner slices.
Blob freeBlob(const StackLayout& layout, int channel, int minR, int maxR) {
  Blob b;
  b.channel = channel;
  b.r = uniform(minR, maxR);
  b.rz = std::max(1.0, b.r * layout.zRadiusFactor);
  b.x = uniform(0, layout.width);
  b.y = uniform(0, layout.height);
  b.z = layout.slices > 2 ? uniform(1, layout.slices - 1) : layout.slices / 2.0;
  return b;
}
}  // namespace

std::vector<Blob> makeBlobs(const StackLayout& layout) {
  seedRandom15(layout.seed);
  std::vector<Blob> blobs;
  const int minR = std::max(1, layout.minRadius);
  const int maxR = std::max(minR, layout.maxRadius);
  for (int i = 0; i < layout.blobCount; ++i) {
    const Blob g = freeBlob(layout, 1, minR, maxR);
    blobs.push_back(g);
    const int kind = random15() % 4;
    if (kind <= 1) {
      // A blue partner pressed against the green cell: centres a little
      // closer than the sum of the radii, so the two overlap slightly.
      Blob b = g;
      b.channel = 2;
      b.r = uniform(minR, maxR);
      b.rz = std::max(1.0, b.r * layout.zRadiusFactor);
      const double angle = uniform(0, 6.283185307179586);
      const double d = 0.85 * (g.r + b.r);
      b.x = g.x + d * std::cos(angle);
      b.y = g.y + d * std::sin(angle);
      blobs.push_back(b);
    } else if (kind == 2) {
      blobs.push_back(freeBlob(layout, 2, minR, maxR));
    }
  }
  // Cell brightness from the cell's index, not the generator, so the cells
  // keep their places and sizes whatever the brightness rule.
  for (size_t i = 0; i < blobs.size(); ++i)
    blobs[i].brightness = 0.6 + 0.4 * double((uint32_t(i + 1) * 2654435761u) >> 22) / 1023.0;
  return blobs;
}

QImage renderSlice(const StackLayout& layout, const std::vector<Blob>& blobs, int z) {
  const int w = std::max(1, layout.width), h = std::max(1, layout.height);
  std::vector<int> green(size_t(w) * h, 0), blue(size_t(w) * h, 0);
  for (const Blob& b : blobs) {
    const double dz = (z - b.z) / b.rz;
    if (std::fabs(dz) >= 1.0) continue;
    const int x0 = std::max(0, int(std::floor(b.x - b.r))),
              x1 = std::min(w - 1, int(std::ceil(b.x + b.r)));
    const int y0 = std::max(0, int(std::floor(b.y - b.r))),
              y1 = std::min(h - 1, int(std::ceil(b.y + b.r)));
    std::vector<int>& ch = b.channel == 1 ? green : blue;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double dx = (x - b.x) / b.r, dy = (y - b.y) / b.r;
        const double d2 = dx * dx + dy * dy + dz * dz;
        if (d2 >= 1.0) continue;
        // Brightest at the centre, fading towards the rim: the cells'
        // intensities spread over many levels, as in a stained tissue, rather
        // than piling up in one histogram peak.
        const int v = int(layout.peak * b.brightness * (1.0 - 0.7 * d2));
        int& c = ch[size_t(y) * w + x];
        c = std::max(c, v);
      }
    }
  }
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      const int g = std::min(255, green[i] + noiseAt(layout.seed, x, y, 2 * z, layout.noise));
      const int bl = std::min(255, blue[i] + noiseAt(layout.seed, x, y, 2 * z + 1, layout.noise));
      row[x] = qRgb(0, g, bl);
    }
  }
  return img;
}

QString sliceFileName(const QString& stem, int z) {
  return stem + QString::number(100 + z) + ".png";
}

bool writeStack(const QString& dir, const QString& stem, const StackLayout& layout) {
  if (!QDir().mkpath(dir)) {
    std::cerr << "stackgen: cannot create directory " << dir.toLocal8Bit().constData() << std::endl;
    return false;
  }
  const std::vector<Blob> blobs = makeBlobs(layout);
  for (int z = 0; z < layout.slices; ++z) {
    const QString path = QDir(dir).filePath(sliceFileName(stem, z));
    if (!renderSlice(layout, blobs, z).save(path, "PNG")) {
      std::cerr << "stackgen: cannot write " << path.toLocal8Bit().constData() << std::endl;
      return false;
    }
  }
  return true;
}

}  // namespace stackgen
}  // namespace quorvel
