// Reading the concentration files of the external reaction-diffusion
// simulator: a time, then (element, concentration) pairs, then -1.0, repeated
// to the end of the data, all big-endian doubles. The rows receive one column
// per time step.
#pragma once

#include <ostream>

#include "platform/big_endian_reader.h"

namespace quorvel {

struct ConcentrationRead {
  int stepsRead = 0;    // times read
  int columns = 0;      // steps ended by their -1.0, at most kConcTimeSteps
  double lastTime = 0;  // the last time read
  double maximum = 0;   // largest concentration stored, from 0
};

// Reads every time step from `in` into rows[e][column] (rowCount rows of
// kConcTimeSteps doubles, cleared by the caller). A pair whose element names
// no row, and a step past the last column, is read but not stored. A step cut
// off by the end of the data ends there. With timeLog, each time is printed as
// a "timestep=" line.
ConcentrationRead readConcentrationSteps(BigEndianReader& in, double** rows, int rowCount,
                                         std::ostream* timeLog);

// A table of rowCount rows of kConcTimeSteps zeros from allocateRecords.
double** allocateConcentrationRows(int rowCount);

}  // namespace quorvel
