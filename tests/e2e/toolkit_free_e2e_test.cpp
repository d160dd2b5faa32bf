// The X11 saver loads no toolkit: full screen and in a host's window, no Qt library and no
// ICU is mapped into the running program; nor fontconfig, where the caption's font lies at
// a known place.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <QFile>
#include <QImage>
#include <QStringList>

#include "freetype/font_places.h"
#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

// The parameter is the saver's argument list: a first element of "/S" runs it full screen, and any
// other first element runs it inside a host window.
class ToolkitFree : public xharness::SaverFixture,
                    public ::testing::WithParamInterface<QStringList> {};

TEST_P(ToolkitFree, NoQtOrIcuIsMapped) {
  StartServer({1920, 1080});
  // In a host, the maps are read only after the pixel at 960,30 is no longer black, so the saver
  // has drawn and loaded what drawing needs.
  if (GetParam().first() == "/S") {
    StartSaver(GetParam());
  } else {
    StartInHost(GetParam());
    ASSERT_TRUE(
        xharness::ScreenshotWhere(
            x_, [](const QImage& shot) { return shot.pixel(960, 30) != qRgb(0, 0, 0); }, 10000)
            .isNull() == false);
  }
  ASSERT_TRUE(saver_.Running());
  QFile maps(QString("/proc/%1/maps").arg(saver_.Pid()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QString mapped = QString::fromLocal8Bit(maps.readAll());
  // libxcb must appear, which shows the maps read are those of the X11 saver process and not of
  // something else.
  EXPECT_TRUE(mapped.contains("libxcb")) << "not the saver's own maps";
  EXPECT_FALSE(mapped.contains("libQt6")) << "a Qt library is mapped";
  EXPECT_FALSE(mapped.contains("libicu")) << "ICU is mapped";
  const FontPlaces places = FontPlaces::FromEnvironment();
  bool known = false;
  for (const KnownFont& font : KnownFontFiles("Verdana", FontStyle{}, places)) {
    known = known || QFile::exists(QString::fromStdString(font.file));
  }
  // fontconfig is ruled out only when a Verdana file listed for these places exists and
  // FontconfigMayDiffer reports false for them.
  if (known && !FontconfigMayDiffer(places)) {
    EXPECT_FALSE(mapped.contains("libfontconfig")) << "fontconfig is loaded";
  }
  ::kill(static_cast<pid_t>(saver_.Pid()), SIGTERM);
  // SIGTERM is expected to end the full-screen saver cleanly, while in a host it is expected to
  // die by the signal.
  if (GetParam().first() == "/S") {
    ExpectEndedCleanly();
  } else {
    ExpectEndedBySignal(SIGTERM);
  }
}

INSTANTIATE_TEST_SUITE_P(X11, ToolkitFree,
                         ::testing::Values(QStringList{"/S"}, QStringList{"--root"}),
                         [](const ::testing::TestParamInfo<QStringList>& mode) {
                           return mode.param.first() == "/S" ? std::string("FullScreen")
                                                             : std::string("Root");
                         });

}  // namespace
