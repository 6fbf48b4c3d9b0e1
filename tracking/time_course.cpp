/*
 * Follows segmented objects through numbered step directories by linking each one to the nearest
 * object of the next step. trackTimeCourse drives a run: for each step it reads the label file,
 * appends the objects to one shared list and matches this new block against the block before it.
 * The list is therefore ordered by time step, and start positions are enough to mark the blocks.
 * Once the links are set, analyzeChains follows them to give out track ids and sum the totals that
 * writeChainSummary prints.
 */
#include "tracking/time_course.h"

#include <QDir>
#include <QFile>
#include <cmath>

#include "platform/big_endian_reader.h"
#include "platform/log.h"
#include "platform/point_distance.h"

namespace quorvel::time_course {
namespace {

// Returns a temporary, so a constData() pointer taken from it is valid only within the same full
// expression, as in the output statements here.
QByteArray local(const QString& s) { return s.toLocal8Bit(); }

// Centres are ints from a file; take differences in double so that extreme
// values cannot overflow.
double centreDistance(const TimeCourseObject& a, const TimeCourseObject& b) {
  return norm3(double(a.centerX) - double(b.centerX), double(a.centerY) - double(b.centerY),
               double(a.centerZ) - double(b.centerZ));
}

// Writes the outcome of reading one step's file; true when its labels can be used.
bool reportInfoFile(const InfoFile& info, const QString& path, int t, std::ostream& out) {
  // Handled ahead of the switch, because the other outcomes are reported after an "Opened" line.
  if (info.status == InfoFile::kCannotOpen) {
    out << "Could not open info file : " << local(path).constData() << " (time step " << t
        << " has no objects)" << endl;
    return false;
  }
  out << "Opened info file : " << local(path).constData() << endl;
  switch (info.status) {
    case InfoFile::kOk:
      out << "Number of labels in t0 : " << info.count << endl;
      return true;
    case InfoFile::kNoCount:
      out << "Info file too short to hold a label count (time step " << t << " has no objects)"
          << endl;
      return false;
    case InfoFile::kBadCount:
      out << "Label count " << info.count << " does not fit the info file, which holds "
          << info.capacity << " records (time step " << t << " has no objects)" << endl;
      return false;
    case InfoFile::kTrailingBytes:
      out << "The info file holds " << info.trailingBytes << " bytes after its " << info.count
          << " records (time step " << t << " has no objects)" << endl;
      return false;
    default:
      out << "Could not read the label records of the info file (time step " << t
          << " has no objects)" << endl;
      return false;
  }
}

}  // namespace

// For base "/data/run" and first step "/data/run/t000", the part after the base is "/t000", the
// cut-off is 1 and the prefix "/t"; stepDirectory then turns step 7 into "/data/run/t007".
std::optional<StepNaming> deriveStepNaming(const QString& baseDirectory,
                                           const QString& initialDirectory) {
  const QString base = QDir::cleanPath(baseDirectory);
  const QString initial = QDir::cleanPath(initialDirectory);
  // A first step equal to the base is turned down too, since no step name would be left.
  if (base.isEmpty() || initial.length() <= base.length() || !initial.startsWith(base))
    return std::nullopt;
  // "/data" must not claim "/database/t000".
  if (!base.endsWith(QLatin1Char('/')) && initial.at(base.length()) != QLatin1Char('/'))
    return std::nullopt;

  StepNaming naming;
  // Below the root directory this part has no leading "/": base "/" with "/t000" leaves "t000",
  // and the prefix becomes "t".
  naming.subDirectory = initial.right(initial.length() - base.length());
  naming.cutoff = 0;
  // Searching from the end strips only the last run of digits, so earlier ones stay in the prefix:
  // "/exp2_t000" gives cut-off 6 and prefix "/exp2_t".
  for (int i = naming.subDirectory.length() - 1; i >= 1; --i) {
    if (!naming.subDirectory.at(i).isNumber()) {
      naming.cutoff = i;
      break;
    }
  }
  naming.prefix = naming.subDirectory.left(naming.cutoff + 1);
  return naming;
}

// Expects t >= 0; a value of -1 would come out as "00-1".
QString formatTimeStep(int t) {
  if (t < 10) return QStringLiteral("00%1").arg(t);
  if (t < 100) return QStringLiteral("0%1").arg(t);
  return QStringLiteral("%1").arg(t);
}

// Adds no separator of its own: the "/" comes from the start of the prefix, or from the base when
// that is the root.
QString stepDirectory(const QString& baseDirectory, const QString& prefix, int t) {
  return QDir::cleanPath(baseDirectory) + prefix + formatTimeStep(t);
}

InfoFile readLabelInfoFile(const QString& path) {
  InfoFile info;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    info.status = InfoFile::kCannotOpen;
    return info;
  }
  const qint64 size = file.size();
  if (size < kLabelInfoHeaderBytes) {
    info.status = InfoFile::kNoCount;
    return info;
  }
  // A file of 67 bytes has room for (67 - 4) / 21 = 3 records. A count of 3 then fits exactly, 4
  // is a bad count, and 2 leaves 21 trailing bytes.
  info.capacity = (size - kLabelInfoHeaderBytes) / kLabelInfoRecordBytes;

  BigEndianReader in(file);
  if (!in.int32(info.count)) {
    info.status = InfoFile::kNoCount;
    return info;
  }
  if (info.count < 0 || info.count > info.capacity) {
    info.status = InfoFile::kBadCount;
    return info;
  }
  // The writer ends the file with its last record; more bytes mean another file.
  info.trailingBytes = size - kLabelInfoHeaderBytes - qint64(info.count) * kLabelInfoRecordBytes;
  if (info.trailingBytes != 0) {
    info.status = InfoFile::kTrailingBytes;
    return info;
  }

  // Filled apart from info and moved in only after the final check, so a failed read never hands
  // out partial labels.
  std::vector<LabelInfo> labels(static_cast<size_t>(info.count));
  // Order and widths of these reads are the record layout: one byte and five 4-byte integers make
  // the 21 bytes of kLabelInfoRecordBytes. Single reads go unchecked; in.ok() judges them together
  // after the loop.
  for (LabelInfo& l : labels) {
    std::int8_t interfacing = 0;
    in.int8(interfacing);
    l.interfacing = interfacing != 0;
    in.int32(l.interfaceArea);
    in.int32(l.centerX);
    in.int32(l.centerY);
    in.int32(l.centerZ);
    in.int32(l.volume);
  }
  if (!in.ok()) {
    info.status = InfoFile::kReadError;
    return info;
  }
  info.labels = std::move(labels);
  info.status = InfoFile::kOk;
  return info;
}

// The label is the record's number in the file, so it has gaps where records are skipped, while
// the index runs on without gaps across steps. The list owns the new objects until releaseObjects.
void appendStepObjects(const std::vector<LabelInfo>& labels, int timeStep, int& nextIndex,
                       QList<TimeCourseObject*>& objects, std::ostream& out) {
  // Record 0 is the background; a volume of 0 is a component the size filter removed.
  for (size_t i = 1; i < labels.size(); ++i) {
    const LabelInfo& l = labels[i];
    if (l.volume <= 0) continue;
    if (l.interfacing) out << "i = " << i << " ifacearea = " << l.interfaceArea << endl;
    auto* o = new TimeCourseObject;
    o->index = nextIndex++;
    o->label = static_cast<int>(i);
    o->interfacing = l.interfacing;
    o->interfaceArea = l.interfacing ? l.interfaceArea : 0;
    o->timeStep = timeStep;
    o->centerX = l.centerX;
    o->centerY = l.centerY;
    o->centerZ = l.centerZ;
    // The cube root gives the edge of a cube of the same volume, about 10 for 1,000 voxels.
    // matchTimeSteps uses it as the search distance.
    o->radius = std::pow(double(l.volume), 1.0 / 3.0);
    objects.append(o);
    out << "label=" << i << " t=" << timeStep << " radius=" << o->radius << endl;
  }
}

// Either block may be empty: without earlier objects nothing happens, and without current ones
// each earlier object is reported as unconnected.
void matchTimeSteps(QList<TimeCourseObject*>& objects, int previousStart, int currentStart,
                    std::ostream& out) {
  out << "List starts at : " << previousStart << endl;
  out << "List ends at : " << currentStart << endl;
  const int end = objects.size();
  for (int ia = previousStart; ia < currentStart; ++ia) {
    TimeCourseObject* a = objects[ia];
    // Only a starting value: a 32-bit volume keeps the radius below 1,300, so the radius is always
    // the tighter limit.
    double best = 1000000.0;
    TimeCourseObject* candidate = nullptr;
    for (int ib = currentStart; ib < end; ++ib) {
      TimeCourseObject* b = objects[ib];
      const double d = centreDistance(*a, *b);
      // Both strict: a partner exactly at the radius stays apart, and the
      // earlier (lower label) of two equally near partners wins.
      if (d < a->radius * 1.0 && d < best) {
        candidate = b;
        best = d;
      }
    }
    if (!candidate) {
      out << "object with label(t0)=" << a->label << " does not have a (t1)-connected component."
          << endl;
      continue;
    }
    out << "4D connected component found: label(t0)=" << a->label
        << " connected with label(t1)=" << candidate->label << " at dist = " << best << endl;
    // Two objects may choose the same candidate. Both then have it as successor, but its
    // predecessor is the later of the two, so chains can merge but never split.
    a->successor = candidate;
    candidate->predecessor = a;
  }
}

// Needs all links in place, since a chain's first object is recognised by its missing predecessor.
// Track ids start at 1 and follow the list order of these first objects.
ChainSummary analyzeChains(QList<TimeCourseObject*>& objects, std::ostream& out) {
  ChainSummary s;
  int nextTrackId = 1;
  for (int i = 0; i < objects.size(); ++i) {
    TimeCourseObject* o = objects[i];
    if (o->predecessor) continue;  // reached from its chain's first object
    // An object without links uses up a track id but writes no line and adds nothing to the
    // totals, even if it is interfacing.
    if (!o->successor) {
      o->trackId = nextTrackId++;
      continue;
    }
    // The first object is counted here because the loop below looks only at the far end of each
    // link. Three interfacing objects in a chain give two links, three interaction time steps and
    // one event.
    bool interaction = o->interfacing;
    if (o->interfacing) ++s.interactionTimesteps;
    o->trackId = nextTrackId;
    out << "i = " << i << " t=" << o->timeStep << " (" << o->interfacing
        << ", area=" << o->interfaceArea << ")[" << o->trackId << "] -> ";
    // Successors always lie one step later, so every walk ends.
    for (TimeCourseObject* c = o; c->successor;) {
      TimeCourseObject* n = c->successor;
      ++s.summedTrackLength;
      s.summedDisplacement += centreDistance(*c, *n);
      c = n;
      if (c->interfacing) {
        ++s.interactionTimesteps;
        interaction = true;
      }
      // An object shared by two chains ends up with the id of the chain walked last.
      c->trackId = nextTrackId;
      out << " " << c->index << " (" << c->interfacing;
      if (c->interfacing) out << ", area=" << c->interfaceArea;
      out << ")[" << c->trackId << "] |";
    }
    if (interaction) ++s.interactionEvents;
    ++nextTrackId;
    out << endl;
  }
  return s;
}

// Six interaction time steps in two events average 3. The divisions are done in double, because
// integer division by zero would be undefined when there are no events or links.
void writeChainSummary(const ChainSummary& s, std::ostream& out) {
  out << "Summed Displacement =" << s.summedDisplacement << endl;
  out << "Summed Track Length =" << s.summedTrackLength << endl;
  out << "TotalNumberOfInteractionTimesteps=" << s.interactionTimesteps << endl;
  out << "NumberOfInteractionEvents=" << s.interactionEvents << endl;
  out << "Cell Tracking done ..." << endl;
  out << "Average Interaction Time of an interaction event (in time steps): "
      << double(s.interactionTimesteps) / double(s.interactionEvents) << endl;
  out << "Average cell speed (voxels/timesteps) = "
      << s.summedDisplacement / double(s.summedTrackLength) << endl;
}

bool trackTimeCourse(const TrackingRequest& request, QList<TimeCourseObject*>& objects,
                     std::ostream& out) {
  const QString& base = request.baseDirectory;
  const std::optional<StepNaming> naming = deriveStepNaming(base, request.initialDirectory);
  if (!naming) {
    out << "Initial timestep directory " << local(request.initialDirectory).constData()
        << " does not lie inside the time course data base directory " << local(base).constData()
        << ": nothing tracked" << endl;
    return false;
  }

  // Chains must never mix runs, and index must equal the list position.
  releaseObjects(objects);

  out << "SubDirNameLength = " << naming->subDirectory.length() << endl;
  out << "Processing Subdirectories with prefix: " << local(naming->subDirectory).constData()
      << endl;
  out << "Cutoff=" << naming->cutoff << endl;
  out << "SubDirPrefix = " << local(naming->prefix).constData() << endl;
  out << "NumberOfTimesteps=" << request.numberOfTimesteps << endl;
  out << "NumberOfSlices=" << request.slicesPerTimestep << endl;
  out << "Processing data in " << local(base).constData() << endl;

  int nextIndex = 0;
  int previousStart = 0;
  // N - 1 steps for N time steps.
  for (int t = 0; t < request.numberOfTimesteps - 1; ++t) {
    const QString path =
        stepDirectory(base, naming->prefix, t) + QStringLiteral("/labelinfo_green.dat");
    const InfoFile info = readLabelInfoFile(path);
    const bool usable = reportInfoFile(info, path, t, out);
    // Taken before appending, so it marks where this step's block begins. With 5 objects in step 0
    // and 3 in step 1, positions 0 to 4 are matched against 5 to 7. An unusable file leaves an
    // empty block, which ends the chains there; later objects start new ones.
    const int currentStart = objects.size();
    if (usable) appendStepObjects(info.labels, t, nextIndex, objects, out);
    if (t > 0) matchTimeSteps(objects, previousStart, currentStart, out);
    previousStart = currentStart;
  }

  out << "Starting analysis ... number of objects to check: " << objects.size() << endl;
  writeChainSummary(analyzeChains(objects, out), out);
  return true;
}

// The links between objects point within the same list, so all of them must go together.
// qDeleteAll leaves the dead pointers in the list, hence the clear().
void releaseObjects(QList<TimeCourseObject*>& objects) {
  qDeleteAll(objects);
  objects.clear();
}

}  // namespace quorvel::time_course
