#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <string>

#include "saver/clock_picture.h"
#include "time/opdate.h"

namespace {

// The embedded artwork when the build has it, a plain night blue otherwise.
QImage BenchArtwork() {
  QImage artwork = ClockPicture::LoadArtwork();
  if (artwork.size() != QSize(800, 600)) {
    artwork = QImage(800, 600, QImage::Format_RGB32);
    artwork.fill(QColor(10, 20, 60));
  }
  return artwork;
}

// Every iteration shows a new second on both faces, so both are erased and redrawn.
void RunTicks(benchmark::State& state, ClockPicture& picture) {
  picture.CaptureFaces();
  TDaySeconds t = PackDaySeconds(10, 8, 0);
  picture.PaintBoxSekundePaint(t, t);
  for (auto _ : state) {
    t = (t + 1) % SecondsPerDay;
    benchmark::DoNotOptimize(picture.PaintBoxSekundePaint(t, t + SecondsPerHour));
  }
}

void BM_Tick(benchmark::State& state) {
  ClockPicture picture(BenchArtwork(), "QX0RZV");
  RunTicks(state, picture);
}
BENCHMARK(BM_Tick);

void BM_TickLongCaption(benchmark::State& state) {
  ClockPicture picture(BenchArtwork(), std::string(50u << 20, 'W'));
  RunTicks(state, picture);
}
BENCHMARK(BM_TickLongCaption);

// The once-only cost of a 50 MB caption, paid when the window is created.
void BM_CreateWithLongCaption(benchmark::State& state) {
  const QImage artwork = BenchArtwork();
  const std::string caption(50u << 20, 'W');
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = caption;
    state.ResumeTiming();
    ClockPicture picture(artwork, std::move(copy));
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
