// Saving and loading the grid file: savevoro, loadvoro, loadDefaultGrid and
// the site listing printed after a load.
//
// A load reads the whole file, parses and checks it (grid_file.h), builds the
// new arrays and only then replaces the grid, so a missing, short or
// inconsistent file leaves the current grid as it was. A save encodes the
// grid first and reports a file it cannot create or finish.
#include <QFile>
#include <cmath>
#include <string>

#include "grid/files/grid_file.h"
#include "grid/grid_arrays.h"
#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"

using quorvel::allocateRecords;
using quorvel::endl;
using quorvel::logStream;
using quorvel::releaseRecords;
using quorvel::releaseRows;

namespace {

// The arrays of a loaded grid before they replace the current ones;
// whatever is not handed over is released.
struct LoadedGrid : quorvel::GridArrays {
  LoadedGrid() = default;
  // A copy would own the same arrays as the original, and both destructors would then release
  // them.
  LoadedGrid(const LoadedGrid&) = delete;
  LoadedGrid& operator=(const LoadedGrid&) = delete;
  // Also runs on the early returns of loadvoro and after an exception in build, which is how a
  // half-built grid gets freed.
  ~LoadedGrid() { release(); }
};

// Turns a file position into a pointer: with ref 3 the result is array + 3, with -1 it is null.
// The upper end is not tested here, so ref must already have been checked against the array's
// length, which decodeGridFile does for the references build uses.
template <class T>
T* at(T* array, std::int32_t ref) {
  return ref < 0 ? nullptr : array + ref;
}

// Record k of the result is staged record k. That order must stay, because face corners name their
// dual points by position and are resolved against this array.
DualMesh* buildDuals(const std::vector<DualMesh>& staged) {
  DualMesh* out = allocateRecords<DualMesh>(static_cast<std::int64_t>(staged.size()));
  for (std::size_t k = 0; k < staged.size(); ++k) out[k] = staged[k];
  return out;
}

// Needs the finished dual array, since the corners become pointers into it. The stack buffer is
// filled afresh for each face and has no bounds test of its own, so a staged face must not hold
// more than kMaxFaceCorners corners.
InterfaceWIN* buildFaces(const std::vector<sInterface>& staged, DualMesh* duals) {
  InterfaceWIN* out = allocateRecords<InterfaceWIN>(static_cast<std::int64_t>(staged.size()));
  DualMesh* corners[quorvel::kMaxFaceCorners];
  for (std::size_t k = 0; k < staged.size(); ++k) {
    const sInterface& f = staged[k];
    const int n = static_cast<int>(f.corners.size());
    for (int j = 0; j < n; ++j) corners[j] = at(duals, f.corners[j]);
    out[k].index = f.index;
    out[k].count = n;
    out[k].area = f.area;
    out[k].corners.assign(corners, n);
  }
  return out;
}

// Fields and links shared by volume sites and surface vertices; `sites` and
// `faces` are the arrays the links point into.
void buildSite(const sVertexx& s, Vertexx& v, Vertexx* sites, InterfaceWIN* faces) {
  v.index = s.index;
  v.x = s.x;
  v.y = s.y;
  v.z = s.z;
  // The staged interfaces list is read with the neighbour's position, so it must be at least as
  // long as nb. A reference of -1 becomes a null entry instead of being dropped, which keeps
  // neighbour k and face k paired. The partner, surface and outer links and the normal are left to
  // build, because they differ between sites and surface vertices.
  v.numnb = static_cast<int>(s.nb.size());
  for (int k = 0; k < v.numnb; ++k) {
    v.nb[k] = at(sites, s.nb[k]);
    v.interfaces[k] = at(faces, s.interfaces[k]);
  }
  v.surfaceVertex = s.surfaceVertex;
  v.surf2Vertex = s.surf2Vertex;
  v.volume = s.volume;
  v.subdomain = s.subdomain;
  v.refinementLevel = s.refinementLevel;
}

// Works from the targets towards the records that point at them: duals before faces, faces before
// sites, sites before surfaces. The site array is allocated in full before linking starts, since a
// site may name a neighbour that comes later in the array. Filling oldvoroVertex has to stay last,
// because the surface loop still writes surfaceLink into the sites and an earlier copy would miss
// it.
void build(const GridFileModel& m, LoadedGrid& g) {
  const auto nv = static_cast<std::int64_t>(m.sites.size());
  const auto ns = static_cast<std::int64_t>(m.surfaces.size());
  g.voroVertex = allocateRecords<Vertexx>(nv);
  g.oldvoroVertex = allocateRecords<Vertexx>(nv);
  g.dualmesh = buildDuals(m.duals);
  g.interfaceArray = buildFaces(m.interfaces, g.dualmesh);
  // Every site's neighbours are resolved, those outside the outer surface
  // too, so a later save never follows a link the load left unset.
  for (std::int64_t k = 0; k < nv; ++k) {
    const sVertexx& s = m.sites[k];
    Vertexx& v = g.voroVertex[k];
    buildSite(s, v, g.voroVertex, g.interfaceArray);
    // Sites with neither flag keep the partnerLink their fresh record came with; the staged value
    // is ignored for them.
    if (s.surfaceVertex || s.surf2Vertex) v.partnerLink = at(g.voroVertex, s.partnerLink);
  }
  g.suvoVertex = allocateRecords<Vertexx*>(ns);
  g.surfdualmesh = allocateRecords<DualMesh*>(ns);
  g.surfinterfaceArray = allocateRecords<InterfaceWIN*>(ns);
  g.suvosizepart = allocateRecords<int>(ns);
  g.surfdualsizepart = allocateRecords<int>(ns);
  g.surfinterfacesizepart = allocateRecords<int>(ns);
  for (std::int64_t s = 0; s < ns; ++s) {
    const GridFileSurface& staged = m.surfaces[s];
    const auto n = static_cast<std::int64_t>(staged.vertices.size());
    g.suvosizepart[s] = static_cast<int>(n);
    g.surfdualsizepart[s] = static_cast<int>(staged.duals.size());
    g.surfinterfacesizepart[s] = static_cast<int>(staged.interfaces.size());
    g.surfdualmesh[s] = buildDuals(staged.duals);
    g.surfinterfaceArray[s] = buildFaces(staged.interfaces, g.surfdualmesh[s]);
    // The row is stored in g before it is filled, so g already owns it if a later step throws.
    Vertexx* row = g.suvoVertex[s] = allocateRecords<Vertexx>(n);
    for (std::int64_t k = 0; k < n; ++k) {
      const sVertexx& sv = staged.vertices[k];
      Vertexx& v = row[k];
      // Neighbours and faces of a surface vertex are positions within its own surface, hence row
      // and this surface's faces. The two links set further down are positions in the volume site
      // array instead.
      buildSite(sv, v, row, g.surfinterfaceArray[s]);
      v.normal[0] = sv.normal[0];
      v.normal[1] = sv.normal[1];
      v.normal[2] = sv.normal[2];
      v.surfaceLink = at(g.voroVertex, sv.surfaceLink);
      v.outerLink = at(g.voroVertex, sv.outerLink);
      // Both partners lead back to their surface vertex.
      if (v.surfaceLink != nullptr) v.surfaceLink->surfaceLink = &v;
      // If several surface vertices name the same site, the one handled last keeps the back link.
      if (v.outerLink != nullptr) v.outerLink->surfaceLink = &v;
    }
  }
  // The cells were built from the sites as saved.
  for (std::int64_t k = 0; k < nv; ++k) g.oldvoroVertex[k] = g.voroVertex[k];
}

// These are sizes of the records in memory, not of their form in the file.
void printSizes(std::int64_t sites, std::int64_t duals, std::int64_t faces) {
  logStream() << "sizeof(Vertexx)  =" << sizeof(Vertexx) << " * " << sites << " = "
              << sizeof(Vertexx) * sites << endl;
  logStream() << "sizeof(DualMesh) =" << sizeof(DualMesh) << " * " << duals << " = "
              << sizeof(DualMesh) * duals << endl;
  logStream() << "sizeof(InterfaceWIN)=" << sizeof(InterfaceWIN) << " * " << faces << " = "
              << sizeof(InterfaceWIN) * faces << endl;
}

// Called once parsing and building have succeeded, so a rejected file prints none of this. Both
// vorosize lines show the number of sites held in the model, not firstSiteCount.
void printLoadLines(const GridFileModel& m) {
  std::ostream& out = logStream();
  const auto nv = m.sites.size();
  out << "vorosize=" << nv << endl;
  out << "vorosize=" << nv << endl;
  out << "dualsize=" << m.duals.size() << endl;
  out << "interfacesize=" << m.interfaces.size() << endl;
  out << "data read, now transforming and rewiring ...\n" << std::flush;
  out << "interfaceArray ....\n" << std::flush;
  out << "voroVertex ...\n" << std::flush;
  printSizes(nv, m.duals.size(), m.interfaces.size());
  out << "reading volume grid data done ...\n" << std::flush;
  out << "Reading surface grid data ...\n" << std::flush;
  out << "  - NumberOfSurface : " << m.surfaces.size() << endl;
  for (std::size_t s = 0; s < m.surfaces.size(); ++s) {
    const GridFileSurface& g = m.surfaces[s];
    out << "suvosizepart[" << s << "]=" << g.vertices.size() << endl;
    out << "surfdualsizepart[" << s << "]=" << g.duals.size() << endl;
    out << "surfinterfacesizepart[" << s << "]=" << g.interfaces.size() << endl;
    out << "data read, now transforming and rewiring ...\n" << std::flush;
    out << "interfaceArray ....\n" << std::flush;
    out << "suvoVertex ...\n" << std::flush;
    printSizes(g.vertices.size(), g.duals.size(), g.interfaces.size());
  }
}

bool readWholeFile(const QString& name, QByteArray& bytes) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return false;
  bytes = file.readAll();
  // readAll has no way to signal a failure through its result, so a read that broke off shows up
  // only in error(). An empty file counts as read and is left for the decoder to judge.
  return file.error() == QFileDevice::NoError;
}

}  // namespace

// Appends ".tetra" to the caller's string, on failure too: "a.dat" comes back as "a.dat.tetra".
// The grid itself goes to the name as it was passed in, kept in gridName.
bool VoronoiGrid::savevoro(QString& name) {
  std::ostream& out = logStream();
  out << "in savevoro ...\n" << std::flush;
  std::string bytes;
  GridFileModel staged;
  // Encoding comes before the file is opened because opening truncates it; a failure here leaves
  // an earlier save untouched. The staged model lives outside the lambda since the log lines below
  // take their counts from it.
  const bool encoded = runGuarded("saving the grid", [&] {
    staged = quorvel::stageGridFile(*this);
    bytes = quorvel::encodeGridFile(staged);
  });
  const QString gridName = name;
  name += ".tetra";
  if (!encoded) return false;
  QFile file(gridName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    out << "Cannot create the grid file " << quorvel::quoted(gridName)
        << "; the grid was not saved." << endl;
    return false;
  }
  out << "writing voronoi center data to file ...\n" << std::flush;
  // QFile buffers its output, so a full byte count from write does not prove the data went out;
  // flush brings such errors to light. The result is kept in a variable because the check after
  // close() cannot rely on error() still holding an earlier failure.
  const bool written = file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                           static_cast<qint64>(bytes.size()) &&
                       file.flush();
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    out << "Could not finish the grid file " << quorvel::quoted(gridName)
        << "; the file is incomplete." << endl;
    return false;
  }
  out << "saving vorosize=" << staged.sites.size() << endl;
  // The sizes logged here are in-memory sizes. In the file a site takes siteRecordBytes, for
  // example 54 + 8 * 10 = 134 bytes with ten neighbours.
  out << "    size fo sVertexx = " << sizeof(sVertexx) << endl;
  out << "saving dualsize=" << staged.duals.size() << endl;
  out << "    size of DualMesh = " << sizeof(DualMesh) << endl;
  out << "saving interfacesize=" << staged.interfaces.size() << endl;
  out << "    size of Interface = " << sizeof(InterfaceWIN) << endl;
  out << " -------- surface :" << endl;
  for (std::size_t s = 0; s < staged.surfaces.size(); ++s) {
    const GridFileSurface& g = staged.surfaces[s];
    out << "SurfaceNumber=" << s << endl;
    out << "\t- suvosizepart=" << g.vertices.size() << endl;
    out << "\t- surfdualsizepart=" << g.duals.size() << endl;
    out << "   - surfinterfacesizepart=" << g.interfaces.size() << endl;
  }
  out << " saving data done.\n" << std::flush;
  // The grid file is complete by now, so a false result from here concerns the tetra file alone.
  // The name passed on already carries the suffix.
  if (tetragridPresent) {
    out << "TetraGrid is present, saving it now ...\n" << std::flush;
    return saveTetraGrid(name);
  }
  return true;
}

// The false returns all come before the first change to the grid. Once the arrays are swapped the
// result is true, even if the tetra file then fails to load. As in savevoro, the caller's name
// gets the ".tetra" suffix whatever the outcome.
bool VoronoiGrid::loadvoro(QString& name) {
  std::ostream& out = logStream();
  out << "Opening file for voronoi grid data input ...\n" << std::flush;
  const QString gridName = name;
  name += ".tetra";
  QByteArray bytes;
  if (!readWholeFile(gridName, bytes)) {
    out << "Cannot open the grid file " << quorvel::quoted(gridName)
        << "; the current grid is kept." << endl;
    return false;
  }
  GridFileModel model;
  std::string error;
  LoadedGrid loaded;
  bool parsed = false;
  const bool built = runGuarded("loading the grid", [&] {
    parsed = quorvel::decodeGridFile(bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                     model, error);
    if (parsed) build(model, loaded);
  });
  // Tested before parsed: after an exception parsed may be false with no sentence in error, or
  // true with arrays only partly built.
  if (!built) return false;
  if (!parsed) {
    out << "Cannot load the grid file " << quorvel::quoted(gridName) << ": " << error
        << "; the current grid is kept." << endl;
    return false;
  }
  bytes.clear();
  printLoadLines(model);

  // Replace the grid. Everything the file does not restore starts empty.
  resetTetraGrid();
  releaseRows(suvoVertexAlt);
  releaseRows(surfaceSites);
  releaseRows(conctimex);
  releaseRows(conctimex_surf);
  surfconcAllocated = false;  // its rows are gone
  // The loaded arrays go in; the replaced ones (and the spacing and domain
  // tables the file does not hold) go out and are released.
  loaded.swapWith(*this);
  // Frees the old arrays now rather than at return, so they do not take up memory while the tetra
  // file is loaded. The destructor calls release() again later, so it must cope with arrays
  // already released.
  loaded.release();
  // Until these counts are set, the new arrays stand beside the old sizes. Nothing that walks the
  // grid may be called between the swap and here.
  vorosize = static_cast<int>(model.sites.size());
  dualsize = static_cast<int>(model.duals.size());
  interfacesize = static_cast<int>(model.interfaces.size());
  NumberOfSurfaces = static_cast<int>(model.surfaces.size());
  // The edge length of a cube holding one site if the sites shared a unit volume evenly: 1000
  // sites give 0.1. An empty grid gets 0 instead of a division by zero.
  meanSiteSpacing = vorosize > 0 ? 1.0 / std::cbrt(static_cast<double>(vorosize)) : 0.0;
  siteCounter = innervorosize = strictlyinnervorosize = ballSiteCount = shellSiteCount = 0;
  suvosize = surfdualcounter = surfinterfacecounter = 0;
  numberoftimesteps = 0;
  enableHostAction(quorvel::GridAction::SaveGrid);

  out << " reading grid done ...\n" << std::flush;
  out << "QFILENAME=" << gridName.toLocal8Bit().constData() << endl;
  if (model.tetraFlag) {
    out << "Tetragrid is present.\n" << std::flush;
    // A tetra file that cannot be read leaves the grid without tetrahedra.
    if (loadTetraGrid(name)) {
      // savevoro writes a tetra file whenever this flag is set, so it is raised only after a
      // successful read.
      tetragridPresent = true;
      markTetragridPresent();
    }
  }

  // Finds the site nearest to (0.975, 0, 0) and reports its stored index, not its array position.
  // A site at (0.5, 0, 0) has distance 0.475. On a tie the earlier site wins, and -1 is logged if
  // there are no sites.
  int closest = -1;
  double best = 100000.0;
  for (int k = 0; k < vorosize; ++k) {
    const Vertexx& v = voroVertex[k];
    const double d = std::sqrt((v.x - 0.975) * (v.x - 0.975) + v.y * v.y + v.z * v.z);
    if (d < best) {
      best = d;
      closest = v.index;
    }
  }
  out << "closest to attrac = " << closest << endl;
  enableHostAction(quorvel::GridAction::ComputeTetraGrid);
  markGridPresent();

  if (NumberOfSurfaces >= 2) out << "Suvosizepart[1]=" << suvosizepart[1] << endl;
  printVoronoiVertices();
  if (NumberOfSurfaces >= 2) {
    // Sums the volume field of the second surface's vertices, and separately the share of those
    // with y above 0.92. Volumes 2, 1 and 1 with just the first above the limit give a ratio of
    // 0.5; a total of zero gives 0 rather than a division by zero.
    double total = 0, part = 0;
    int count = 0;
    for (int k = 0; k < suvosizepart[1]; ++k) {
      const Vertexx& v = suvoVertex[1][k];
      total += v.volume;
      if (v.y > 0.92) {
        ++count;
        part += v.volume;
      }
    }
    out << "surface elements z>0 # = " << count << endl;
    out << "TotalSurfaceArea=" << total << endl;
    out << "PartSurfaceArea=" << part << endl;
    out << "Ratio = " << (total != 0 ? part / total : 0.0) << endl;
  }
  return true;
}

// A selector outside 0..3 is ignored without a message, and the limit must follow the length of
// the name table. The names are relative, so they are looked up in the working directory. The
// outcome of the load is not passed on; it shows only in the log.
void VoronoiGrid::loadDefaultGrid(int selector) {
  static const char* const names[] = {"gitter.dat", "grid250.dat", "grid2k.dat", "grid5k.dat"};
  if (selector < 0 || selector > 3) return;
  QString name = QString::fromLatin1(names[selector]);
  loadvoro(name);
}

void VoronoiGrid::printVoronoiVertices() {
  std::ostream& out = logStream();
  const int n = quorvel::existingRecords(voroVertex, vorosize);
  for (int k = 0; k < n; ++k) {
    const Vertexx& v = voroVertex[k];
    // Skipped sites leave gaps in the listing, so it can have fewer lines than vorosize.
    if (v.surf2Vertex) continue;
    out << "index=" << v.index << " surf2Vertex = " << (v.surf2Vertex ? 1 : 0)
        << " surfaceVertex=" << (v.surfaceVertex ? 1 : 0) << " subdomain=" << v.subdomain
        << " volume=" << v.volume << endl;
  }
}
