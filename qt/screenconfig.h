#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string>

namespace Ui {
class Tscreenconfig;
}

// The dialog that edits the caption and the two hour offsets and saves them to the
// settings file. OK saves and closes; a failed save is reported and the dialog stays.
class Tscreenconfig : public QDialog {
  Q_OBJECT

 public:
  // The caption field holds at most this many characters: a longer caption from the file
  // shows its beginning and is saved whole unless edited. Laying out a line edit's text
  // costs time and memory by its length, which for a caption of megabytes froze the
  // dialog; no screen shows this much of a caption anyway.
  static constexpr int CaptionFieldLength = 1 << 16;

  // Loads from and saves to the settings file at settingsFile.
  explicit Tscreenconfig(std::string settingsFile, QWidget* parent = nullptr);
  ~Tscreenconfig() override;

 private:
  void FormCreate();
  void btnOKClick();
  void Button2Click();

  std::string settingsFile_;
  std::unique_ptr<Ui::Tscreenconfig> ui_;
  std::string caption_;   // as loaded, Windows-1252 bytes
  QString shownCaption_;  // what the caption field was filled with
};
