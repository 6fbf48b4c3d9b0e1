/*
 * Turns two fixed point sources into one flux per cell, then steps four fields forward in time and
 * records two of them. The entry methods settle the cell count and source strength first; the run
 * then computes the fluxes once and repeats the local updates. The well-mixed run needs no cells
 * and starts from its own constants. Both runs write to the same history tables, so a later run
 * replaces the step times and the values of cell 0 left by an earlier one.
 */
#include "grid/simulation/reaction_diffusion.h"

#include <cmath>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"

namespace quorvel {

FaceExchange computeSourceFluxes(const Vertexx* cells, int n, const double* P, const double* Q,
                                 double* fluxA, double* fluxB) {
  FaceExchange found;
  for (int i = 0; i < n; ++i) {
    fluxA[i] = 0.0;
    fluxB[i] = 0.0;
    const Vertexx& cell = cells[i];
    // The fluxes were set to 0 before this skip, so a skipped cell has defined entries too.
    if (cell.surf2Vertex) continue;
    const int slots =
        cell.numnb < 0 ? 0 : (cell.numnb > kMaxNeighbors ? kMaxNeighbors : cell.numnb);
    for (int j = 0; j < slots; ++j) {
      const Vertexx* m = cell.nb[j];
      if (m == nullptr || m->surf2Vertex) continue;
      const InterfaceWIN* face = cell.interfaces[j];
      // A missing face counts as area 0 and drops out at the threshold. The negated comparison
      // also drops a NaN area, which a plain <= test would let through.
      const double a = face != nullptr ? face->area : 0.0;
      if (!(std::fabs(a) > kTermThreshold)) continue;
      const double dx = m->x - cell.x;
      const double dy = m->y - cell.y;
      const double dz = m->z - cell.z;
      const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
      // Two sites at one position share no face to speak of; dividing by
      // their distance would make the fields infinite.
      if (!(d > 0.0)) {
        ++found.coincidentSites;
        continue;
      }
      // A site outside the computed cells holds no source.
      const bool inside = m->index >= 0 && m->index < n;
      // The face still counts. With both sources read as 0, the cell loses P[i] * w and Q[i] * w
      // through it, apart from terms below the threshold.
      if (!inside) ++found.outsideNeighbours;
      const double pm = inside ? P[m->index] : 0.0;
      const double qm = inside ? Q[m->index] : 0.0;
      // An area of 0.5 at distance 0.1 gives w = 5, so a neighbour with P = 800 adds 4000 to a
      // cell where P is 0. Positive terms flow into cell i.
      const double w = a / d;
      const double termA = (pm - P[i]) * w;
      if (std::fabs(termA) > kTermThreshold) fluxA[i] += termA;
      const double termB = (qm - Q[i]) * w;
      if (std::fabs(termB) > kTermThreshold) fluxB[i] += termB;
    }
  }
  return found;
}

// Both rates are formed from the old u and v before either moves. With all four inputs at 0, fU is
// 0 and fV is 1, so V grows even in a cell that no flux reaches.
ReactingPair reactionStep(double a, double b, double u, double v, double dt) {
  const double u2v = u * u * v;
  const double fU = (a - u) + kReactionRateU * (u2v - u);
  const double fV = (1.0 - u2v) + (b - kReactionRateV * v);
  return ReactingPair{u + dt * fU, v + dt * fV};
}

bool runReactionDiffusion(const Vertexx* cells, int n, double strength, ReactionHistory history,
                          std::ostream& out) {
  if (cells == nullptr || n < kMinReactionCells) {
    out << "Finite volume reaction diffusion needs at least " << kMinReactionCells
        << " cells (a source sits in cell " << kSourceCellP << "), the grid offers "
        << (cells == nullptr ? 0 : n) << "; nothing computed." << endl;
    return false;
  }
  out << "START FINITE VOLUME REACTION DIFFUSION ..." << endl;
  const std::size_t cellCount = static_cast<std::size_t>(n);
  std::vector<double> P(cellCount, 0.0), Q(cellCount, 0.0);
  std::vector<double> A(cellCount, 0.0), B(cellCount, 0.0), A1(cellCount), B1(cellCount);
  std::vector<double> U(cellCount, 0.0), V(cellCount, 0.0), U1(cellCount), V1(cellCount);
  P[kSourceCellP] = strength;
  Q[kSourceCellQ] = strength;

  // P and Q never change, so neither do the fluxes: one pass over the faces
  // serves every step.
  std::vector<double> fluxA(cellCount), fluxB(cellCount);
  // The sources must be in P and Q by now, because the fluxes are not computed again.
  const FaceExchange found =
      computeSourceFluxes(cells, n, P.data(), Q.data(), fluxA.data(), fluxB.data());
  const int kept = n < kHistoryCells ? n : kHistoryCells;
  if (kept < n) {
    out << "The history keeps the first " << kept << " of " << n << " cells." << endl;
  }
  if (found.outsideNeighbours > 0) {
    out << found.outsideNeighbours << " neighbour slots refer to sites outside the first " << n
        << " cells; those sites hold no source." << endl;
  }
  if (found.coincidentSites > 0) {
    out << found.coincidentSites
        << " neighbour slots join sites at one position; they carry no flux." << endl;
  }

  out << "initial concentration distribution species A:" << endl;
  for (int i = 0; i < n; ++i) out << A[i] << ' ';
  out << "initial concentration distribution species B:" << endl;
  for (int i = 0; i < n; ++i) out << B[i] << ' ';

  double t = 0.0;
  const double dt = kReactionTimeStep;
  for (int s = 0; s < kReactionSteps; ++s) {
    double mass = 0.0;
    for (int i = 0; i < n; ++i) {
      A1[i] = B1[i] = U1[i] = V1[i] = 0.0;
      if (!cells[i].surf2Vertex) {
        // The updates read the old arrays and write the new ones, so U and V see A and B as they
        // were when the step began. The copy after the loop moves all four fields on together.
        A1[i] = A[i] + dt * (fluxA[i] - kDecayRate * A[i]);
        B1[i] = B[i] + dt * (fluxB[i] - kDecayRate * B[i]);
        const ReactingPair next = reactionStep(A[i], B[i], U[i], V[i], dt);
        U1[i] = next.u;
        V1[i] = next.v;
      }
      // A cell outside the outermost surface holds nothing; its entries say
      // so instead of showing what an earlier run left there.
      if (i < kept) {
        history.a[i][s] = U1[i];
        history.b[i][s] = V1[i];
      }
    }
    // This is the time at which the step starts: 0 for s = 0 and 1e-7 for s = 1.
    history.time[s] = t;
    t += dt;
    for (int i = 0; i < n; ++i) {
      A[i] = A1[i];
      U[i] = U1[i];
      B[i] = B1[i];
      V[i] = V1[i];
      // A plain sum of the four fields over the cells, not weighted by cell volume.
      mass += A[i] + U[i] + B[i] + V[i];
    }
    out << "timestep:[A] " << s << endl;
    for (int i = 0; i < kept; ++i) out << history.a[i][s] << ' ';
    out << "timestep:[B] " << s << endl;
    for (int i = 0; i < kept; ++i) out << history.b[i][s] << ' ';
    out << endl;
    out << "total mass=" << mass << endl;
    out << endl;
  }
  return true;
}

void runWellMixedReaction(ReactionHistory history, std::ostream& out) {
  out << "START SOLVING REACTION EQUATION..." << endl;
  double u = 1.0, v = 1.0, t = 0.0;
  const double dt = kWellMixedTimeStep;
  for (int s = 0; s < kReactionSteps; ++s) {
    history.time[s] = t;
    t += dt;
    const double u2v = u * u * v;
    // Both new values come from the old u and v. The first step has u2v = 1 and rates -2 and 2,
    // giving u = 0.99998 and v = 1.00002. The rates cancel at u = 1, v = 3, where the pair would
    // stay at rest.
    const double u1 = u + dt * (1.0 - 4.0 * u + u2v);
    const double v1 = v + dt * (3.0 * u - u2v);
    history.a[0][s] = u1;
    history.b[0][s] = v1;
    u = u1;
    v = v1;
    out << "timestep:[A] " << s << endl;
    out << u1 << ' ';
    out << "timestep:[B] " << s << endl;
    out << v1 << ' ';
    out << endl;
    out << "total mass=" << u1 + v1 << endl;
    out << endl;
  }
}

}  // namespace quorvel

// ------------------------------------------------ VoronoiGrid entries

namespace quorvel {

double pointSourceStrength(int innervorosize, int cells) {
  return innervorosize > 0 ? innervorosize : cells;
}

}  // namespace quorvel

// Only the test-grid builders set innervorosize; a generated or loaded grid
// leaves it 0 and then all its sites are the cells (and their count the
// source strength, as innervorosize would be).
void VoronoiGrid::runFiniteVolume() {
  int n = innervorosize;
  if (n <= 0) {
    n = quorvel::existingRecords(voroVertex, vorosize);
    if (n > 0) {
      quorvel::logStream() << "No inner site count set; computing on all " << n << " sites."
                           << quorvel::endl;
    }
  }
  finiteVolumeReactionDiffusion(voroVertex, n);
}

void VoronoiGrid::finiteVolumeReactionDiffusion(Vertexx* cells, int n) {
  // Never more cells than the array holds; a count below 1 is reported as given.
  const int cellCount = n > 0 ? quorvel::existingRecords(cells, n) : n;
  // A positive innervorosize decides the strength even when the caller passes another count: with
  // innervorosize = 800 and n = 700, both sources get 800.
  const double strength = quorvel::pointSourceStrength(innervorosize, cellCount);
  runGuarded("the finite volume reaction diffusion", [&] {
    quorvel::runReactionDiffusion(cells, cellCount, strength, {historyA, historyB, historyTime},
                                  quorvel::logStream());
  });
}

void VoronoiGrid::solveReactionODE() {
  quorvel::runWellMixedReaction({historyA, historyB, historyTime}, quorvel::logStream());
}
