// A SurfaceTesselation whose progress lines go to a string, for the
// segmentation tests.
#pragma once

#include <QString>
#include <memory>
#include <sstream>

#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "support/qt_app.h"

struct CapturedTesselation {
  std::ostringstream out;
  std::unique_ptr<quorvel::ScopedLogCapture> capture;
  std::unique_ptr<SurfaceTesselation> st;

  // A new object in place of the old; the constructor's line is dropped.
  void make(const QString& dir, int slices, int green, int blue, double pg, double pb,
            int minSize) {
    ensureQtApp();
    st.reset();
    capture.reset();  // a new capture over a live one would restore the wrong stream
    capture = std::make_unique<quorvel::ScopedLogCapture>(out);
    st = std::make_unique<SurfaceTesselation>(dir, slices, "s", green, blue, pg, pb, minSize);
    out.str("");
  }
};
