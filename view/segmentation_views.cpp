/*
 * Sends a fixed test triangle and a crosshair to the sink vertex by vertex, each preceded by its
 * log lines.
 */
#include "view/segmentation_views.h"

#include "platform/log.h"

namespace quorvel {

Point3d tesselationCentreOf(const SurfaceTesselation*) { return Point3d(); }

void drawTestTriangle(GlSink& sink, std::ostream& log) {
  log << "draw tesselation ..." << endl;
  sink.begin(GlPrimitive::Triangles);
  sink.vertex(1.0, 0.0, 0.0);
  sink.vertex(0.0, 1.0, 0.0);
  sink.vertex(0.0, 0.0, 1.0);
  sink.end();
}

void drawSelectionTool(const Point3d& p, GlSink& sink, std::ostream& log) {
  log << "position selection tool." << endl;
  log << "Fadenkreuz position = " << p.x << ", " << p.y << ", " << p.z << endl;
  // Set ahead of begin because OpenGL does not accept a line width change inside a primitive.
  sink.lineWidth(1.0);
  sink.color(1.0, 1.0, 1.0);
  sink.begin(GlPrimitive::Lines);
  // Lines joins vertices in pairs, so each two calls form one arm; p.x = 0.2 gives -0.8 to 1.2.
  sink.vertex(p.x - 1.0, p.y, p.z);
  sink.vertex(p.x + 1.0, p.y, p.z);
  sink.vertex(p.x, p.y - 1.0, p.z);
  sink.vertex(p.x, p.y + 1.0, p.z);
  sink.vertex(p.x, p.y, p.z - 1.0);
  sink.vertex(p.x, p.y, p.z + 1.0);
  sink.end();
}

}  // namespace quorvel
