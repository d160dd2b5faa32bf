// Draws the saver's picture: a night landscape with a radio mast and the two clock dials
// (LOCAL, UTC) whose hands the saver draws. 800 x 600 by default; larger for screens that
// show it at their own pixels.
//   picgen OUTPUT.png                  draw the 800 x 600 picture, check it and write it
//   picgen --size WxH OUTPUT.png       the same drawing at W x H (4:3, at least 800 x 600)
//   picgen --check PICTURE.png [REFERENCE.png]
//                                      check an existing picture; a larger one is also compared
//                                      with the 800 x 600 one (default: bild.png beside it)
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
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

int Usage() {
  std::fprintf(stderr,
               "usage: picgen [--size WxH] OUTPUT.png | picgen --check PICTURE.png "
               "[REFERENCE.png]\n");
  return 2;
}

// The drawing is made in 800 x 600 picture units and scaled as a whole, so a larger picture
// is the same vector drawing with every edge anti-aliased at its own pixels, not an
// enlargement of the small one's pixels.
QImage Draw(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  if (size != QSize(picgen::kPictureWidth, picgen::kPictureHeight)) {
    painter.scale(static_cast<double>(size.width()) / picgen::kPictureWidth,
                  static_cast<double>(size.height()) / picgen::kPictureHeight);
  }
  picgen::PaintScene(painter);
  picgen::PaintDials(painter);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing is shown; this also lets it run on a machine without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = QGuiApplication::arguments();
  args.removeFirst();
  if (!args.isEmpty() && args[0] == QLatin1String("--check")) {
    if (args.size() != 2 && args.size() != 3) return Usage();
    const QString reference =
        args.size() == 3 ? args[2] : QFileInfo(args[1]).dir().filePath(QStringLiteral("bild.png"));
    return Report(picgen::PngFileProblems(args[1], reference));
  }
  QSize size(picgen::kPictureWidth, picgen::kPictureHeight);
  if (!args.isEmpty() && args[0] == QLatin1String("--size")) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d{3,5})x(\\d{3,5})$")).match(args.value(1));
    if (!match.hasMatch()) return Usage();
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    args.remove(0, 2);
  }
  if (args.size() != 1 || args[0].startsWith(QLatin1Char('-'))) return Usage();
  if (!picgen::FontIsAvailable()) return 1;

  const QImage image = Draw(size);
  // A picture the saver cannot use is not written at all.
  QStringList problems = picgen::PictureProblems(image);
  const bool larger = size != QSize(picgen::kPictureWidth, picgen::kPictureHeight);
  if (larger && problems.isEmpty()) {
    problems << picgen::LikenessProblems(
        image, Draw(QSize(picgen::kPictureWidth, picgen::kPictureHeight)));
  }
  if (Report(problems) != 0) return 1;
  // 24-bit true colour, no alpha channel. The larger ones are packed as tightly as zlib can;
  // the 800 x 600 one keeps the default, so that it stays the file it has always been.
  if (!image.convertToFormat(QImage::Format_RGB888).save(args[0], "PNG", larger ? 0 : -1)) {
    std::fprintf(stderr, "picgen: cannot write %s\n", qPrintable(args[0]));
    return 1;
  }
  return 0;
}
