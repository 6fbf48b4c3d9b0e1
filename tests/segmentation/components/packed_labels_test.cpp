// Packed label volumes give back every slice as it was.
#include "segmentation/components/packed_labels.h"

#include <gtest/gtest.h>

#include "platform/random15.h"

namespace {

TEST(PackedLabels, SlicesComeBackUnchanged) {
  // A fixed seed makes every run test the same volumes.
  quorvel::seedRandom15(99);
  for (int rep = 0; rep < 20; ++rep) {
    const int nx = 1 + quorvel::random15() % 20, ny = 1 + quorvel::random15() % 20;
    // Zero slices can occur; then just the three dimensions are compared.
    const int nz = quorvel::random15() % 5;
    quorvel::Volume<int> labels(nx, ny, nz, 0);
    // Runs of random length and value (labels, 0 and -2), crossing rows.
    for (size_t i = 0; i < labels.size();) {
      // About a quarter of the runs are -2. The rest are multiples of 40000 up to 200000, too
      // large for 16 bits.
      const int value = quorvel::random15() % 4 == 0 ? -2 : quorvel::random15() % 6 * 40000;
      for (int n = 1 + quorvel::random15() % 9; n > 0 && i < labels.size(); --n)
        labels.data()[i++] = value;
    }
    quorvel::PackedLabels packed;
    packed.pack(labels);
    ASSERT_EQ(packed.nx(), labels.nx());
    ASSERT_EQ(packed.ny(), labels.ny());
    ASSERT_EQ(packed.nz(), labels.nz());
    const quorvel::LabelSlices slices(packed);
    // The same scratch vector serves all slices of a volume, so leftovers from one slice must not
    // show in the next.
    std::vector<int> scratch;
    for (int z = 0; z < nz; ++z) {
      const int* s = slices.slice(z, scratch);
      for (int i = 0; i < nx * ny; ++i) ASSERT_EQ(s[i], labels.slice(z)[i]) << rep << " " << z;
    }
  }
}

}  // namespace
