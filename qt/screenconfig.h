#pragma once

#include <QDialog>
#include <QString>
#include <QTranslator>
#include <memory>
#include <string>

#include "core/dialog_rules.h"
#include "qt/dialog_language.h"

namespace Ui {
class Tscreenconfig;
}

// The dialog that edits the caption and the two hour offsets and saves them to the
// settings file. OK saves and closes; a failed save is reported and the dialog stays.
class Tscreenconfig : public QDialog {
  Q_OBJECT

 public:
  // Loads from and saves to the settings file at settingsFile. Its texts are German as
  // designed, or English from the translation built into the program.
  explicit Tscreenconfig(std::string settingsFile, DialogLanguage language = SystemDialogLanguage(),
                         QWidget* parent = nullptr);
  ~Tscreenconfig() override;

 private:
  void FormCreate();
  void btnOKClick();
  void Button2Click();

  std::string settingsFile_;
  DialogLanguage language_;
  // Installed on the application while the dialog lives (a translator takes itself out when
  // destroyed): the form's texts are looked up there.
  QTranslator translator_;
  std::unique_ptr<Ui::Tscreenconfig> ui_;
  std::string caption_;  // as loaded, Windows-1252 bytes
  DialogFields shown_;   // what the fields were filled with
};
