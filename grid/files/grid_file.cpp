// Byte codec of the grid file and the staging of a grid into its file form.
#include "grid/files/grid_file.h"

#include <cstring>
#include <sstream>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"

namespace quorvel {
namespace {

// ------------------------------------------------------------------ writing

class LeWriter {
 public:
  // Appends to the caller's string, which must outlive the writer.
  explicit LeWriter(std::string& out) : out_(out) {}
  void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void i16(std::int16_t v) { bytes(static_cast<std::uint16_t>(v), 2); }
  void i32(std::int32_t v) { bytes(static_cast<std::uint32_t>(v), 4); }
  void f64(double v) {
    // The bit pattern is copied, not converted, so every double comes back exactly, NaN payloads
    // and negative zero included.
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bytes(bits, 8);
  }

 private:
  void bytes(std::uint64_t v, int n) {
    // Shifting puts the lowest byte first regardless of the host's byte order: 258 as an i32
    // becomes 02 01 00 00.
    for (int k = 0; k < n; ++k) out_.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
  }
  std::string& out_;
};

// One count serves two lists written one after the other, first all neighbours, then all faces;
// slot k of both belongs together. Parse::site depends on this layout.
void writeLinks(LeWriter& w, const sVertexx& v) {
  w.i32(static_cast<std::int32_t>(v.nb.size()));
  for (std::int32_t k : v.nb) w.i32(k);
  // A neighbour always comes with its face; a short face list pads with -1.
  for (std::size_t k = 0; k < v.nb.size(); ++k) {
    w.i32(k < v.interfaces.size() ? v.interfaces[k] : -1);
  }
}

// The fields a volume site and a surface vertex record begin with, up to the
// surface link.
void writeSiteHead(LeWriter& w, const sVertexx& v) {
  // Parse::site reads these fields in the same order, so a change here needs the same change
  // there, and in the minimum record sizes that decodeGridFile uses.
  w.i32(v.index);
  w.f64(v.x);
  w.f64(v.y);
  w.f64(v.z);
  w.u8(v.surfaceVertex ? 1 : 0);
  w.u8(v.surf2Vertex ? 1 : 0);
  writeLinks(w, v);
  w.f64(v.volume);
  w.i32(v.surfaceLink);
}

// The number of records is not written here: encodeGridFile puts it in the counts ahead of the
// sites. The same holds for writeInterfaces.
void writeDuals(LeWriter& w, const std::vector<DualMesh>& duals) {
  for (const DualMesh& d : duals) {
    w.i32(d.index);
    w.f64(d.x);
    w.f64(d.y);
    w.f64(d.z);
    w.u8(d.flag);
  }
}

void writeInterfaces(LeWriter& w, const std::vector<sInterface>& faces) {
  for (const sInterface& f : faces) {
    w.i32(f.index);
    w.i32(static_cast<std::int32_t>(f.corners.size()));
    for (std::int32_t c : f.corners) w.i32(c);
    w.f64(f.area);
  }
}

// ------------------------------------------------------------------ reading

class LeReader {
 public:
  // Reads from the caller's buffer without copying it, so the buffer must stay alive as long as
  // the reader.
  LeReader(const char* data, std::size_t size) : data_(data), size_(size) {}
  // Cannot wrap below zero, because bytes() moves pos_ only after checking that enough is left.
  std::size_t left() const { return size_ - pos_; }
  bool u8(std::uint8_t& v) {
    std::uint64_t b;
    if (!bytes(b, 1)) return false;
    v = static_cast<std::uint8_t>(b);
    return true;
  }
  bool i16(std::int16_t& v) {
    std::uint64_t b;
    if (!bytes(b, 2)) return false;
    v = static_cast<std::int16_t>(static_cast<std::uint16_t>(b));
    return true;
  }
  bool i32(std::int32_t& v) {
    std::uint64_t b;
    if (!bytes(b, 4)) return false;
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b));
    return true;
  }
  bool f64(double& v) {
    std::uint64_t b;
    if (!bytes(b, 8)) return false;
    std::memcpy(&v, &b, sizeof v);
    return true;
  }

 private:
  bool bytes(std::uint64_t& v, std::size_t n) {
    // A read that does not fit consumes nothing and leaves the caller's value untouched.
    if (left() < n) return false;
    v = 0;
    for (std::size_t k = 0; k < n; ++k) {
      // Without the step through unsigned char, a byte such as 0xff would be negative where char
      // is signed, and its sign extension would set all higher bits of v.
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(data_[pos_ + k])) << (8 * k);
    }
    pos_ += n;
    return true;
  }
  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Carries the first failure as one sentence.
class Parse {
 public:
  // Shares the reader and its position with decodeGridFile, which also reads single fields
  // directly.
  explicit Parse(LeReader& r) : r_(r) {}

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Returns false in every case, so a caller can report and leave in one statement. Later messages
  // are ignored, which keeps the one nearest the cause.
  bool fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
  }
  bool shortFile(const std::string& what) { return fail("the file ends inside " + what); }

  // A count that is not negative and whose records, at `minBytes` each, fit
  // into what is left after `reserve` more bytes.
  bool count(std::int32_t& n, const std::string& what, std::size_t minBytes,
             std::size_t reserve = 0) {
    // On success n is safe to use as a size: it is not negative, and its records at their smallest
    // fit into the file, which bounds the memory a false count can claim.
    if (!r_.i32(n)) return shortFile("the count of " + what);
    if (n < 0) return fail("the count of " + what + " is " + std::to_string(n));
    const std::size_t left = r_.left();
    // The first comparison keeps left - reserve from wrapping. With 100 bytes left, 8 reserved and
    // 20 per record, a count of 4 passes (80 against 92) and 5 is refused (100 against 92).
    if (reserve > left || static_cast<std::uint64_t>(n) * minBytes > left - reserve) {
      return fail("the file announces " + std::to_string(n) + " " + what +
                  " but is too short for them");
    }
    return true;
  }

  // Reads the head shared by both kinds of record, then the tail of the kind asked for. After a
  // failure v is partly filled; decodeGridFile discards the whole model then.
  bool site(sVertexx& v, bool surface, const std::string& what) {
    std::uint8_t f1, f2;
    std::int32_t n;
    if (!r_.i32(v.index) || !r_.f64(v.x) || !r_.f64(v.y) || !r_.f64(v.z) || !r_.u8(f1) ||
        !r_.u8(f2) || !r_.i32(n)) {
      return shortFile(what);
    }
    v.surfaceVertex = f1 != 0;
    v.surf2Vertex = f2 != 0;
    // Tested before the lists are sized, so a wild count allocates nothing.
    if (n < 0 || n > kMaxNeighbors) {
      return fail(what + " has " + std::to_string(n) + " neighbours; a site holds 0 to " +
                  std::to_string(kMaxNeighbors));
    }
    v.nb.resize(static_cast<std::size_t>(n));
    v.interfaces.resize(static_cast<std::size_t>(n));
    for (auto& k : v.nb) {
      if (!r_.i32(k)) return shortFile(what);
    }
    for (auto& k : v.interfaces) {
      if (!r_.i32(k)) return shortFile(what);
    }
    if (!r_.f64(v.volume) || !r_.i32(v.surfaceLink)) return shortFile(what);
    // The tails differ in order and length: 8 bytes for a volume site, 34 for a surface vertex.
    // Reading the wrong one would shift every record after it.
    if (!surface) {
      if (!r_.i16(v.subdomain) || !r_.i16(v.refinementLevel) || !r_.i32(v.partnerLink)) {
        return shortFile(what);
      }
      return true;
    }
    // A surface vertex carries its refinement level twice. This first copy is read only to get
    // past it; the one behind the subdomain is kept.
    std::int16_t firstLevel;
    if (!r_.i32(v.outerLink) || !r_.i16(firstLevel) || !r_.f64(v.normal[0]) ||
        !r_.f64(v.normal[1]) || !r_.f64(v.normal[2]) || !r_.i16(v.subdomain) ||
        !r_.i16(v.refinementLevel)) {
      return shortFile(what);
    }
    return true;
  }

  bool dual(DualMesh& d, const std::string& what) {
    if (!r_.i32(d.index) || !r_.f64(d.x) || !r_.f64(d.y) || !r_.f64(d.z) || !r_.u8(d.flag)) {
      return shortFile(what);
    }
    return true;
  }

  bool face(sInterface& f, const std::string& what) {
    std::int32_t c;
    if (!r_.i32(f.index) || !r_.i32(c)) return shortFile(what);
    // The limit comes before the resize here as well; the corner references themselves are checked
    // later by checkReferences.
    if (c < 0 || c > kMaxFaceCorners) {
      return fail(what + " has " + std::to_string(c) + " corners; a face holds 0 to " +
                  std::to_string(kMaxFaceCorners));
    }
    f.corners.resize(static_cast<std::size_t>(c));
    for (auto& k : f.corners) {
      if (!r_.i32(k)) return shortFile(what);
    }
    if (!r_.f64(f.area)) return shortFile(what);
    return true;
  }

  bool sites(std::vector<sVertexx>& out, std::int32_t n, bool surface, const std::string& kind) {
    // Relies on n having passed count(); a negative number would turn into an enormous size. The
    // same holds for duals() and faces().
    out.resize(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
      if (!site(out[k], surface, kind + " " + std::to_string(k))) return false;
    }
    return true;
  }
  bool duals(std::vector<DualMesh>& out, std::int32_t n, const std::string& kind) {
    out.resize(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
      if (!dual(out[k], kind + " " + std::to_string(k))) return false;
    }
    return true;
  }
  bool faces(std::vector<sInterface>& out, std::int32_t n, const std::string& kind) {
    out.resize(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
      if (!face(out[k], kind + " " + std::to_string(k))) return false;
    }
    return true;
  }

 private:
  LeReader& r_;
  std::string error_;
};

// Reference checks: `index` of each record and every reference the reader
// turns into a pointer.
class Check {
 public:
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  void own(std::int32_t index, std::size_t size, const std::string& what) {
    if (!error_.empty()) return;
    // Only the range is tested: among 10 records the index 9 passes and 10 fails. An index that
    // differs from the record's position, or occurs twice, is accepted. The sign is tested first
    // so that the cast cannot turn a negative value into a large one.
    if (index < 0 || static_cast<std::size_t>(index) >= size) {
      error_ = what + " holds the index " + std::to_string(index) + " outside its " +
               std::to_string(size) + " records";
    }
  }
  // -1 is no link.
  void link(std::int32_t ref, std::size_t size, const std::string& what, const char* role,
            const char* target) {
    // Once an error is set, further checks do nothing, so the message names the first bad
    // reference in file order.
    if (!error_.empty() || ref == -1) return;
    if (ref < 0 || static_cast<std::size_t>(ref) >= size) {
      error_ = what + " names " + role + " " + std::to_string(ref) + ", but there are " +
               std::to_string(size) + " " + target;
    }
  }

  // Records are named kind, position, then `on` ("dual edge 3 of surface 1").
  void faces(const std::vector<sInterface>& faces, std::size_t duals, const std::string& kind,
             const std::string& on, const char* dualKind) {
    for (std::size_t k = 0; k < faces.size() && error_.empty(); ++k) {
      const std::string what = kind + " " + std::to_string(k) + on;
      own(faces[k].index, faces.size(), what);
      for (std::int32_t c : faces[k].corners) link(c, duals, what, "corner", dualKind);
    }
  }
  void duals(const std::vector<DualMesh>& duals, const std::string& kind, const std::string& on) {
    for (std::size_t k = 0; k < duals.size() && error_.empty(); ++k) {
      own(duals[k].index, duals.size(), kind + " " + std::to_string(k) + on);
    }
  }

 private:
  std::string error_;
};

// Runs on the complete model, since a record may refer to one that comes later in the file, as
// sites do to interfaces and interfaces to dual points.
bool checkReferences(const GridFileModel& m, std::string& error) {
  Check c;
  const std::size_t nv = m.sites.size();
  for (std::size_t k = 0; k < nv && !c.failed(); ++k) {
    const sVertexx& v = m.sites[k];
    const std::string what = "volume site " + std::to_string(k);
    c.own(v.index, nv, what);
    for (std::int32_t n : v.nb) c.link(n, nv, what, "neighbour", "volume sites");
    for (std::int32_t f : v.interfaces) {
      c.link(f, m.interfaces.size(), what, "interface", "interfaces");
    }
    // The volume site's own surface link is not read back: the surface
    // vertices restore it.
    if (v.surfaceVertex || v.surf2Vertex) {
      c.link(v.partnerLink, nv, what, "partner", "volume sites");
    }
  }
  c.duals(m.duals, "dual point", "");
  c.faces(m.interfaces, m.duals.size(), "interface", "", "dual points");
  for (std::size_t s = 0; s < m.surfaces.size() && !c.failed(); ++s) {
    const GridFileSurface& g = m.surfaces[s];
    const std::string on = " of surface " + std::to_string(s);
    const std::size_t n = g.vertices.size();
    for (std::size_t k = 0; k < n && !c.failed(); ++k) {
      const sVertexx& v = g.vertices[k];
      const std::string what = "surface vertex " + std::to_string(k) + on;
      c.own(v.index, n, what);
      // Neighbours and dual edges of a surface vertex count within its own surface, whereas the
      // two partner links below count among the volume sites.
      for (std::int32_t j : v.nb) c.link(j, n, what, "neighbour", "vertices on its surface");
      for (std::int32_t f : v.interfaces) {
        c.link(f, g.interfaces.size(), what, "dual edge", "dual edges on its surface");
      }
      c.link(v.surfaceLink, nv, what, "inner partner", "volume sites");
      c.link(v.outerLink, nv, what, "outer partner", "volume sites");
    }
    c.duals(g.duals, "dual point", on);
    c.faces(g.interfaces, g.duals.size(), "dual edge", on, "dual points");
  }
  if (c.failed()) error = c.error();
  return !c.failed();
}

}  // namespace

// Writes the model as it stands, without checking ranges or references; decodeGridFile does that
// on reading. The order is counts, sites, dual points, interfaces, then each surface in the same
// pattern, and the tetra flag last.
std::string encodeGridFile(const GridFileModel& m) {
  std::string out;
  LeWriter w(out);
  const auto nv = static_cast<std::int32_t>(m.sites.size());
  // The site count stands in the file twice. On reading, the first goes into firstSiteCount
  // unchecked and the second decides how many sites are read.
  w.i32(nv);
  w.i32(nv);
  w.i32(static_cast<std::int32_t>(m.duals.size()));
  w.i32(static_cast<std::int32_t>(m.interfaces.size()));
  for (const sVertexx& v : m.sites) {
    writeSiteHead(w, v);
    w.i16(v.subdomain);
    w.i16(v.refinementLevel);
    w.i32(v.partnerLink);
  }
  writeDuals(w, m.duals);
  writeInterfaces(w, m.interfaces);
  w.i32(static_cast<std::int32_t>(m.surfaces.size()));
  for (const GridFileSurface& s : m.surfaces) {
    w.i32(static_cast<std::int32_t>(s.vertices.size()));
    w.i32(static_cast<std::int32_t>(s.duals.size()));
    w.i32(static_cast<std::int32_t>(s.interfaces.size()));
    for (const sVertexx& v : s.vertices) {
      writeSiteHead(w, v);
      w.i32(v.outerLink);
      // Written here and again behind the subdomain, because the record has two places for it; the
      // reader keeps the second.
      w.i16(v.refinementLevel);
      w.f64(v.normal[0]);
      w.f64(v.normal[1]);
      w.f64(v.normal[2]);
      w.i16(v.subdomain);
      w.i16(v.refinementLevel);
    }
    writeDuals(w, s.duals);
    writeInterfaces(w, s.interfaces);
  }
  w.u8(m.tetraFlag ? 1 : 0);
  return out;
}

// Parses into a local model and hands it over only when the size, the records and all references
// hold, so `out` is unchanged after a failure.
bool decodeGridFile(const char* data, std::size_t size, GridFileModel& out, std::string& error) {
  LeReader r(data, size);
  Parse p(r);
  GridFileModel m;
  std::int32_t nv = 0, nd = 0, ni = 0, ns = 0;
  // Fixed minimum sizes let a count be checked against the rest of the file
  // before anything is reserved for it.
  const bool header = r.i32(m.firstSiteCount) || p.shortFile("the counts");
  // The chain runs in file order and stops at the first failure. Each count reserves what must
  // still follow it: 8 bytes for two more counts after nv, then one count and the smallest sites
  // after nd, then sites and dual points after ni. For surfaces, 12 bytes are the three counts of
  // an empty one and the 1 is the tetra flag.
  if (!header || !p.count(nv, "volume sites", siteRecordBytes(0), 8) ||
      !p.count(nd, "dual points", kDualRecordBytes, 4 + siteRecordBytes(0) * nv) ||
      !p.count(ni, "interfaces", interfaceRecordBytes(0),
               siteRecordBytes(0) * nv + kDualRecordBytes * nd) ||
      !p.sites(m.sites, nv, false, "volume site") || !p.duals(m.duals, nd, "dual point") ||
      !p.faces(m.interfaces, ni, "interface") || !p.count(ns, "surfaces", 12, 1)) {
    error = p.error();
    return false;
  }
  m.surfaces.resize(static_cast<std::size_t>(ns));
  for (std::int32_t s = 0; s < ns; ++s) {
    GridFileSurface& g = m.surfaces[s];
    const std::string on = " of surface " + std::to_string(s);
    std::int32_t n = 0, d = 0, f = 0;
    // Same scheme as the volume part, with the larger vertex record. An empty surface passes with
    // its three zero counts.
    if (!p.count(n, "vertices" + on, surfaceVertexRecordBytes(0), 8) ||
        !p.count(d, "dual points" + on, kDualRecordBytes, 4 + surfaceVertexRecordBytes(0) * n) ||
        !p.count(f, "dual edges" + on, interfaceRecordBytes(0),
                 surfaceVertexRecordBytes(0) * n + kDualRecordBytes * d) ||
        !p.sites(g.vertices, n, true, "surface vertex" + on) ||
        !p.duals(g.duals, d, "dual point" + on) || !p.faces(g.interfaces, f, "dual edge" + on)) {
      error = p.error();
      return false;
    }
  }
  std::uint8_t flag;
  if (!r.u8(flag)) {
    error = "the file ends before its tetra flag";
    return false;
  }
  m.tetraFlag = flag != 0;
  // Leftover bytes mean that the counts and the contents disagree, so the file is refused even
  // though every record could be read.
  if (r.left() != 0) {
    error = "the file holds " + std::to_string(r.left()) + " bytes after its last record";
    return false;
  }
  if (!checkReferences(m, error)) return false;
  out = std::move(m);
  return true;
}

// ------------------------------------------------------------------ staging

namespace {

// A pointer becomes the `index` stored in its target, not the target's place in the array, so the
// indices must be up to date before staging. Null becomes -1, which Check::link accepts as no
// link.
std::int32_t refOf(const Vertexx* v) { return v != nullptr ? v->index : -1; }
std::int32_t refOf(const InterfaceWIN* f) { return f != nullptr ? f->index : -1; }
std::int32_t refOf(const DualMesh* d) { return d != nullptr ? d->index : -1; }

int clampCount(int n, int limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

void stageLinks(const Vertexx& v, sVertexx& s) {
  const int n = clampCount(v.numnb, kMaxNeighbors);
  s.nb.resize(n);
  s.interfaces.resize(n);
  for (int k = 0; k < n; ++k) {
    // Empty slots are kept as -1 and not skipped; closing the gap would pair the following
    // neighbours with the wrong faces.
    s.nb[k] = refOf(v.nb[k]);
    s.interfaces[k] = refOf(v.interfaces[k]);
  }
}

// Leaves surfaceLink, partnerLink, outerLink and the normal to the caller, because volume sites
// and surface vertices fill them differently.
sVertexx stageCommon(const Vertexx& v) {
  sVertexx s;
  s.index = v.index;
  s.x = v.x;
  s.y = v.y;
  s.z = v.z;
  s.surfaceVertex = v.surfaceVertex;
  s.surf2Vertex = v.surf2Vertex;
  s.volume = v.volume;
  s.subdomain = v.subdomain;
  s.refinementLevel = v.refinementLevel;
  stageLinks(v, s);
  return s;
}

// n must not exceed the records that exist; stageGridFile takes it from existingRecords. A null
// array gives an empty list, so the file then carries a count of zero.
std::vector<DualMesh> stageDuals(const DualMesh* duals, int n) {
  std::vector<DualMesh> out;
  if (duals == nullptr) return out;
  out.reserve(n);
  for (int k = 0; k < n; ++k) {
    DualMesh d;
    d.index = duals[k].index;
    d.x = duals[k].x;
    d.y = duals[k].y;
    d.z = duals[k].z;
    d.flag = duals[k].flag;
    out.push_back(d);
  }
  return out;
}

std::vector<sInterface> stageFaces(const InterfaceWIN* faces, int n) {
  std::vector<sInterface> out;
  if (faces == nullptr) return out;
  out.resize(n);
  for (int k = 0; k < n; ++k) {
    const InterfaceWIN& f = faces[k];
    // Corners beyond the fixed array are never read, and the result stays within the limit that
    // Parse::face accepts.
    const int c = clampCount(f.count, kMaxFaceCorners);
    out[k].index = f.index;
    out[k].area = f.area;
    out[k].corners.resize(c);
    for (int j = 0; j < c; ++j) out[k].corners[j] = refOf(f.corners[j]);
  }
  return out;
}

// Row s of a per-surface table, or null when the table has no such row.
template <class T>
T* rowOf(T* const* rows, int s) {
  // Row s exists only if there are at least s + 1 rows, hence the strict comparison: for s = 2 a
  // count of 2 gives null.
  return existingRecords(rows, s + 1) > s ? rows[s] : nullptr;
}

// A missing entry counts as zero, so a surface without a size is staged as empty.
int countOf(const int* counts, int s) { return existingRecords(counts, s + 1) > s ? counts[s] : 0; }

}  // namespace

// Turns the grid's pointers into indices and copies all values, so the model stays valid when the
// grid changes or goes. The grid is only read.
GridFileModel stageGridFile(const VoronoiGrid& g) {
  GridFileModel m;
  const int nv = existingRecords(g.voroVertex, g.vorosize);
  m.firstSiteCount = nv;
  m.sites.reserve(nv);
  for (int k = 0; k < nv; ++k) {
    const Vertexx& v = g.voroVertex[k];
    sVertexx s = stageCommon(v);
    // The surface link is kept only for a site with the first flag and without the second, the
    // partner link for a site with either. Everything else gets -1, so an unused pointer does not
    // reach the file.
    s.surfaceLink = (v.surfaceVertex && !v.surf2Vertex) ? refOf(v.surfaceLink) : -1;
    s.partnerLink = (v.surfaceVertex || v.surf2Vertex) ? refOf(v.partnerLink) : -1;
    m.sites.push_back(std::move(s));
  }
  m.duals = stageDuals(g.dualmesh, existingRecords(g.dualmesh, g.dualsize));
  m.interfaces = stageFaces(g.interfaceArray, existingRecords(g.interfaceArray, g.interfacesize));
  // A negative surface count is staged as no surfaces.
  const int ns = g.NumberOfSurfaces > 0 ? g.NumberOfSurfaces : 0;
  m.surfaces.resize(ns);
  for (int s = 0; s < ns; ++s) {
    GridFileSurface& out = m.surfaces[s];
    const Vertexx* vertices = rowOf(g.suvoVertex, s);
    const int n = existingRecords(vertices, countOf(g.suvosizepart, s));
    out.vertices.reserve(n);
    for (int k = 0; k < n; ++k) {
      const Vertexx& v = vertices[k];
      sVertexx sv = stageCommon(v);
      sv.surfaceLink = refOf(v.surfaceLink);
      sv.outerLink = refOf(v.outerLink);
      sv.normal[0] = v.normal[0];
      sv.normal[1] = v.normal[1];
      sv.normal[2] = v.normal[2];
      out.vertices.push_back(std::move(sv));
    }
    const DualMesh* duals = rowOf(g.surfdualmesh, s);
    out.duals = stageDuals(duals, existingRecords(duals, countOf(g.surfdualsizepart, s)));
    const InterfaceWIN* faces = rowOf(g.surfinterfaceArray, s);
    out.interfaces = stageFaces(faces, existingRecords(faces, countOf(g.surfinterfacesizepart, s)));
  }
  // Only the flag goes into this model; the tetrahedra themselves have a model of their own,
  // TetraFileModel.
  m.tetraFlag = g.tetragridPresent;
  return m;
}

}  // namespace quorvel
