// One location of a cell track: a track's position at one time step, as read
// from the cell-track file and as labelled by the cell-track analysis.
#pragma once

struct TrackLocation {
  int trackId = -1;            // the track id, -1 for a step without a location
  double x = 0, y = 0, z = 0;  // normalised position; x == 0 marks a step without a location
  int ix = 0, iy = 0, iz = 0;  // voxel indices of the position
  double realX = 0, realY = 0, realZ = 0;  // micrometres as read (x, y at least 1.0)
  int RegionLabel = -1;                    // -1 unset, 0 outside the object, 1 border, 2 inside
  double DistanceToSurface = 0;            // micrometres; positive outside, negative inside
};
