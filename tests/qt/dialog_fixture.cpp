/*
 * Gives each dialog test a temporary folder for the settings file, byte-exact ways to write and
 * read that file, and the dialog opened on it as the active window. The lookup and key helpers
 * drive real widgets, and MessageBoxCloser dismisses modal boxes while keeping their texts.
 */
#include "tests/qt/dialog_fixture.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <iterator>

#include "qt/screenconfig.h"

void DialogTest::SetUp() {
  // Stops the test here if the temporary folder could not be made, since every path below lies
  // inside it.
  ASSERT_TRUE(dir_.isValid());
}

std::string DialogTest::SettingsPath() const {
  return QFile::encodeName(dir_.path()).toStdString() + "/dualclock.in1.ini";
}

void DialogTest::WriteSettings(std::string_view bytes) const {
  // Binary mode keeps CRLF line ends exactly as given.
  std::ofstream out(SettingsPath(), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good());
}

std::optional<std::string> DialogTest::ReadSettings() const {
  std::ifstream in(SettingsPath(), std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<Tscreenconfig> DialogTest::OpenDialog(DialogLanguage language) const {
  auto dialog = std::make_unique<Tscreenconfig>(SettingsPath(), language);
  dialog->show();
  dialog->activateWindow();
  // This is EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
  // returning void.
  EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  return dialog;
}

QLineEdit* Field(QWidget& dialog, const char* objectName) {
  auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(objectName));
  EXPECT_NE(edit, nullptr) << objectName;
  return edit;
}

QPushButton* Button(QWidget& dialog, const char* objectName) {
  auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(objectName));
  EXPECT_NE(button, nullptr) << objectName;
  return button;
}

void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

void Retype(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) {
    QTest::keyClick(edit, Qt::Key_Backspace);
  } else {
    Type(edit, text);
  }
}

MessageBoxCloser::MessageBoxCloser() {
  // A box opened with exec() runs its own event loop, in which this timer still fires, so the code
  // that opened the box can return.
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr || !box->isVisible()) continue;
      texts_.append(box->text());
      box->done(QMessageBox::Ok);
    }
  });
  timer_.start(10);
}
