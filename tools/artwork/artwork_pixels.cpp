// Writes a picture as a C++ source of its pixels, for core/artwork.h. Runs on the build
// host, also when the program is built for another system.
//   artwork_pixels IN.png OUT.cpp

#include <QImage>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: artwork_pixels IN.png OUT.cpp\n");
    return 2;
  }
  const QImage read(QString::fromLocal8Bit(argv[1]));
  if (read.isNull()) {
    std::fprintf(stderr, "dualclock: %s cannot be read as a picture\n", argv[1]);
    return 1;
  }
  const QImage image = read.convertToFormat(QImage::Format_RGB32);
  QByteArray out;
  out += "// Made from " + QByteArray(argv[1]).split('/').last() + " by artwork_pixels.\n";
  out += "#include \"core/artwork.h\"\n\n";
  out += "const int ArtworkWidth = " + QByteArray::number(image.width()) + ";\n";
  out += "const int ArtworkHeight = " + QByteArray::number(image.height()) + ";\n";
  out += "const std::uint32_t ArtworkPixels[] = {\n";
  char cell[16];
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      std::snprintf(cell, sizeof cell, "0x%08X,", static_cast<unsigned>(line[x] | 0xFF000000u));
      out += cell;
      out += (x % 8 == 7 || x == image.width() - 1) ? '\n' : ' ';
    }
  }
  out += "};\n";
  // Written whole or not at all, so that a failed run never leaves half a source behind.
  QSaveFile file(QString::fromLocal8Bit(argv[2]));
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
    std::fprintf(stderr, "dualclock: %s cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
