#pragma once

#include <QSet>
#include <QString>
#include <QValidator>

class QLineEdit;

// An offset field takes what core/dialog_rules.h allows: an optional sign and digits, typed
// or pasted, within the typing limit. Unlike QLineEdit::maxLength the limit keeps a longer
// text that the program sets, in full.
//
// Undo and redo bring back texts the field held before, without asking: those stay
// acceptable, or QLineEdit would take the restored text as invalid and stop refusing
// further typing.
//
// Install it after the field is filled: QLineEdit stops undoing refused edits once the
// text it holds has been judged invalid.
class OffsetValidator : public QValidator {
 public:
  explicit OffsetValidator(QLineEdit* edit);

  State validate(QString& input, int& pos) const override;

 private:
  void Held(const QString& text);

  QString current_;     // the text the field holds before the edit being judged
  QSet<QString> held_;  // texts the field has held
};

// A line break pasted into the caption becomes a space (CR LF as one), and the field holds
// one line whatever comes in.
class LineBreaksAsSpaces : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override;
};
