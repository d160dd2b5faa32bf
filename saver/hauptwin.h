#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

class ClockPicture;
class ImageControl;
class QTimer;

// The saver: full screen on the primary screen, ticking every 300 ms, closed by any key
// or, once five ticks have run, by moving the mouse over the picture.
class THauptwin : public QWidget {
  Q_OBJECT

 public:
  // Settings come from the file at settingsFile.
  explicit THauptwin(std::string settingsFile, QWidget* parent = nullptr);
  ~THauptwin() override;

  std::uint8_t TickCount() const { return TickCount_; }
  bool FacesCaptured() const;
  const std::string& CaptionText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void FormCreate();
  void FormResize();
  void FormShow();
  void FormPaint();
  void FormKeyDown(int key, Qt::KeyboardModifiers shift);
  void bildMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void FormDestroy();
  void TimerUhrTimer();
  void PaintBoxSekundePaint();
  void GrabKeyboard();

  std::string settingsFile_;
  ImageControl* bild = nullptr;
  QTimer* TimerUhr = nullptr;
  std::unique_ptr<ClockPicture> picture_;
  std::uint8_t TickCount_ = 0;
  bool keyboardGrabbed_ = false;
  int keyboardGrabAttempts_ = 0;
};
