#include "qt/qt_presentation.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "core/hauptwin_form.h"
#include "qt/image_control.h"
#include "qt/qt_convert.h"

QtPresentation::QtPresentation() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(hauptwin_form::Name);
  setWindowTitle(hauptwin_form::Caption);
  QPalette black = palette();
  black.setColor(QPalette::Window, QColor::fromRgb(hauptwin_form::Colour));
  setPalette(black);
  setGeometry(ToQRect(hauptwin_form::NormalGeometry));

  bild = new ImageControl(this);
  bild->setObjectName(hauptwin_form::ImageName);
  bild->setGeometry(ToQRect(hauptwin_form::ImageGeometry));
  connect(bild, &ImageControl::mouseMoved, this, [this](Qt::KeyboardModifiers shift, int x, int y) {
    if (events_ != nullptr) events_->bildMouseMove(FromQtModifiers(shift), x, y);
  });

  TimerUhr = new QTimer(this);
  TimerUhr->setObjectName(hauptwin_form::TimerName);
  connect(TimerUhr, &QTimer::timeout, this, [this] {
    if (events_ != nullptr) events_->TimerUhrTimer();
    // Stopped by the handler (the saver closing), SetTimer has turned this off.
    if (onSecond_) {
      TimerUhr->setSingleShot(true);
      TimerUhr->start(
          static_cast<int>((seconds_.NextWaitNs(RealtimeNowNs()) + 999'999) / 1'000'000));
    }
  });

  // A bare X server has no window manager to honour a full-screen request, so the
  // window also takes the primary screen's whole area itself.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
  setWindowState(Qt::WindowFullScreen);
}

QtPresentation::~QtPresentation() = default;

void QtPresentation::SetEvents(PresentationEvents* events) {
  events_ = events;
}

Size QtPresentation::ScreenSize() const {
  const qreal ratio = devicePixelRatioF();
  return {static_cast<int>(std::lround(width() * ratio)),
          static_cast<int>(std::lround(height() * ratio))};
}

void QtPresentation::PlaceImage(const ImageRect& place) {
  const qreal ratio = devicePixelRatioF();
  const auto logical = [ratio](int device) {
    return static_cast<int>(std::lround(device / ratio));
  };
  bild->setGeometry(logical(place.left), logical(place.top), logical(place.width),
                    logical(place.height));
}

void QtPresentation::SetPicture(const PixelBuffer* picture) {
  bild->SetPicture(picture);
}

void QtPresentation::ShowChanged(const Region& pictureRegion) {
  bild->PictureChanged(pictureRegion);
}

void QtPresentation::SetTimer(int intervalMs, bool enabled) {
  onSecond_ = false;
  TimerUhr->setSingleShot(false);
  TimerUhr->setTimerType(Qt::CoarseTimer);
  TimerUhr->setInterval(intervalMs);
  if (enabled) {
    TimerUhr->start();
  } else {
    TimerUhr->stop();
  }
}

void QtPresentation::SetTimerOnSecond() {
  onSecond_ = true;
  // A coarse timer may fire up to 5 % early or late, tens of milliseconds at a second.
  TimerUhr->setTimerType(Qt::PreciseTimer);
}

// The grab only succeeds once the window is on the screen, and fails while another
// client holds the keyboard. Of Qt's platforms only X11 grabs; the others say so in a
// warning on every request.
Presentation::Grab QtPresentation::GrabKeyboard() {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QLatin1String("wayland"))) return Grab::NotNeeded;
  if (platform != QLatin1String("xcb")) return Grab::Unavailable;
  QWindow* window = windowHandle();
  if (window == nullptr || !window->isExposed()) return Grab::NotYet;
  return window->setKeyboardGrabEnabled(true) ? Grab::Grabbed : Grab::NotYet;
}

void QtPresentation::Show() {
  show();
}

void QtPresentation::Close() {
  setWindowState(Qt::WindowNoState);
  close();
}

void QtPresentation::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (events_ != nullptr) events_->FormResize();
}

void QtPresentation::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous() && events_ != nullptr) events_->FormShow();
}

void QtPresentation::paintEvent(QPaintEvent*) {
  if (events_ != nullptr) events_->FormPaint();
}

void QtPresentation::keyPressEvent(QKeyEvent* event) {
  if (events_ != nullptr) events_->FormKeyDown(event->key(), FromQtModifiers(event->modifiers()));
}

// Tab and Backtab are keys like any other here, not focus moves.
bool QtPresentation::focusNextPrevChild(bool) {
  return false;
}
