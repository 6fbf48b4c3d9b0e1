// A plain transcription of the component labelling scheme, step by step as
// it is defined (bordered work volume, full sweeps, pair list, class building
// by repeated scans), kept slow and obvious so the fast labelling can be
// compared with it voxel by voxel and line by line.
#pragma once

#include <functional>
#include <ostream>

#include "platform/volume.h"

// Returns labelCount; labels gets the xrange x yrange x nslices labels.
int referenceLabelling(const std::function<bool(int, int, int)>& member, int xrange, int yrange,
                       int nslices, int f, quorvel::Volume<int>& labels, std::ostream& log);
