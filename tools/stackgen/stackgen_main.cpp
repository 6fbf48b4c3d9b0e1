// quorvel-stackgen DIR STEM [WIDTH HEIGHT SLICES BLOBS SEED]: writes a
// synthetic two-channel z-stack DIR/STEM100.png, DIR/STEM101.png, ...
#include <QCoreApplication>
#include <QStringList>
#include <iostream>

#include "tools/stackgen/stackgen.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3 || args.size() > 8) {
    std::cerr << "usage: quorvel-stackgen DIR STEM [WIDTH HEIGHT SLICES BLOBS SEED]" << std::endl;
    return 2;
  }
  quorvel::stackgen::StackLayout layout;
  // Arguments 3 to 6 land here by position, so the order must match the usage line; argument 7,
  // the seed, is unsigned and set apart.
  int* fields[] = {&layout.width, &layout.height, &layout.slices, &layout.blobCount};
  for (int i = 3; i < args.size(); ++i) {
    bool ok = false;
    const int v = args[i].toInt(&ok);
    // Width, height and slices (3 to 5) must be at least 1, while 0 blobs or seed 0 is accepted.
    if (!ok || v < 0 || (i < 6 && v < 1)) {
      std::cerr << "quorvel-stackgen: bad number " << args[i].toLocal8Bit().constData()
                << std::endl;
      return 2;
    }
    if (i < 7)
      *fields[i - 3] = v;
    else
      layout.seed = unsigned(v);
  }
  // Status 1 means the stack could not be written, 2 a bad command line.
  return quorvel::stackgen::writeStack(args[1], args[2], layout) ? 0 : 1;
}
