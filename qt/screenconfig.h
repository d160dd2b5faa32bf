#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string>

#include "core/dialog_rules.h"

namespace Ui {
class Tscreenconfig;
}

// The dialog that edits the caption and the two hour offsets and saves them to the
// settings file. OK saves and closes; a failed save is reported and the dialog stays.
class Tscreenconfig : public QDialog {
  Q_OBJECT

 public:
  // Loads from and saves to the settings file at settingsFile.
  explicit Tscreenconfig(std::string settingsFile, QWidget* parent = nullptr);
  ~Tscreenconfig() override;

 private:
  void FormCreate();
  void btnOKClick();
  void Button2Click();

  std::string settingsFile_;
  std::unique_ptr<Ui::Tscreenconfig> ui_;
  std::string caption_;  // as loaded, Windows-1252 bytes
  DialogFields shown_;   // what the fields were filled with
};
