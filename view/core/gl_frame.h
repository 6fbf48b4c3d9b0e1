// GL calls the three-dimensional view and the data-graph canvas share: a
// display list compiled through the immediate sink, and the projection set
// on a resize. Both act on the GL context that is current.
#pragma once

#include <functional>

namespace quorvel {

class GlSink;

// Compiles draw() into a new display list and returns its id.
unsigned compileDisplayList(const std::function<void(GlSink&)>& draw);

// The viewport of w x h pixels and a perspective frustum with aspect w / h,
// near plane 4 and far plane 15; a collapsed height counts as 1, so the
// aspect stays finite. Leaves the model-view matrix current.
void setViewFrustum(int w, int h);

}  // namespace quorvel
