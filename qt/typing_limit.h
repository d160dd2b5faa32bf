#pragma once

#include <QSet>
#include <QString>
#include <QValidator>

class QLineEdit;

// A length limit on what the user types into a line edit. Unlike QLineEdit::maxLength it
// keeps a longer text that the program sets, in full: an edit may not leave more than
// `limit` characters unless it shortens the text.
//
// Undo and redo bring back texts the field held before, without asking: those stay
// acceptable, or QLineEdit would take the restored text as invalid and stop refusing
// further typing.
//
// Install it after the field is filled: QLineEdit stops undoing refused edits once the
// text it holds has been judged invalid.
class TypingLimit : public QValidator {
 public:
  TypingLimit(QLineEdit* edit, int limit);

  State validate(QString& input, int& pos) const override;

 private:
  void Held(const QString& text);

  int limit_;
  QString current_;     // the text the field holds before the edit being judged
  QSet<QString> held_;  // texts over the limit the field has held
};

// The caption is one line of the settings file: a line break pasted into it becomes a
// space (CR LF as one), and the field holds one line whatever comes in.
class LineBreaksAsSpaces : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override;
};
