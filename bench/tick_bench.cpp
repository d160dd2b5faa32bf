#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <string>

#include "core/clock_picture.h"
#include "core/opdate.h"
#include "qt/qt_canvas.h"

namespace {

PixelBuffer BenchArtwork() {
  return ClockPicture::LoadArtwork();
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
