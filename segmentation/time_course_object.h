// TimeCourseObject: one labelled green object of one time step of a time-course
// data base, linked to its matches in the neighbouring steps. The tracker
// builds these records and the OpenGL view draws them.
#pragma once

struct TimeCourseObject {
  // Running number within one tracker run, from 0 in creation order; equal to
  // the record's position in SurfaceTesselation::timeCourseObjects.
  int index = 0;
  // The object's label in its step's "labelinfo_green.dat" (1 to n - 1).
  int label = 0;
  // Track id given by the chain walk, from 1.
  int trackId = 0;
  // True when the object touches the blue channel.
  bool interfacing = false;
  // The label's interface area when interfacing, else 0.
  int interfaceArea = 0;
  int timeStep = 0;
  // Centre in voxel indices.
  int centerX = 0;
  int centerY = 0;
  int centerZ = 0;
  // Cube root of the label's volume in voxels.
  double radius = 0.0;
  // Non-owning links into the same list: the matched object of the next step,
  // and the object of the previous step that matched this one last.
  TimeCourseObject* successor = nullptr;
  TimeCourseObject* predecessor = nullptr;
};
