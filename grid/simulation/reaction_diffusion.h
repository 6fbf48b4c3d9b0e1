// grid/simulation: reaction-diffusion on the cells, the simulator's results, diffusion tests and
// the cell computation in parts. Uses platform/, grid/kernel, grid/files and the grid object.
//
// Finite-volume reaction-diffusion on the Voronoi cells of a grid, and the
// well-mixed reaction it is checked against. Both are free functions over a
// site array and the grid's history tables; the VoronoiGrid methods
// runFiniteVolume, finiteVolumeReactionDiffusion and solveReactionODE only
// gather their arguments.
//
// The cell computation: two transported fields A and B take fluxes across the
// cell faces (weight face area / site distance) from two fixed point-source
// fields P and Q and decay; two reacting fields U and V follow from them by
// local reaction terms. Every field advances by explicit Euler steps. U and V
// of every kept cell and step go to the history tables (0 for a cell outside
// the outermost surface), every step to the log.
#pragma once

#include <ostream>

#include "grid/kernel/grid_records.h"
#include "grid/kernel/heap_table.h"

namespace quorvel {

constexpr int kReactionSteps = kHistorySteps;  // steps of one run
constexpr double kReactionTimeStep = 1e-7;     // dt of the cell computation
constexpr double kDecayRate = 0.01;            // decay of A and B
constexpr double kReactionRateU = 0.7;
constexpr double kReactionRateV = 1.25;
// Face sizes and flux terms at or below this in magnitude add nothing.
constexpr double kTermThreshold = 1e-15;
constexpr int kSourceCellP = 566;  // the point source of P, feeding A
constexpr int kSourceCellQ = 0;    // the point source of Q, feeding B
constexpr int kMinReactionCells = kSourceCellP + 1;
constexpr double kWellMixedTimeStep = 1e-5;  // dt of the well-mixed computation

// Where a run leaves its results: U in a, V in b (indexed [cell][step]) and
// the step times.
struct ReactionHistory {
  HeapTable<double>& a;
  HeapTable<double>& b;
  HeapArray<double>& time;
};

// Neighbour slots the flux pass could not use as given.
struct FaceExchange {
  int outsideNeighbours = 0;  // neighbour index not among the n cells: its sources read 0
  int coincidentSites = 0;    // neighbour at the cell's own position: no flux
};

// fluxA[i] and fluxB[i] of every cell i < n that has surf2Vertex clear: the
// sums over its faces of (P[m] - P[i]) * w and (Q[m] - Q[i]) * w, w = face
// area / distance, taking only faces with |area| > kTermThreshold, neighbours
// with surf2Vertex clear and terms with magnitude above kTermThreshold. A
// neighbour m is looked up by its index; one outside 0..n-1 holds no source.
// Cells with surf2Vertex set get 0.
FaceExchange computeSourceFluxes(const Vertexx* cells, int n, const double* P, const double* Q,
                                 double* fluxA, double* fluxB);

// One explicit step of the reacting pair driven by a and b:
// fU = (a - u) + 0.7 (u^2 v - u), fV = (1 - u^2 v) + (b - 1.25 v).
struct ReactingPair {
  double u = 0;
  double v = 0;
};
ReactingPair reactionStep(double a, double b, double u, double v, double dt);

// The 5000 steps on cells 0..n-1 with both point sources of the given
// strength. n must be at least kMinReactionCells (the P source is cell 566);
// otherwise one line says so and nothing is written. The history keeps
// kHistoryCells cells: beyond them cells are computed (and count in the total
// mass) but neither kept nor printed. False when nothing ran.
bool runReactionDiffusion(const Vertexx* cells, int n, double strength, ReactionHistory history,
                          std::ostream& out);

// Strength of the point sources on a grid of `cells` cells: innervorosize
// where a test-grid builder set it, else the cell count (a generated or
// loaded grid leaves innervorosize 0, which would let nothing diffuse).
double pointSourceStrength(int innervorosize, int cells);

// The well-mixed Brusselator du/dt = 1 - 4u + u^2 v, dv/dt = 3u - u^2 v from
// u = v = 1, 5000 steps of 1e-5, into cell 0 of the history.
void runWellMixedReaction(ReactionHistory history, std::ostream& out);

}  // namespace quorvel
