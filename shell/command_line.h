// The eight positional command-line values of a batch run.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLineValues {
  bool given = false;  // at least one value on the command line
  QString dataDirectory;
  int sliceCount = 0;
  QString fileStem;
  int greenThreshold = 0;
  int blueThreshold = 0;
  double greenThresholdParameter = 0.0;
  double blueThresholdParameter = 0.0;
  int minComponentSize = 0;
};

// Parses the values after the program name (toolkit options already removed).
// Missing values read as empty or 0, values that do not convert as 0, values
// after the eighth are ignored.
CommandLineValues parseCommandLine(const QStringList& values);

// The values of argv[1..argc-1], decoded with the local 8-bit codec.
QStringList commandLineValues(int argc, char** argv);
