// A dense 3-D array: one contiguous block, x fastest, then y, then z (the byte
// order of the label files). Replaces nested per-axis pointer arrays, which
// cost far more memory and are slower to walk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/parallel_for.h"

namespace quorvel {

// Leaves new elements default-initialised (no write for plain values), so a
// volume's memory is first touched by the fill in reset, spread over the cores.
template <class T>
struct FirstTouchAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = FirstTouchAllocator<U>;
  };
  FirstTouchAllocator() = default;
  template <class U>
  FirstTouchAllocator(const FirstTouchAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T>
class Volume {
 public:
  Volume() = default;
  Volume(int nx, int ny, int nz, T fill = T()) { reset(nx, ny, nz, fill); }

  // Reallocates to the given extents, every element set to fill; negative
  // extents give an empty volume.
  void reset(int nx, int ny, int nz, T fill = T()) {
    if (nx <= 0 || ny <= 0 || nz <= 0) nx = ny = nz = 0;
    clear();  // the old block goes before the new one comes
    data_.resize(static_cast<size_t>(nx) * ny * nz);
    nx_ = nx;
    ny_ = ny;
    nz_ = nz;
    // Large volumes are filled in pieces on all cores: writing the pages
    // the first time costs more than the values.
    constexpr size_t kPiece = size_t(1) << 22;
    const size_t n = data_.size();
    if (n < 2 * kPiece) {
      std::fill(data_.begin(), data_.end(), fill);
      return;
    }
    parallelFor(int((n + kPiece - 1) / kPiece), [&](int k) {
      T* first = data_.data() + size_t(k) * kPiece;
      std::fill(first, first + std::min(kPiece, n - size_t(k) * kPiece), fill);
    });
  }
  // Releases the memory.
  void clear() {
    nx_ = ny_ = nz_ = 0;
    std::vector<T, FirstTouchAllocator<T>>().swap(data_);
  }

  int nx() const { return nx_; }
  int ny() const { return ny_; }
  int nz() const { return nz_; }
  bool empty() const { return data_.empty(); }
  size_t size() const { return data_.size(); }

  size_t index(int x, int y, int z) const { return (static_cast<size_t>(z) * ny_ + y) * nx_ + x; }
  bool contains(int x, int y, int z) const {
    return x >= 0 && y >= 0 && z >= 0 && x < nx_ && y < ny_ && z < nz_;
  }
  T& at(int x, int y, int z) { return data_[index(x, y, z)]; }
  const T& at(int x, int y, int z) const { return data_[index(x, y, z)]; }

  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  // The z-th slice: nx * ny elements, x fastest.
  T* slice(int z) { return data_.data() + static_cast<size_t>(z) * nx_ * ny_; }
  const T* slice(int z) const { return data_.data() + static_cast<size_t>(z) * nx_ * ny_; }

 private:
  int nx_ = 0, ny_ = 0, nz_ = 0;
  std::vector<T, FirstTouchAllocator<T>> data_;
};

}  // namespace quorvel
