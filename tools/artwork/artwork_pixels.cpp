// Writes a picture as a C++ source of its pixels, for core/artwork.h, or PNG files as a
// C++ source of their bytes, for artwork/stored_drawings.h. Runs on the build host, also
// when the program is built for another system.
//   artwork_pixels IN.png OUT.cpp
//   artwork_pixels --png-bytes OUT.cpp IN.png...

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool WriteWhole(const char* path, const QByteArray& out) {
  // Written whole or not at all, so that a failed run never leaves half a source behind.
  QSaveFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
    std::fprintf(stderr, "dualclock: %s cannot be written\n", path);
    return false;
  }
  return true;
}

// The bytes as one string literal: compilers take megabytes of those in a moment, where an
// initialiser list of as many numbers costs seconds and hundreds of megabytes.
void AppendLiteral(QByteArray& out, const QByteArray& bytes) {
  out += "    \"";
  int column = 0;
  char escape[8];
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    // Octal escapes always of three digits, so that a digit after one stays a digit.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"' && byte != '?') {
      out += ch;
      ++column;
    } else {
      std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(byte));
      out += escape;
      column += 4;
    }
    if (column >= 96) {
      out += "\"\n    \"";
      column = 0;
    }
  }
  out += "\"";
}

// Each PNG as it is, with its size from its header, smallest first.
int WritePngBytes(const char* outPath, int count, char** inPaths) {
  struct Drawing {
    QByteArray name;
    QSize size;
    QByteArray bytes;
  };
  std::vector<Drawing> drawings;
  for (int i = 0; i < count; ++i) {
    QFile file(QString::fromLocal8Bit(inPaths[i]));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!size.isValid()) {
      std::fprintf(stderr, "dualclock: %s cannot be read as a PNG picture\n", inPaths[i]);
      return 1;
    }
    drawings.push_back({QByteArray(inPaths[i]).split('/').last(), size, bytes});
  }
  std::sort(drawings.begin(), drawings.end(),
            [](const Drawing& a, const Drawing& b) { return a.size.width() < b.size.width(); });
  QByteArray out;
  out += "// Made by artwork_pixels --png-bytes.\n";
  out += "#include \"artwork/stored_drawings.h\"\n\n";
  out += "std::span<const StoredDrawing> StoredDrawings() {\n";
  out += "  static const StoredDrawing drawings[] = {\n";
  for (const Drawing& d : drawings) {
    out += "  {" + QByteArray::number(d.size.width()) + ", " + QByteArray::number(d.size.height()) +
           ", \"" + d.name + "\", " + QByteArray::number(d.bytes.size()) + ",\n";
    AppendLiteral(out, d.bytes);
    out += "},\n";
  }
  out += "  };\n";
  out += "  return drawings;\n";
  out += "}\n";
  return WriteWhole(outPath, out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && QByteArray(argv[1]) == "--png-bytes") {
    return WritePngBytes(argv[2], argc - 3, argv + 3);
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: artwork_pixels IN.png OUT.cpp\n"
                 "       artwork_pixels --png-bytes OUT.cpp IN.png...\n");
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
  return WriteWhole(argv[2], out) ? 0 : 1;
}
