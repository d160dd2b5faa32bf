#include "saver/hauptwin.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include "platform/memory.h"
#include "saver/clock_picture.h"
#include "saver/hauptwin_form.h"
#include "saver/image_control.h"
#include "saver/layout.h"
#include "settings/settings_file.h"
#include "time/opdate.h"

namespace {
constexpr std::uint8_t ArmedTickCount = 5;
// About a minute of ticks; a platform that cannot grab at all is asked no longer.
constexpr int KeyboardGrabAttempts = 200;
}  // namespace

THauptwin::THauptwin(std::string settingsFile, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      settingsFile_(std::move(settingsFile)) {
  setObjectName(hauptwin_form::Name);
  setWindowTitle(hauptwin_form::Caption);
  QPalette black = palette();
  black.setColor(QPalette::Window, hauptwin_form::Colour);
  setPalette(black);
  setGeometry(hauptwin_form::NormalGeometry);

  bild = new ImageControl(this);
  bild->setObjectName(hauptwin_form::ImageName);
  bild->setGeometry(hauptwin_form::ImageGeometry);
  connect(bild, &ImageControl::mouseMoved, this, &THauptwin::bildMouseMove);

  TimerUhr = new QTimer(this);
  TimerUhr->setObjectName(hauptwin_form::TimerName);
  TimerUhr->setInterval(hauptwin_form::TimerIntervalMs);
  connect(TimerUhr, &QTimer::timeout, this, &THauptwin::TimerUhrTimer);
  if (hauptwin_form::TimerEnabled) TimerUhr->start();

  // A bare X server has no window manager to honour a full-screen request, so the
  // window also takes the primary screen's whole area itself.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
  setWindowState(Qt::WindowFullScreen);

  FormCreate();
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

void THauptwin::FormCreate() {
  const SettingsRecord settings = ReadSettingsFile(settingsFile_);
  LocalOffsetHours = OffsetHours(settings.localText).value_or(LocalOffsetHours);
  UtcOffsetHours = OffsetHours(settings.utcText).value_or(UtcOffsetHours);
  picture_ = std::make_unique<ClockPicture>(ClockPicture::LoadArtwork(),
                                            settings.caption.value_or(std::string(DefaultCaption)));
  bild->SetPicture(&picture_->Picture());
}

void THauptwin::FormResize() {
  const ImageRect place = LayoutPicture(width(), height());
  bild->setGeometry(place.left, place.top, place.width, place.height);
  picture_->CaptureFaces();
}

void THauptwin::FormShow() {
  TimerUhrTimer();
}

void THauptwin::FormPaint() {
  TimerUhrTimer();
}

void THauptwin::FormKeyDown(int, Qt::KeyboardModifiers) {
  setWindowState(Qt::WindowNoState);
  close();
}

void THauptwin::bildMouseMove(Qt::KeyboardModifiers, int, int) {
  if (TickCount_ != ArmedTickCount) return;
  TimerUhr->stop();
  setWindowState(Qt::WindowNoState);
  close();
}

void THauptwin::FormDestroy() {
  bild->SetPicture(nullptr);
  picture_.reset();
}

void THauptwin::TimerUhrTimer() {
  PaintBoxSekundePaint();
  if (TickCount_ < ArmedTickCount) {
    ++TickCount_;
    // By now the screen has been painted whole; what start-up freed can go back. The
    // saver then runs for hours.
    if (TickCount_ == ArmedTickCount) ReleaseFreedMemory();
  }
  if (!keyboardGrabbed_ && keyboardGrabAttempts_ < KeyboardGrabAttempts) GrabKeyboard();
}

void THauptwin::PaintBoxSekundePaint() {
  if (picture_ == nullptr || !picture_->FacesCaptured()) return;
  bild->PictureChanged(picture_->PaintBoxSekundePaint(LocalFaceTime(), UtcFaceTime()));
}

// Keys must reach the saver wherever the pointer is. The grab only succeeds once the
// window is on the screen, and fails while another client holds the keyboard, so it is
// tried again on later ticks.
void THauptwin::GrabKeyboard() {
  QWindow* window = windowHandle();
  if (window == nullptr || !window->isExposed()) return;
  ++keyboardGrabAttempts_;
  keyboardGrabbed_ = window->setKeyboardGrabEnabled(true);
}

void THauptwin::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void THauptwin::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void THauptwin::paintEvent(QPaintEvent*) {
  FormPaint();
}

void THauptwin::keyPressEvent(QKeyEvent* event) {
  FormKeyDown(event->key(), event->modifiers());
}

// Tab and Backtab are keys like any other here, not focus moves.
bool THauptwin::focusNextPrevChild(bool) {
  return false;
}
