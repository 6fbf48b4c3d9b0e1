// A dense 3-D array: one contiguous block, x fastest, then y, then z (the byte
// order of the label files). Replaces nested per-axis pointer arrays, which
// cost far more memory and are slower to walk.
#pragma once

#include <cstddef>
#include <vector>

namespace quorvel {

template <class T>
class Volume {
 public:
  Volume() = default;
  Volume(int nx, int ny, int nz, T fill = T()) { reset(nx, ny, nz, fill); }

  // Reallocates to the given extents, every element set to fill; negative
  // extents give an empty volume.
  void reset(int nx, int ny, int nz, T fill = T()) {
    if (nx <= 0 || ny <= 0 || nz <= 0) nx = ny = nz = 0;
    nx_ = nx;
    ny_ = ny;
    nz_ = nz;
    data_.assign(static_cast<size_t>(nx) * ny * nz, fill);
  }
  // Releases the memory.
  void clear() {
    nx_ = ny_ = nz_ = 0;
    std::vector<T>().swap(data_);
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
  std::vector<T> data_;
};

}  // namespace quorvel
