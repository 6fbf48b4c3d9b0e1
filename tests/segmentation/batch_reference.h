// The batch run written out plainly, one step after the other on one thread:
// slices loaded in turn, thresholds and classes slice by slice with the ten
// fill and ten erosion passes over the whole stack, the labels of the plain
// transcription of the labelling scheme, the size filters, measures and files
// in visiting order. The program's own batch run must write the same files
// and the same lines.
#pragma once

class SurfaceTesselation;

// Runs the batch on st (constructed with the command-line values) as the
// program's batch run does, writing its lines to the log stream. Expects a
// stack that loads and holds voxels.
void referenceBatchRun(SurfaceTesselation& st);
