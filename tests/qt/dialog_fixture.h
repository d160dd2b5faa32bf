#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

  // A dialog as the program shows it, on screen and active.
  std::unique_ptr<Tscreenconfig> OpenDialog() const;

  QTemporaryDir dir_;
};

QLineEdit* Field(QWidget& dialog, const char* objectName);
QPushButton* Button(QWidget& dialog, const char* objectName);

// Key presses carrying each character of text, as a keyboard would send them.
void Type(QWidget* widget, const QString& text);
// Selects everything in the field and types text over it (an empty text deletes it).
void Retype(QLineEdit* edit, const QString& text);
