// CornerList: the compact list of DualMesh pointers behind a cell's corners
// (up to 500) and a face's corners (up to 200). A record holds only a pointer
// and a count; the entries live in the arena of the record array the list sits
// in (see record_arrays.h) and go away with that array.
//
// Records are plain data and get copied whole (site arrays are compacted by
// copying records). A copy shares the original's entries. The first change
// through the copy moves the copy to entries of its own, so the original
// never sees it. The original keeps its entries in place: what it appends
// stays beyond the count a copy reads, but set() on an existing slot and a
// reorder through mutableData() change the entries every sharing copy reads.
#pragma once

#include <cstdint>

struct DualMesh;

namespace quorvel {
namespace detail {

// Sits in the arena right before a list's entries.
struct CornerRangeHeader {
  const void* owner;      // the list that may change these entries in place
  std::int32_t count;     // entries the owner holds
  std::int32_t capacity;  // entries in this range
};

// A fresh range of at least `capacity` entries for the list at `owner`, taken
// from the arena of the record array that contains `owner` (a shared arena
// for lists outside every record array). Throws std::bad_alloc.
DualMesh** allocateCornerRange(const void* owner, int capacity);

inline CornerRangeHeader* headerOf(DualMesh** entries) {
  return reinterpret_cast<CornerRangeHeader*>(entries) - 1;
}

}  // namespace detail

template <int Limit>
class CornerList {
 public:
  static constexpr int kLimit = Limit;

  int size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Entry k, or null past the stored entries (slots beyond the corners of a
  // face read as empty, as the fixed slots of a face would).
  DualMesh* operator[](int k) const { return (k >= 0 && k < count_) ? slots_[k] : nullptr; }
  DualMesh* const* begin() const { return slots_; }
  DualMesh* const* end() const { return slots_ + count_; }

  // Empties the list; the entries stay with any copy that shares them.
  void clear() {
    slots_ = nullptr;
    count_ = 0;
  }

  // Appends c; false (and nothing stored) when the list holds Limit entries.
  bool append(DualMesh* c) {
    if (count_ >= Limit) return false;
    ensureOwned(count_ + 1);
    slots_[count_] = c;
    setCount(count_ + 1);
    return true;
  }

  // Appends c unless it is stored already. False only when c is new and the
  // list is full.
  bool insertUnique(DualMesh* c) {
    for (int k = 0; k < count_; ++k) {
      if (slots_[k] == c) return true;
    }
    return append(c);
  }

  // Replaces the entries by list[0..n-1]; false (list unchanged) when n is
  // negative or above Limit.
  bool assign(DualMesh* const* list, int n) {
    if (n < 0 || n > Limit) return false;
    clear();
    if (n == 0) return true;
    ensureOwned(n);
    for (int k = 0; k < n; ++k) slots_[k] = list[k];
    setCount(n);
    return true;
  }

  // Stores c in slot k (0 <= k < Limit), filling skipped entries with null.
  bool set(int k, DualMesh* c) {
    if (k < 0 || k >= Limit) return false;
    const int n = k + 1 > count_ ? k + 1 : count_;
    ensureOwned(n);
    for (int j = count_; j < k; ++j) slots_[j] = nullptr;
    slots_[k] = c;
    setCount(n);
    return true;
  }

  // The entries for reordering in place (size() of them).
  DualMesh** mutableData() {
    if (count_ > 0) ensureOwned(count_);
    return slots_;
  }

 private:
  bool owned(int needed) const {
    if (slots_ == nullptr) return false;
    const detail::CornerRangeHeader* h = detail::headerOf(slots_);
    return h->owner == this && h->count == count_ && needed <= h->capacity;
  }

  // Makes the entries this list's own with room for `needed` entries, keeping
  // the current entries.
  void ensureOwned(int needed) {
    if (owned(needed)) return;
    int capacity = 2 * count_;
    if (capacity < needed) capacity = needed;
    if (capacity < 8) capacity = 8;
    if (capacity > Limit) capacity = Limit;
    DualMesh** fresh = detail::allocateCornerRange(this, capacity);
    for (int k = 0; k < count_; ++k) fresh[k] = slots_[k];
    slots_ = fresh;
    detail::headerOf(slots_)->count = count_;
  }

  void setCount(int n) {
    count_ = n;
    detail::headerOf(slots_)->count = n;
  }

  DualMesh** slots_ = nullptr;
  std::int32_t count_ = 0;
};

}  // namespace quorvel
