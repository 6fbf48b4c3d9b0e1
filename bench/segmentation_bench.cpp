// The segmentation steps on a generated two-channel stack of cell-like blobs:
// load -> threshold -> label and filter -> measure, with wall time and peak
// resident memory of each step; then the labelling against the plain
// transcription of its scheme on a smaller blob stack, which must give the
// same labels.
//
//   segmentation_bench [WIDTH HEIGHT SLICES [CMP_WIDTH CMP_HEIGHT CMP_SLICES]]
// defaults 1024 1024 100 and 512 512 50; a comparison size of 0 skips it.
#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/log.h"
#include "segmentation/components/component_labeling.h"
#include "segmentation/surface_tesselation.h"
#include "tools/stackgen/stackgen.h"
// The plain transcription lives with the tests; the benchmark builds it in.
#include "tests/segmentation/component_reference_fixtures.cpp"

namespace {

// A memory figure of /proc/self/status in MB: VmHWM the peak resident set
// since the last reset, VmRSS the resident set now.
double statusMegabytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
  return 0;
}
double peakMegabytes() { return statusMegabytes("VmHWM"); }
double residentMegabytes() { return statusMegabytes("VmRSS"); }
// Starts a new peak from the current resident set (Linux clear_refs 5).
bool resetPeak() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
  return static_cast<bool>(f);
}

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a) {
  return std::chrono::duration<double>(Clock::now() - a).count();
}

quorvel::stackgen::StackLayout blobLayout(int w, int h, int n) {
  quorvel::stackgen::StackLayout layout;
  layout.width = w;
  layout.height = h;
  layout.slices = n;
  layout.minRadius = 6;
  layout.maxRadius = 16;
  // About one cell per 175 pixels of a slice area: a dense tissue, roughly a
  // fifth of the voxels in a class.
  layout.blobCount = int(double(w) * h * n / 100.0 / 175.0 * 1.0);
  layout.seed = 2024;
  return layout;
}

struct Step {
  const char* name;
  double seconds, peak;
};

void pipeline(int w, int h, int n) {
  QTemporaryDir dir;
  const auto layout = blobLayout(w, h, n);
  auto t = Clock::now();
  if (!quorvel::stackgen::writeStack(dir.path(), "slice", layout)) return;
  std::printf("generated %dx%dx%d stack with %d green cells in %.1f s\n", w, h, n, layout.blobCount,
              seconds(t));
  std::fflush(stdout);

  std::ostringstream sink;  // the progress lines are not the subject here
  quorvel::ScopedLogCapture capture(sink);
  SurfaceTesselation st(dir.path(), n, "slice", 40, 40, 1.0, 1.0, 20);
  const bool perStep = resetPeak();
  Step steps[4] = {{"load", 0, 0}, {"threshold", 0, 0}, {"label+filter", 0, 0}, {"measure", 0, 0}};
  t = Clock::now();
  st.loadImageStack(dir.path(), n, "slice");
  steps[0] = {"load", seconds(t), peakMegabytes()};
  resetPeak();
  t = Clock::now();
  st.applyThreshold(dir.path());
  steps[1] = {"threshold", seconds(t), peakMegabytes()};
  resetPeak();
  t = Clock::now();
  st.labelAndFilterComponents();
  steps[2] = {"label+filter", seconds(t), peakMegabytes()};
  resetPeak();
  t = Clock::now();
  st.measureSurfacesAndInterfaces();
  steps[3] = {"measure", seconds(t), peakMegabytes()};
  for (const Step& s : steps)
    std::printf("%-13s %8.2f s   peak resident %8.1f MB%s\n", s.name, s.seconds, s.peak,
                perStep ? "" : " (since start)");
  std::printf("resident after the steps %.1f MB; green components %d, blue %d, interface %d\n",
              residentMegabytes(), st.NumberGreenComponents, st.NumberBlueComponents,
              st.TotalInterfaceArea);
  std::fflush(stdout);
}

void compare(int w, int h, int n) {
  QTemporaryDir dir;
  const auto layout = blobLayout(w, h, n);
  if (!quorvel::stackgen::writeStack(dir.path(), "slice", layout)) return;
  std::ostringstream sink;
  quorvel::ScopedLogCapture capture(sink);
  SurfaceTesselation st(dir.path(), n, "slice", 40, 40, 1.0, 1.0, 20);
  st.loadImageStack(dir.path(), n, "slice");
  st.applyThreshold(dir.path());
  for (short key : {short(kClassGreen), short(kClassBlue)}) {
    std::ostringstream fastLog, refLog;
    quorvel::Volume<int> fast, ref;
    auto t = Clock::now();
    const int a = quorvel::labelClassComponents(st.classMap, key, st.xrange, st.yrange, st.nslices,
                                                st.zReplicationFactor, fast, fastLog);
    const double tf = seconds(t);
    t = Clock::now();
    const auto& cm = st.classMap;
    const int b =
        referenceLabelling([&](int x, int y, int z) { return cm.at(x, y, z) == key; }, st.xrange,
                           st.yrange, st.nslices, st.zReplicationFactor, ref, refLog);
    const double tr = seconds(t);
    size_t differ = 0;
    for (size_t i = 0; i < fast.size(); ++i) differ += fast.data()[i] != ref.data()[i];
    std::printf(
        "labelling class %d on %dx%dx%d: %.3f s, plain scheme %.2f s (x%.1f); labels %s, "
        "count %d/%d, lines %s\n",
        key, w, h, n, tf, tr, tr / tf, differ == 0 ? "identical" : "DIFFER", a, b,
        fastLog.str() == refLog.str() ? "identical" : "DIFFER");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int v[6] = {1024, 1024, 100, 512, 512, 50};
  for (int i = 1; i < argc && i <= 6; ++i) v[i - 1] = std::atoi(argv[i]);
  if (v[0] > 2 && v[1] > 2 && v[2] > 0) pipeline(v[0], v[1], v[2]);
  if (v[3] > 2 && v[4] > 2 && v[5] > 0) compare(v[3], v[4], v[5]);
  return 0;
}
