/*
 * Sets up and tears down the analysis widget. The constructor stores its arguments and prepares
 * two image labels but loads no stack, so getNumberOfSlices stays 0 until a loader sets nslices;
 * sliceCount is merely the requested number.
 */
#include "segmentation/surface_tesselation.h"

#include <QPainter>
#include <QPixmap>

#include "platform/log.h"
#include "platform/settings.h"

using quorvel::endl;
using quorvel::logStream;

namespace {
// Ignoring the size hint lets a label shrink below its pixmap, which is then stretched to whatever
// size the label has.
void setUpImageLabel(QLabel* label) {
  label->setBackgroundRole(QPalette::Base);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  label->setScaledContents(true);
}
}  // namespace

// "a/b" gives "a/", while "a/b/" comes back whole because its last slash is the final character.
QString SurfaceTesselation::parentDirectoryOf(const QString& dir) {
  const int slash = dir.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  return dir.left(slash + 1);
}

SurfaceTesselation::SurfaceTesselation(QString dataDirectory_, int sliceCount_, QString fileStem_,
                                       int greenThreshold_, int blueThreshold_,
                                       double greenThresholdParameter_,
                                       double blueThresholdParameter_, int minComponentSize_)
    : QWidget(nullptr) {
  logStream() << "Directory to open (command line argument)  = "
              << dataDirectory_.toLocal8Bit().constData() << endl;
  zReplicationFactor = 6;
  voxelSizeX = 1.09;
  voxelSizeY = 1.09;
  voxelSizeZ = 3.0;

  imageLabel = new QLabel(this);
  setUpImageLabel(imageLabel);
  imageLabel->show();
  // Created without a parent, so Qt does not delete it and the destructor must; imageLabel is a
  // child and goes with the widget.
  ccImageLabel = new QLabel;
  setUpImageLabel(ccImageLabel);

  maskPlane = 1;

  dataDirectory = dataDirectory_;
  parentDirectory = parentDirectoryOf(dataDirectory);
  fileStem = fileStem_;
  greenThresholdParameter = greenThresholdParameter_;
  greenThreshold = greenThreshold_;
  blueThreshold = blueThreshold_;
  blueThresholdParameter = blueThresholdParameter_;
  minComponentSize = minComponentSize_;
  sliceCount = sliceCount_;
}

SurfaceTesselation::~SurfaceTesselation() {
  releaseTimeCourseObjects();
  delete ccImageLabel;
}

int SurfaceTesselation::getNumberOfSlices() const { return nslices; }

void SurfaceTesselation::textPaint() {
  logStream() << "textPaint ..." << endl;
  QImage image(quorvel::settings().testImagePath);
  // A painter cannot draw on a null image, so an unreadable file skips the text and leaves the
  // label with an empty pixmap.
  if (!image.isNull()) {
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(100.0, 100.0), QStringLiteral("testtestestest"));
  }
  imageLabel->setPixmap(QPixmap::fromImage(image));
  imageLabel->resize(500, 500);
  imageLabel->show();
}
