// HeapTable and HeapArray: a fixed rows x columns table of plain values on the heap,
// zero-filled without touching its pages, indexed table[row][column]. The
// grid's history and series tables (hundreds of megabytes at their fixed
// sizes) are HeapTables, so a grid object itself stays small.
#pragma once

#include <cstddef>
#include <cstdint>

#include "grid/kernel/record_arrays.h"

namespace quorvel {

template <class T>
class HeapTable {
 public:
  // Throws std::bad_alloc when the memory cannot be had.
  HeapTable(std::int64_t rows, std::int64_t columns)
      : data_(allocateRecords<T>(rows * columns)), rows_(rows), columns_(columns) {}
  ~HeapTable() { releaseRecords(data_); }
  HeapTable(const HeapTable&) = delete;
  HeapTable& operator=(const HeapTable&) = delete;

  T* operator[](std::int64_t row) { return data_ + row * columns_; }
  const T* operator[](std::int64_t row) const { return data_ + row * columns_; }

  std::int64_t rows() const { return rows_; }
  std::int64_t columns() const { return columns_; }
  T* data() { return data_; }
  const T* data() const { return data_; }

 private:
  T* data_;
  std::int64_t rows_;
  std::int64_t columns_;
};

// The one-row form: a fixed-length array on the heap, zero-filled.
template <class T>
class HeapArray {
 public:
  explicit HeapArray(std::int64_t size) : data_(allocateRecords<T>(size)), size_(size) {}
  ~HeapArray() { releaseRecords(data_); }
  HeapArray(const HeapArray&) = delete;
  HeapArray& operator=(const HeapArray&) = delete;

  T& operator[](std::int64_t k) { return data_[k]; }
  const T& operator[](std::int64_t k) const { return data_[k]; }
  std::int64_t size() const { return size_; }
  T* data() { return data_; }
  const T* data() const { return data_; }

 private:
  T* data_;
  std::int64_t size_;
};

}  // namespace quorvel
