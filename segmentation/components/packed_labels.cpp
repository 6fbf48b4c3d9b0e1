/*
 * Run-length encodes each slice on its own, so slices can be packed in parallel and read back one
 * at a time; LabelSlices hides the form, handing out a full volume's own slice or decoding into
 * the caller's buffer.
 */
#include "segmentation/components/packed_labels.h"

#include <algorithm>

#include "platform/parallel_for.h"

namespace quorvel {

void PackedLabels::pack(const Volume<int>& labels) {
  clear();
  nx_ = labels.nx();
  ny_ = labels.ny();
  nz_ = labels.nz();
  slices_.resize(static_cast<size_t>(nz_));
  const size_t plane = static_cast<size_t>(nx_) * ny_;
  parallelFor(nz_, [&](int z) {
    const int* v = labels.slice(z);
    auto& runs = slices_[z];
    for (size_t i = 0; i < plane;) {
      // Runs cross row ends but stop at the slice's end: 7 7 0 0 0 becomes (7, 2), (0, 3), and the
      // lengths add up to nx * ny.
      size_t end = i + 1;
      while (end < plane && v[end] == v[i]) ++end;
      runs.emplace_back(v[i], static_cast<uint32_t>(end - i));
      i = end;
    }
    runs.shrink_to_fit();
  });
}

void PackedLabels::clear() {
  nx_ = ny_ = nz_ = 0;
  std::vector<std::vector<std::pair<int32_t, uint32_t>>>().swap(slices_);
}

void PackedLabels::unpackSlice(int z, int* out) const {
  for (const auto& run : slices_[z]) out = std::fill_n(out, run.second, run.first);
}

const int* LabelSlices::slice(int z, std::vector<int>& scratch) const {
  if (full_) return full_->slice(z);
  scratch.resize(static_cast<size_t>(packed_->nx()) * packed_->ny());
  packed_->unpackSlice(z, scratch.data());
  return scratch.data();
}

}  // namespace quorvel
