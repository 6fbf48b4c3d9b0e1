// The tracking library's commands on a SurfaceTesselation: the time-course
// tracker and the cell-track file analysis, and the CellTracking that runs
// them for the object's own command methods.
#pragma once

#include "segmentation/cell_tracking.h"

class SurfaceTesselation;

namespace quorvel {

// The four dialogs of the tracker, then one run over the answers.
void runTimeCourseTracker(SurfaceTesselation& st);
// Reads settings().cellTrackPath into st.trackTable and analyses it.
void readCellTrackFile(SurfaceTesselation& st);
// Labels, measures and classifies st.trackTable against st.binaryVolume (read
// from the A_red series of the working directory when none is loaded) and
// the surface tesselation; writes the results.
void analyzeCellTrackTable(SurfaceTesselation& st, int maxTrackNo, int numOfTimesteps,
                           int numOfTracks);

// Runs the functions above; install it with SurfaceTesselation::setCellTracking.
CellTracking& trackingCommands();

}  // namespace quorvel
