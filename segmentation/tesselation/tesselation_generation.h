// The cube test geometry of the surface tesselation (a shell of brick cells,
// its node graph and randomly placed initial vertices) and the marking of
// triangles that lie on the top or bottom face of the stack.
#pragma once

#include <vector>

#include "platform/volume.h"
#include "segmentation/tesselation/tesselation_records.h"

// Edge length of the brick grids.
constexpr int kBrickSize = 100;
// Node spacing of the brick geometry in normalised coordinates.
constexpr double kBrickNodeSpacing = 2.0 / 50;
// Initial vertices of a generation, and the room reserved for refinement.
constexpr int kInitialVertexCount = 500;
constexpr int kInitialVertexCapacity = 1500;

// Allocates `brickGrid` (kBrickSize cubed) and marks with 1 the cells on the
// six faces of the cube 5..95, leaving out its corner (95, 95, 95). Returns
// the number of marked cells (48601).
int buildBrickGrid(quorvel::Volume<unsigned char>& brickGrid);

// Makes one node per marked cell with index 1..98 on every axis, visiting i
// outermost and k innermost, and links each node to the nodes of its marked
// face neighbours in the order +x, -x, +y, -y, +z, -z. `nodes` is sized to
// the node count; `brickNodeGrid` gets each marked cell's node.
void buildBrickNodeGraph(const quorvel::Volume<unsigned char>& brickGrid,
                         std::vector<SurfaceNode>& nodes,
                         quorvel::Volume<SurfaceNode*>& brickNodeGrid);

// Fills `vertices` with `capacity` records, the first `count` of them placed
// on nodes drawn with the 15-bit generator. Returns the number placed: `count`,
// or 0 when there are no nodes.
int initVoronoiVertices(const std::vector<SurfaceNode>& nodes, int count, int capacity,
                        std::vector<TesselationVertex>& vertices);

// Sets the interior flag of the first `count` triangles: false when all three
// corners lie strictly above zMax - 0.01 or all strictly below zMin + 0.01.
void hideBoundaryTriangles(std::vector<TesselationTriangle>& triangles, int count, double zMin,
                           double zMax);
