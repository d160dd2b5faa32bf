#include "core/hauptwin.h"

#include <cstdio>
#include <utility>

#include "core/clock_picture.h"
#include "core/hauptwin_form.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "core/settings_format.h"

namespace {
constexpr std::uint8_t ArmedTickCount = 5;
}  // namespace

THauptwin::THauptwin(Presentation& screen, SettingsRecord settings, ArtworkLoader loadArtwork)
    : screen_(screen),
      loadArtwork_(std::move(loadArtwork)),
      offsets_(OffsetsOf(settings)),
      TimerUhr{hauptwin_form::TimerIntervalMs, hauptwin_form::TimerEnabled} {
  screen_.SetEvents(this);
  screen_.SetTimer(TimerUhr.intervalMs, TimerUhr.enabled);
  FormCreate(std::move(settings));
}

THauptwin::~THauptwin() {
  FormDestroy();
}

bool THauptwin::FacesCaptured() const {
  return picture_->FacesCaptured();
}

const std::string& THauptwin::CaptionText() const {
  return picture_->CaptionText();
}

void THauptwin::FormCreate(SettingsRecord settings) {
  MakePicture(Size{PictureWidth, PictureHeight},
              std::move(settings.caption).value_or(std::string(DefaultCaption)));
}

void THauptwin::MakePicture(Size size, std::string caption) {
  if (picture_ != nullptr) {
    screen_.SetPicture(nullptr);
    // Gone before the new artwork comes: a large picture twice over is memory for nothing.
    picture_.reset();
  }
  picture_ = std::make_unique<ClockPicture>(
      [this](PixelBuffer& pixels) { return screen_.MakeCanvas(pixels); }, loadArtwork_(size),
      std::move(caption));
  artworkSize_ = size;
  screen_.SetPicture(&picture_->Picture());
}

void THauptwin::FormResize() {
  const Size size = screen_.ScreenSize();
  const ImageRect place = LayoutPicture(size.width, size.height);
  // Shown larger than 800 x 600, the picture is drawn at the size it is shown, so that
  // nothing of it is stretched; smaller, it is drawn at 800 x 600 and shrunk. Made before
  // it is placed, so that the screen shows the new one from the start.
  const Size wanted = place.width > PictureWidth ? Size{place.width, place.height}
                                                 : Size{PictureWidth, PictureHeight};
  if (wanted != artworkSize_) MakePicture(wanted, picture_->TakeCaptionText());
  screen_.PlaceImage(place);
  picture_->CaptureFaces();
}

void THauptwin::FormShow() {
  TimerUhrTimer();
}

void THauptwin::FormPaint() {
  TimerUhrTimer();
}

void THauptwin::FormKeyDown(int, ShiftState) {
  Close();
}

void THauptwin::bildMouseMove(ShiftState, int, int) {
  if (TickCount_ != ArmedTickCount) return;
  TimerUhr.enabled = false;
  screen_.SetTimer(TimerUhr.intervalMs, false);
  Close();
}

void THauptwin::FormDestroy() {
  screen_.SetPicture(nullptr);
  screen_.SetEvents(nullptr);
  picture_.reset();
}

void THauptwin::TimerUhrTimer() {
  PaintBoxSekundePaint();
  if (TickCount_ < ArmedTickCount) {
    ++TickCount_;
    if (TickCount_ == ArmedTickCount) {
      // By now the screen has been painted whole; what start-up freed can go back. The
      // saver then runs for hours.
      screen_.ReleaseStartupMemory();
    }
  }
  if (!keyboardGrabbed_ && !keyboardGrabGivenUp_) GrabKeyboard();
  // Armed and with the keyboard settled, nothing waits on the ticks but the hands, and they
  // move with the second. The grab's retries count ticks of 300 ms.
  if (!TimerUhr.onSecond && TickCount_ == ArmedTickCount &&
      (keyboardGrabbed_ || keyboardGrabGivenUp_)) {
    TimerUhr.onSecond = true;
    screen_.SetTimerOnSecond();
  }
}

void THauptwin::GrabKeyboard() {
  if (!keyboardGrabSchedule_.Due()) return;
  switch (screen_.GrabKeyboard()) {
    case Presentation::Grab::Grabbed:
    case Presentation::Grab::NotNeeded:
      keyboardGrabbed_ = true;
      return;
    case Presentation::Grab::Unavailable:
      keyboardGrabGivenUp_ = true;
      std::fprintf(stderr, "dualclock: this display does not let the saver grab the keyboard\n");
      return;
    case Presentation::Grab::NotYet:
      if (keyboardGrabSchedule_.Failed()) {
        std::fprintf(stderr,
                     "dualclock: the keyboard could not be grabbed; until it is, keys may go to "
                     "other windows\n");
      }
      return;
  }
}

void THauptwin::PaintBoxSekundePaint() {
  if (picture_ == nullptr || !picture_->FacesCaptured()) return;
  const ClockReading now = ReadClock();
  screen_.ShowChanged(
      picture_->PaintBoxSekundePaint(LocalFaceTime(now, offsets_), UtcFaceTime(now, offsets_)));
}

void THauptwin::Close() {
  screen_.Close();
}
