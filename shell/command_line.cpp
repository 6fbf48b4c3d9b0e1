/*
 * Turns the program's arguments into a list of strings and reads that list by position into one
 * plain struct.
 */
#include "shell/command_line.h"

CommandLineValues parseCommandLine(const QStringList& values) {
  CommandLineValues v;
  if (values.isEmpty()) return v;
  v.given = true;
  auto at = [&](int i) { return i < values.size() ? values.at(i) : QString(); };
  v.dataDirectory = at(0);
  v.sliceCount = at(1).toInt(nullptr, 10);
  v.fileStem = at(2);
  v.greenThreshold = at(3).toInt(nullptr, 10);
  v.blueThreshold = at(4).toInt(nullptr, 10);
  v.greenThresholdParameter = at(5).toDouble();
  v.blueThresholdParameter = at(6).toDouble();
  v.minComponentSize = at(7).toInt(nullptr, 10);
  return v;
}

QStringList commandLineValues(int argc, char** argv) {
  QStringList out;
  for (int i = 1; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
  return out;
}
