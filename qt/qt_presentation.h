#pragma once

#include <QWidget>

#include "core/memory.h"
#include "core/presentation.h"
#include "core/second_schedule.h"
#include "qt/qt_canvas.h"

class ImageControl;
class QTimer;

// The saver on any platform Qt drives other than X11 (Wayland, for one): a frameless
// full-screen window on the primary screen with the image control as its child.
class QtPresentation : public QWidget, public Presentation {
  Q_OBJECT

 public:
  QtPresentation();
  ~QtPresentation() override;

  void SetEvents(PresentationEvents* events) override;
  Size ScreenSize() const override;
  void PlaceImage(const ImageRect& place) override;
  void SetPicture(const PixelBuffer* picture) override;
  void ShowChanged(const Region& pictureRegion) override;
  void SetTimer(int intervalMs, bool enabled) override;
  void SetTimerOnSecond() override;
  Grab GrabKeyboard() override;
  void Show() override;
  std::unique_ptr<Canvas> MakeCanvas(PixelBuffer& pixels) const override {
    return ::MakeCanvas(pixels);
  }
  void ReleaseStartupMemory() override { ::ReleaseStartupMemory(); }
  void Close() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  PresentationEvents* events_ = nullptr;
  ImageControl* bild = nullptr;
  QTimer* TimerUhr = nullptr;
  bool onSecond_ = false;
  SecondSchedule seconds_;
};
