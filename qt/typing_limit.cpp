/*
 * TypingLimit judges each edit against the field's previous text and the over-limit texts it has
 * held, both kept by Held. LineBreaksAsSpaces turns line breaks into spaces and moves the cursor
 * to match.
 */
#include "qt/typing_limit.h"

#include <QLineEdit>

TypingLimit::TypingLimit(QLineEdit* edit, int limit) : QValidator(edit), limit_(limit) {
  Held(edit->text());
  // textChanged follows the validation, so current_ is still the old text while judging.
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { Held(text); });
}

void TypingLimit::Held(const QString& text) {
  current_ = text;
  if (text.size() > limit_) held_.insert(text);
}

QValidator::State TypingLimit::validate(QString& input, int&) const {
  const bool tooLong = input.size() > limit_;
  const bool shortens = input.size() < current_.size();
  // With limit 5 and a current text of 7 characters, an input of 6 shortens and passes. An input
  // of 8 is refused unless the field has held it before.
  if (tooLong && !shortens && !held_.contains(input)) return Invalid;
  return Acceptable;
}

QValidator::State LineBreaksAsSpaces::validate(QString& input, int& pos) const {
  if (!input.contains(QLatin1Char('\r')) && !input.contains(QLatin1Char('\n'))) return Acceptable;
  QString single;
  single.reserve(input.size());
  int newPos = pos;
  for (qsizetype i = 0; i < input.size(); ++i) {
    const QChar c = input.at(i);
    if (c == QLatin1Char('\r') && i + 1 < input.size() && input.at(i + 1) == QLatin1Char('\n')) {
      // Input a CR LF b with the cursor at 4 becomes "a b" with the cursor at 3.
      if (i + 1 < pos) --newPos;  // the pair becomes one character
      continue;                   // the LF that follows gives the space
    }
    single.append(c == QLatin1Char('\r') || c == QLatin1Char('\n') ? QLatin1Char(' ') : c);
  }
  input = single;
  pos = newPos;
  return Acceptable;
}
