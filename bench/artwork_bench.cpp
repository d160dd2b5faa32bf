// The artwork at one size as the saver loads it: decoding the stored drawing and bringing
// it to size, timed, and the peak resident memory that takes.
//   artwork_bench WxH [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "artwork/artwork_loader.h"

namespace {

// VmHWM or VmRSS from /proc/self/status, in kB.
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Size size;
  if (argc < 2 || std::sscanf(argv[1], "%dx%d", &size.width, &size.height) != 2) {
    std::fprintf(stderr, "usage: artwork_bench WxH [rounds]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const StoredDrawing* drawing = ChooseDrawing(StoredDrawings(), size);
  const long rssBefore = StatusKb("VmRSS");
  std::vector<double> ms;
  long rssHolding = 0;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    PixelBuffer artwork = LoadArtworkFor(size);
    const auto end = std::chrono::steady_clock::now();
    if (artwork.GetSize() != size && drawing) {
      std::fprintf(stderr, "artwork_bench: got %dx%d\n", artwork.Width(), artwork.Height());
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    rssHolding = StatusKb("VmRSS");
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%dx%d from %s: median %.1f ms, fastest %.1f ms (%d rounds)\n", size.width,
              size.height, drawing ? drawing->name : "the built-in artwork", ms[ms.size() / 2],
              ms.front(), rounds);
  std::printf("resident: %ld kB before, %ld kB holding the result, peak %ld kB (+%ld kB)\n",
              rssBefore, rssHolding, StatusKb("VmHWM"), StatusKb("VmHWM") - rssBefore);
  return 0;
}
