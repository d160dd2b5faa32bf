/*
 * Judges field edits by handing UTF-16 views of Qt strings to the core's rules. OffsetValidator
 * follows the field's text through textChanged, so each judgement compares the edit with the text
 * it would replace.
 */
#include "qt/field_validators.h"

#include <QLineEdit>
#include <string_view>

#include "core/dialog_rules.h"

namespace {

std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

OffsetValidator::OffsetValidator(QLineEdit* edit) : QValidator(edit) {
  // Seeds the set with the text already in the field, so undoing back to it is accepted.
  Held(edit->text());
  // textChanged follows the validation, so current_ is still the old text while judging.
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { Held(text); });
}

void OffsetValidator::Held(const QString& text) {
  current_ = text;
  held_.insert(text);
}

QValidator::State OffsetValidator::validate(QString& input, int&) const {
  if (held_.contains(input) || OffsetEditAllowed(View(current_), View(input))) return Acceptable;
  return Invalid;
}

QValidator::State LineBreaksAsSpaces::validate(QString& input, int& pos) const {
  // Text without CR or LF passes untouched; otherwise the core rewrites it and moves the cursor to
  // match.
  if (!input.contains(QLatin1Char('\r')) && !input.contains(QLatin1Char('\n'))) return Acceptable;
  std::size_t cursor = static_cast<std::size_t>(pos);
  input = QString::fromStdU16String(LineBreaksToSpaces(View(input), &cursor));
  pos = static_cast<int>(cursor);
  return Acceptable;
}
