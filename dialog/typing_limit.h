#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

// A length limit on what the user types into a line edit. Unlike QLineEdit::maxLength it
// keeps a longer text that the program sets, in full: an edit may not leave more than
// `limit` characters unless it shortens the text.
//
// Install it after the field is filled: QLineEdit stops undoing refused edits once the
// text it holds has been judged invalid.
class TypingLimit : public QValidator {
 public:
  TypingLimit(QLineEdit* edit, int limit);

  State validate(QString& input, int& pos) const override;

 private:
  int limit_;
  QString current_;  // the text the field holds before the edit being judged
};
