// The picture the saver should show at a size, drawn here as dualclock.scr draws it: the
// artwork for that size, GDI's canvas, the faces at a moment as Windows' zone sees it and
// the settings file's caption and offsets. Written as a binary PPM for the end-to-end test
// to lay over its screenshot.
//   win32_picture_probe WIDTH HEIGHT EPOCH SETTINGS OUT.ppm
// windows.h first: it renames TextOut, and the canvas must be declared under one name.
#include "win32/win32_canvas.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "artwork/artwork_loader.h"
#include "core/clock_picture.h"
#include "core/opdate.h"
#include "core/settings_file.h"
#include "core/settings_format.h"
#include "win32/win32_clock.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: win32_picture_probe WIDTH HEIGHT EPOCH SETTINGS OUT.ppm\n");
    return 2;
  }
  const Size size{std::atoi(argv[1]), std::atoi(argv[2])};
  const long long epoch = std::strtoll(argv[3], nullptr, 10);
  if (size.IsEmpty()) {
    std::fprintf(stderr, "win32_picture_probe: no size\n");
    return 2;
  }
  const SettingsRecord settings = ReadSettingsFile(argv[4]);
  ClockPicture picture(MakeCanvas, LoadArtworkFor(size),
                       settings.caption.value_or(std::string(DefaultCaption)));
  picture.CaptureFaces();
  const ClockReading now = WindowsReadingAt(epoch, 0);
  const FaceOffsets offsets = OffsetsOf(settings);
  picture.PaintBoxSekundePaint(LocalFaceTime(now, offsets), UtcFaceTime(now, offsets));

  const PixelBuffer& pixels = picture.Picture();
  std::vector<unsigned char> bytes;
  bytes.reserve(static_cast<std::size_t>(pixels.Width()) * pixels.Height() * 3);
  for (int y = 0; y < pixels.Height(); ++y) {
    for (int x = 0; x < pixels.Width(); ++x) {
      const Pixel p = pixels.At(x, y);
      bytes.push_back(static_cast<unsigned char>(p >> 16));
      bytes.push_back(static_cast<unsigned char>(p >> 8));
      bytes.push_back(static_cast<unsigned char>(p));
    }
  }
  std::FILE* out = std::fopen(argv[5], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "win32_picture_probe: cannot write %s\n", argv[5]);
    return 1;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", pixels.Width(), pixels.Height());
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
