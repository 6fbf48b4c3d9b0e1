/*
 * Keeps a registry of zeroed arrays keyed by start address, so that a bare pointer is enough to
 * find an array's length, size and corner storage. An address inside a record can likewise be
 * traced to the array around it, whose arena then supplies the corner range. Releasing an array
 * destroys that arena, so its ranges must not be used afterwards. The functions outside the
 * unnamed namespace take the registry's mutex before touching this shared state.
 */
#include "grid/kernel/record_arrays.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "grid/kernel/corner_list.h"

namespace quorvel {
namespace {

// Bump allocator for corner entries. Ranges are never freed one by one: a list
// that outgrows its range takes a bigger one, and everything goes when the
// record array goes.
class CornerArena {
 public:
  // The header lies directly before the returned entries, so it can be reached by stepping back
  // from them.
  DualMesh** allocate(const void* owner, int capacity) {
    const std::size_t bytes =
        sizeof(detail::CornerRangeHeader) + static_cast<std::size_t>(capacity) * sizeof(DualMesh*);
    // The tail of a block that is too short is abandoned: with 65000 of 65536 bytes used, a
    // 600-byte request opens a new block. A request above the block size gets a block of exactly
    // its own size.
    if (blocks_.empty() || used_ + bytes > blockBytes_) {
      const std::size_t size = bytes > kBlockBytes ? bytes : kBlockBytes;
      blocks_.emplace_back(new char[size]);
      blockBytes_ = size;
      used_ = 0;
      total_ += size;
    }
    char* at = blocks_.back().get() + used_;
    used_ += bytes;
    auto* header = new (at) detail::CornerRangeHeader{owner, 0, capacity};
    auto* entries = reinterpret_cast<DualMesh**>(header + 1);
    for (int k = 0; k < capacity; ++k) new (entries + k) DualMesh*(nullptr);
    return entries;
  }
  std::size_t bytes() const { return total_; }

 private:
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockBytes_ = 0;
  std::size_t used_ = 0;
  std::size_t total_ = 0;
};

struct ArrayEntry {
  std::size_t bytes = 0;
  std::int64_t count = 0;
  std::unique_ptr<CornerArena> arena;
};

struct Registry {
  std::map<std::uintptr_t, ArrayEntry> arrays;
  CornerArena loose;  // lists in records outside every registered array
  std::size_t arrayBytes = 0;
  std::size_t arenaBytes = 0;
  std::size_t limit = 0;
  std::mutex mutex;  // the program has one thread; tests and tools may have more
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

namespace detail {

void* allocateZeroed(std::int64_t count, std::size_t size) {
  if (count < 0 || size == 0) throw std::bad_alloc();
  if (count == 0) return nullptr;
  const auto n = static_cast<std::uint64_t>(count);
  // Checked before multiplying, because a wrapped product would record too few bytes.
  if (n > SIZE_MAX / size) throw std::bad_alloc();
  const std::size_t bytes = static_cast<std::size_t>(n) * size;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Only new arrays are refused here; corner blocks count towards the sum but are never checked
  // against the limit themselves.
  if (r.limit != 0 && r.arrayBytes + r.arenaBytes + bytes > r.limit) throw std::bad_alloc();
  void* p = std::calloc(static_cast<std::size_t>(n), size);
  if (p == nullptr) throw std::bad_alloc();
  ArrayEntry& e = r.arrays[reinterpret_cast<std::uintptr_t>(p)];
  e.bytes = bytes;
  e.count = count;
  r.arrayBytes += bytes;
  return p;
}

void releaseZeroed(void* p) {
  if (p == nullptr) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.arrays.find(reinterpret_cast<std::uintptr_t>(p));
  if (it == r.arrays.end()) return;
  r.arrayBytes -= it->second.bytes;
  // The arena's size has to be read before erase destroys it.
  if (it->second.arena) r.arenaBytes -= it->second.arena->bytes();
  r.arrays.erase(it);
  std::free(p);
}

std::int64_t registeredCount(const void* p) {
  if (p == nullptr) return -1;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.arrays.find(reinterpret_cast<std::uintptr_t>(p));
  return it == r.arrays.end() ? -1 : it->second.count;
}

DualMesh** allocateCornerRange(const void* owner, int capacity) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto at = reinterpret_cast<std::uintptr_t>(owner);
  CornerArena* arena = &r.loose;
  // Finds the first array starting after the owner; the one before it is the only possible holder.
  // With arrays at 1000 (200 bytes) and 2000, owner 1100 steps back to 1000 and lies inside, while
  // 1300 falls to the loose arena.
  auto it = r.arrays.upper_bound(at);
  if (it != r.arrays.begin()) {
    --it;
    if (at < it->first + it->second.bytes) {
      if (!it->second.arena) it->second.arena = std::make_unique<CornerArena>();
      arena = it->second.arena.get();
    }
  }
  const std::size_t before = arena->bytes();
  DualMesh** entries = arena->allocate(owner, capacity);
  // Grows only when a new block was opened; loose blocks stay uncounted.
  if (arena != &r.loose) r.arenaBytes += arena->bytes() - before;
  return entries;
}

}  // namespace detail

std::size_t recordMemoryInUse() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.arrayBytes + r.arenaBytes;
}

void setRecordAllocationLimit(std::size_t bytes) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.limit = bytes;
}

}  // namespace quorvel
