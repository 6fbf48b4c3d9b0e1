// Helpers of the grid-file and tetra-grid tests: byte builders written
// independently of the program's codecs, a host that records what the grid
// asks of the main window, a canonical dump of a grid, and file helpers.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid_host.h"
#include "grid/voronoi_grid.h"

namespace gridtest {

// Little-endian bytes, laid out field by field; mark() remembers offsets.
class LeBytes {
 public:
  LeBytes& i32(std::int32_t v) { return put(static_cast<std::uint32_t>(v), 4); }
  LeBytes& i16(std::int16_t v) { return put(static_cast<std::uint16_t>(v), 2); }
  LeBytes& u8(std::uint8_t v) { return put(v, 1); }
  // The double goes through its 64-bit pattern, so the file gets the exact value with no rounding,
  // and put() can lay it out like an integer.
  LeBytes& f64(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, 8);
    return put(b, 8);
  }
  // Notes the offset of the next byte to be written, so a mark stands before its field. Using a
  // name twice would keep only the later offset.
  LeBytes& mark(const std::string& name) {
    marks[name] = bytes.size();
    return *this;
  }
  std::string bytes;
  std::map<std::string, std::size_t> marks;

 private:
  // Writes the low n bytes, lowest first, by shifting, so the result doesn't depend on the byte
  // order of the machine. i32(51) gives 33 00 00 00, and i32(-1) gives four ff bytes.
  LeBytes& put(std::uint64_t v, int n) {
    for (int k = 0; k < n; ++k) bytes.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
    return *this;
  }
};

// Big-endian int32 values, as the tetra file holds them.
inline std::string beInts(const std::vector<std::int32_t>& values) {
  std::string out;
  for (std::int32_t v : values) {
    const auto u = static_cast<std::uint32_t>(v);
    // Starts with the shift by 24, so the highest byte comes first: 1 becomes 00 00 00 01.
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
  }
  return out;
}

// Overwrites four bytes in place, lowest first, and leaves the length alone. The caller must keep
// at + 4 within the string, because the index isn't checked.
inline void patchI32(std::string& bytes, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((u >> (8 * k)) & 0xff);
}

// Keeps the calls in the order they arrive. Tests compare the whole list, so a repeated, extra or
// moved call fails them too.
struct RecordingHost : quorvel::GridHost {
  std::vector<std::string> calls;
  void enableGridAction(quorvel::GridAction a) override {
    calls.push_back(a == quorvel::GridAction::SaveGrid           ? "enable SaveGrid"
                    : a == quorvel::GridAction::ComputeTetraGrid ? "enable ComputeTetraGrid"
                                                                 : "enable other");
  }
  void setGridPresent(bool p) override { calls.push_back(p ? "gridPresent" : "gridAbsent"); }
  void setTetragridPresent(bool p) override {
    calls.push_back(p ? "tetragridPresent" : "tetragridAbsent");
  }
};

inline bool writeFile(const QString& name, const std::string& bytes) {
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
}

// A file that can't be opened gives "<missing>", which keeps it apart from an empty file, whose
// text is "".
inline std::string readFile(const QString& name) {
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  const QByteArray b = f.readAll();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// A final newline adds no empty last entry, but empty lines in between are kept and count towards
// the size.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Exact text of a double (bit pattern).
inline std::string bits(double v) {
  // Comparing patterns tells 0.0 from -0.0 and lets a NaN equal itself, which comparing the
  // doubles would not.
  std::uint64_t b;
  std::memcpy(&b, &v, 8);
  return std::to_string(b);
}

// Turns a pointer into its index in base, or -1 for null, so grids at different addresses can give
// the same dump. A non-null p must point into the array that starts at base.
template <class T>
long pos(const T* p, const T* base) {
  return p == nullptr ? -1 : static_cast<long>(p - base);
}

// Neighbours are counted from sites, the array v itself belongs to, while the links of a surface
// vertex are counted from volume. Mixing up the two arrays would give meaningless positions.
inline void dumpSite(std::ostream& o, const Vertexx& v, const Vertexx* sites,
                     const InterfaceWIN* faces, const Vertexx* volume, bool surface) {
  o << v.index << ' ' << bits(v.x) << ' ' << bits(v.y) << ' ' << bits(v.z) << " n" << v.numnb;
  for (int k = 0; k < v.numnb; ++k) {
    o << ' ' << pos(v.nb[k], sites) << '/' << pos(v.interfaces[k], faces);
  }
  o << " f" << v.surfaceVertex << v.surf2Vertex << ' ' << bits(v.volume) << " sub" << v.subdomain
    << " rl" << v.refinementLevel;
  if (surface) {
    o << " links " << pos(v.surfaceLink, volume) << ' ' << pos(v.outerLink, volume) << " normal "
      << bits(v.normal[0]) << ' ' << bits(v.normal[1]) << ' ' << bits(v.normal[2]);
  } else {
    // The surfaceLink of a volume site points to a surface vertex, not into either array given
    // here, so it is left out of the dump.
    o << " partner " << pos(v.partnerLink, sites);
  }
  o << '\n';
}

inline void dumpFaces(std::ostream& o, const InterfaceWIN* faces, int n, const DualMesh* duals) {
  for (int k = 0; k < n; ++k) {
    o << "face " << faces[k].index << " c" << faces[k].count;
    for (int j = 0; j < faces[k].count; ++j) o << ' ' << pos(faces[k].corners[j], duals);
    o << ' ' << bits(faces[k].area) << '\n';
  }
}

inline void dumpDuals(std::ostream& o, const DualMesh* d, int n) {
  for (int k = 0; k < n; ++k) {
    o << "dual " << d[k].index << ' ' << bits(d[k].x) << ' ' << bits(d[k].y) << ' ' << bits(d[k].z)
      << ' ' << int(d[k].flag) << '\n';
  }
}

// Every field the grid file carries, references as positions.
inline std::string dumpGrid(const VoronoiGrid& g) {
  // Two grids with equal dumps agree in counts, values and wiring. Tetrahedra appear only as the
  // present flag at the end, so tests that need them compare them separately.
  std::ostringstream o;
  o << "sites " << g.vorosize << " duals " << g.dualsize << " faces " << g.interfacesize << '\n';
  for (int k = 0; k < g.vorosize; ++k) {
    dumpSite(o, g.voroVertex[k], g.voroVertex, g.interfaceArray, g.voroVertex, false);
  }
  dumpDuals(o, g.dualmesh, g.dualsize);
  dumpFaces(o, g.interfaceArray, g.interfacesize, g.dualmesh);
  o << "surfaces " << g.NumberOfSurfaces << '\n';
  for (int s = 0; s < g.NumberOfSurfaces; ++s) {
    o << "surface " << s << ' ' << g.suvosizepart[s] << ' ' << g.surfdualsizepart[s] << ' '
      << g.surfinterfacesizepart[s] << '\n';
    for (int k = 0; k < g.suvosizepart[s]; ++k) {
      dumpSite(o, g.suvoVertex[s][k], g.suvoVertex[s], g.surfinterfaceArray[s], g.voroVertex, true);
    }
    dumpDuals(o, g.surfdualmesh[s], g.surfdualsizepart[s]);
    dumpFaces(o, g.surfinterfaceArray[s], g.surfinterfacesizepart[s], g.surfdualmesh[s]);
  }
  o << "tetra " << g.tetragridPresent << '\n';
  return o.str();
}

}  // namespace gridtest
