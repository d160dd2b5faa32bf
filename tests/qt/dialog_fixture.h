#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/dialog_rules.h"

class QLineEdit;
class QPushButton;
class Tscreenconfig;

// Each test gets its own folder for the settings file.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::string SettingsPath() const;
  void WriteSettings(std::string_view bytes) const;
  std::optional<std::string> ReadSettings() const;  // nullopt when there is no file

  // A dialog as the program shows it, on screen and active; German, as designed, unless
  // the test asks for English.
  std::unique_ptr<Tscreenconfig> OpenDialog(DialogLanguage language = DialogLanguage::German) const;

  QTemporaryDir dir_;
};

QLineEdit* Field(QWidget& dialog, const char* objectName);
QPushButton* Button(QWidget& dialog, const char* objectName);

// Key presses carrying each character of text, as a keyboard would send them.
void Type(QWidget* widget, const QString& text);
// Selects everything in the field and types text over it (an empty text deletes it).
void Retype(QLineEdit* edit, const QString& text);

// Closes each message box the dialog shows, once it is up, and keeps its text.
class MessageBoxCloser {
 public:
  MessageBoxCloser();
  const QStringList& Texts() const { return texts_; }

 private:
  QTimer timer_;
  QStringList texts_;
};
