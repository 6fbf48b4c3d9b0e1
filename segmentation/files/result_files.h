// Result files of one analysed data set: the per-slice result images, the
// three-line "Results.txt" and the line of the shared "AllResults.txt". Free
// functions over plain data; the writers report a file they could not create
// or fully write with one line naming it and return false.
#pragma once

#include <QImage>
#include <QString>
#include <ostream>
#include <string>
#include <vector>

#include "platform/volume.h"

namespace quorvel {

// The measures of one data set that the tables report.
struct DatasetMeasures {
  int NumberGreenComponents = 0;
  int NumberBlueComponents = 0;
  int GreenChannelSurface = 0;
  int BlueChannelSurface = 0;
  int TotalInterfaceArea = 0;
  int NumberOfInterfacingComponentsGREEN = 0;
  int NumberOfInterfacingComponentsBLUE = 0;
  int TotalVolumeOfInterfacingComponentsGREEN = 0;
  int TotalVolumeOfInterfacingComponentsBLUE = 0;
  int TotalSurfaceAreaGREENInterfacingComponents = 0;
  int TotalSurfaceAreaBLUEInterfacingComponents = 0;
};

// numerator / denominator in double precision, six significant digits in the
// shorter of fixed and exponent notation; "inf" for x/0 and "nan" for 0/0
// (whatever sign the platform gives the undefined quotient).
std::string formatRatio(int numerator, int denominator);

// The three lines of "Results.txt", each ended by "\n".
QString resultsTableText(const QString& dataDirectory, int greenThreshold, int blueThreshold,
                         const DatasetMeasures& m);

// The 22-name header of "AllResults.txt" and one value line, each ended by "\n".
QString allResultsHeader();
QString allResultsLine(const QString& dataDirectory, const DatasetMeasures& m);

// Writes the text to a new or truncated file.
bool writeTextFile(const QString& path, const QString& text, std::ostream& log);

// Appends the line to the collection table; a file that does not exist yet is
// created with the header first. An existing file (even an empty one) is never
// truncated and gets no header.
bool appendAllResults(const QString& path, const QString& line, std::ostream& log);

// Fills `image` (nx by ny, 32-bit RGB) with the classes of slice z: blue
// (0, 0, 255); green of an interfacing component (205, 0, 0); other green
// (0, 255, 0); green with a blue face neighbour white; anything else black.
void paintResultSlice(const Volume<short>& classMap, const Volume<int>& greenLabels,
                      const std::vector<unsigned char>& greenInterfacing, int z, QImage& image);

}  // namespace quorvel
