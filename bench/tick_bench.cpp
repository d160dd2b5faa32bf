#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdint>
#include <string>
#include <vector>

#include "core/clock_picture.h"
#include "core/opdate.h"
#include "core/picture_scaler.h"
#include "qt/qt_canvas.h"

namespace {

PixelBuffer BenchArtwork() {
  return ClockPicture::LoadArtwork();
}

// The picture as laid out on a 3840 x 2160 screen.
constexpr Size Size4K{2880, 2160};

// The artwork at the size it is shown, each pixel the nearest one's: what a larger drawing
// of the scene costs to tick is the same.
PixelBuffer BenchArtwork(Size size) {
  const PixelBuffer artwork = ClockPicture::LoadArtwork();
  PixelBuffer out(size.width, size.height);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      out.At(x, y) =
          artwork.At(x * artwork.Width() / size.width, y * artwork.Height() / size.height);
    }
  }
  return out;
}

// Picture pixels a tick reports: the screen compares every one of them with what it showed.
double ReportedPixels(const Region& region) {
  return static_cast<double>(region.Area());
}

// Every iteration shows the next time on both faces, `step` seconds on; every time a face
// has not shown since the faces were captured.
void RunTicks(benchmark::State& state, ClockPicture& picture, TDaySeconds step = 1,
              bool withinAMinute = false) {
  picture.CaptureFaces();
  TDaySeconds t = PackDaySeconds(10, 8, 0);
  picture.PaintBoxSekundePaint(t, t + SecondsPerHour);
  double reported = 0;
  for (auto _ : state) {
    t = (t + step) % SecondsPerDay;
    // Kept in one minute by going back to its second 0 instead of on to the next minute.
    if (withinAMinute && t % SecondsPerMinute == 0) t -= SecondsPerMinute;
    const Region changed = picture.PaintBoxSekundePaint(t, (t + SecondsPerHour) % SecondsPerDay);
    reported += ReportedPixels(changed);
  }
  state.counters["reported_px"] = benchmark::Counter(reported, benchmark::Counter::kAvgIterations);
}

// As the saver runs: a new second each tick, a new minute every sixtieth.
void BM_Tick(benchmark::State& state) {
  ClockPicture picture(MakeCanvas, BenchArtwork(), "QX0RZV");
  RunTicks(state, picture);
}
BENCHMARK(BM_Tick);
// Ten minutes of ticks, always the same ones: for counting instructions under callgrind.
BENCHMARK(BM_Tick)->Iterations(600);

// The two kinds of tick apart: only the second moved, or the minute did.
void BM_TickWithinAMinute(benchmark::State& state) {
  ClockPicture picture(MakeCanvas, BenchArtwork(), "QX0RZV");
  RunTicks(state, picture, 1, true);
}
BENCHMARK(BM_TickWithinAMinute);

void BM_TickNewMinute(benchmark::State& state) {
  ClockPicture picture(MakeCanvas, BenchArtwork(), "QX0RZV");
  RunTicks(state, picture, SecondsPerMinute + 1);
}
BENCHMARK(BM_TickNewMinute);

// Drawn at the size a 3840 x 2160 screen shows it: smooth hands laid over the artwork.
void BM_Tick4K(benchmark::State& state) {
  ClockPicture picture(MakeCanvas, BenchArtwork(Size4K), "QX0RZV");
  RunTicks(state, picture);
}
BENCHMARK(BM_Tick4K);

void BM_TickWithinAMinute4K(benchmark::State& state) {
  ClockPicture picture(MakeCanvas, BenchArtwork(Size4K), "QX0RZV");
  RunTicks(state, picture, 1, true);
}
BENCHMARK(BM_TickWithinAMinute4K);

// What a resize to 4K costs once: every second hand's stamp made.
void BM_CaptureFaces4K(benchmark::State& state) {
  const PixelBuffer artwork = BenchArtwork(Size4K);
  for (auto _ : state) {
    state.PauseTiming();
    ClockPicture picture(MakeCanvas, artwork, "QX0RZV");
    state.ResumeTiming();
    picture.CaptureFaces();
  }
}
BENCHMARK(BM_CaptureFaces4K)->Unit(benchmark::kMillisecond)->Iterations(5);

// A tick as a 3840 x 2160 screen shows it: the picture's tick, the changed pixels found and
// scaled for the screen. The 800 x 600 picture stretched (0), or drawn at that size and
// copied (1).
void BM_TickShown4K(benchmark::State& state) {
  const bool drawnAtSize = state.range(0) != 0;
  ClockPicture picture(MakeCanvas, drawnAtSize ? BenchArtwork(Size4K) : BenchArtwork(), "QX0RZV");
  PictureScaler scaler;
  scaler.SetPicture(&picture.Picture());
  scaler.SetTargetSize(Size4K);
  std::vector<std::uint32_t> out;
  picture.CaptureFaces();
  TDaySeconds t = PackDaySeconds(10, 8, 0);
  const auto show = [&](const Region& changed) {
    for (const Rect& r : scaler.ChangedTargetRegion(changed)) {
      out.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
      scaler.Scale(r, out.data(), static_cast<std::size_t>(r.width) * 4);
    }
  };
  show(picture.PaintBoxSekundePaint(t, t + SecondsPerHour));
  for (auto _ : state) {
    t = (t + 1) % SecondsPerDay;
    show(picture.PaintBoxSekundePaint(t, (t + SecondsPerHour) % SecondsPerDay));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TickShown4K)->Arg(0)->Arg(1);

void BM_TickLongCaption(benchmark::State& state) {
  ClockPicture picture(MakeCanvas, BenchArtwork(), std::string(50u << 20, 'W'));
  RunTicks(state, picture);
}
BENCHMARK(BM_TickLongCaption);

// The once-only cost of a 50 MB caption, paid when the window is created.
void BM_CreateWithLongCaption(benchmark::State& state) {
  const PixelBuffer artwork = BenchArtwork();
  const std::string caption(50u << 20, 'W');
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = caption;
    state.ResumeTiming();
    ClockPicture picture(MakeCanvas, artwork, std::move(copy));
    benchmark::DoNotOptimize(picture.Picture());
  }
}
BENCHMARK(BM_CreateWithLongCaption)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
