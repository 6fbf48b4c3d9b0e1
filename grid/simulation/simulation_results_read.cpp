// The concentration file reader and its table.
#include <cmath>

#include "grid/kernel/grid_records.h"
#include "grid/kernel/record_arrays.h"
#include "grid/simulation/simulation_results.h"
#include "platform/log.h"

namespace quorvel {

namespace {

// One double, or false at the end of the data (a partial double included).
bool nextDouble(BigEndianReader& in, double& value) {
  if (in.atEnd()) return false;
  return in.real(value);
}

}  // namespace

ConcentrationRead readConcentrationSteps(BigEndianReader& in, double** rows, int rowCount,
                                         std::ostream* timeLog) {
  ConcentrationRead r;
  double time = 0;
  while (nextDouble(in, time)) {
    r.lastTime = time;
    ++r.stepsRead;
    if (timeLog != nullptr) *timeLog << "timestep=" << time << endl;
    const int column = r.columns;
    double element = 0;
    while (nextDouble(in, element)) {
      if (element == -1.0) {
        if (r.columns < kConcTimeSteps) ++r.columns;
        break;
      }
      double c = 0;
      if (!nextDouble(in, c)) break;
      // Compared as doubles first: truncating NaN or a huge value to int is
      // undefined.
      if (!(element > -1.0 && element < static_cast<double>(rowCount))) continue;
      if (column >= kConcTimeSteps || rows == nullptr) continue;
      rows[static_cast<int>(element)][column] = c;
      if (c > r.maximum) r.maximum = c;
    }
  }
  return r;
}

double** allocateConcentrationRows(int rowCount) {
  double** rows = allocateRecords<double*>(rowCount);
  try {
    for (int k = 0; k < rowCount; ++k) rows[k] = allocateRecords<double>(kConcTimeSteps);
  } catch (...) {
    releaseRows(rows);
    throw;
  }
  return rows;
}

}  // namespace quorvel
