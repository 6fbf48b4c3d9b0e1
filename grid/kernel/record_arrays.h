// Record arrays of the grid: zero-filled heap arrays of plain records that
// remember their length and own the corner slots of the CornerLists inside
// them. calloc leaves untouched pages unmapped, so generous capacities cost
// only what is written. Every array a grid operation allocates comes from
// allocateRecords and goes back through releaseRecords (or releaseRows for a
// table of rows), which is how the grid frees exactly what exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace quorvel {
namespace detail {

// Zero-filled storage for count objects of `size` bytes; nullptr for count 0.
// Throws std::bad_alloc when the heap (or the test limit) refuses, and for a
// negative count.
void* allocateZeroed(std::int64_t count, std::size_t size);
// Frees storage from allocateZeroed together with its corner slots; ignores
// nullptr and pointers it did not hand out.
void releaseZeroed(void* p);
// Element count of an array from allocateZeroed; -1 for anything else.
std::int64_t registeredCount(const void* p);

}  // namespace detail

template <class T>
T* allocateRecords(std::int64_t count) {
  static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                "record arrays hold plain records");
  return static_cast<T*>(detail::allocateZeroed(count, sizeof(T)));
}

template <class T>
void releaseRecords(T*& p) {
  detail::releaseZeroed(p);
  p = nullptr;
}

// Length of an array from allocateRecords; 0 for nullptr or a foreign pointer.
template <class T>
std::int64_t recordCount(const T* p) {
  const std::int64_t n = detail::registeredCount(p);
  return n < 0 ? 0 : n;
}

// Entries of p that may be read when count are claimed: count, but never
// more than the array holds when it came from allocateRecords (a foreign
// array is taken at its word); 0 for nullptr or a negative count.
template <class T>
int existingRecords(const T* p, std::int64_t count) {
  if (p == nullptr || count <= 0) return 0;
  const std::int64_t allocated = recordCount(p);
  if (allocated > 0 && count > allocated) count = allocated;
  return count > INT32_MAX ? INT32_MAX : static_cast<int>(count);
}

// Releases every row of a table from allocateRecords<T*>, then the table.
template <class T>
void releaseRows(T**& rows) {
  if (rows == nullptr) return;
  const std::int64_t n = recordCount(rows);
  for (std::int64_t r = 0; r < n; ++r) releaseRecords(rows[r]);
  releaseRecords(rows);
}

// Bytes held by record arrays and their corner slots, all grids together.
std::size_t recordMemoryInUse();

// Tests: allocations that would take recordMemoryInUse() past `bytes` throw
// std::bad_alloc; 0 removes the limit.
void setRecordAllocationLimit(std::size_t bytes);

}  // namespace quorvel
