#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tscreenconfig;
}

// The dialog that edits the caption and the two hour offsets and saves them to the
// settings file. OK saves and closes; a failed save is reported and the dialog stays.
class Tscreenconfig : public QDialog {
  Q_OBJECT

 public:
  explicit Tscreenconfig(QWidget* parent = nullptr);
  ~Tscreenconfig() override;

 private:
  void FormCreate();
  void btnOKClick();
  void Button2Click();

  std::unique_ptr<Ui::Tscreenconfig> ui_;
};
