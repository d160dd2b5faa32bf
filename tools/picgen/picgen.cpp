// Draws the saver's 800 x 600 picture: a night landscape with a radio mast and the two clock
// dials (LOCAL, UTC) whose hands the saver draws.
//   picgen OUTPUT.png          draw the picture, check it and write it
//   picgen --check PICTURE.png check an existing picture
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "tools/picgen/check.h"
#include "tools/picgen/dial.h"
#include "tools/picgen/font.h"
#include "tools/picgen/scene.h"

namespace {

int Report(const QStringList& problems) {
  for (const QString& problem : problems) std::fprintf(stderr, "picgen: %s\n", qPrintable(problem));
  return problems.isEmpty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing is shown; this also lets it run on a machine without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() == 3 && args[1] == QLatin1String("--check")) {
    return Report(picgen::PngFileProblems(args[2]));
  }
  if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
    std::fprintf(stderr, "usage: picgen OUTPUT.png | picgen --check PICTURE.png\n");
    return 2;
  }
  if (!picgen::FontIsAvailable()) return 1;

  QImage image(picgen::kPictureWidth, picgen::kPictureHeight, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    picgen::PaintScene(painter);
    picgen::PaintDials(painter);
  }
  // A picture the saver cannot use is not written at all.
  if (Report(picgen::PictureProblems(image)) != 0) return 1;
  // 24-bit true colour, no alpha channel.
  if (!image.convertToFormat(QImage::Format_RGB888).save(args[1], "PNG")) {
    std::fprintf(stderr, "picgen: cannot write %s\n", qPrintable(args[1]));
    return 1;
  }
  return 0;
}
