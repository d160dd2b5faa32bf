#include "dialog/typing_limit.h"

#include <QLineEdit>

TypingLimit::TypingLimit(QLineEdit* edit, int limit)
    : QValidator(edit), limit_(limit), current_(edit->text()) {
  // textChanged follows the validation, so current_ is still the old text while judging.
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { current_ = text; });
}

QValidator::State TypingLimit::validate(QString& input, int&) const {
  const bool tooLong = input.size() > limit_;
  const bool shortens = input.size() < current_.size();
  if (tooLong && !shortens && input != current_) return Invalid;
  return Acceptable;
}
