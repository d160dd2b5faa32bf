// The caption from a command line with Unicode's own rules (composition, compatibility
// decomposition): the Qt program's, for any caption.
#include "app/host_settings.h"

#include <QString>
#include <utility>

#include "qt/ansi.h"

namespace {

bool InCodePage(const QString& character) {
  return AnsiToText(TextToAnsi(character)) == character;
}

// The character's letters without their accents ("ő" to "o", "ﬁ" to "fi"); empty when
// the code page lacks one of them.
QString WithoutAccents(const QString& character) {
  QString plain;
  for (const QChar part : character.normalized(QString::NormalizationForm_KD)) {
    if (part.category() == QChar::Mark_NonSpacing) continue;
    if (!InCodePage(QString(part))) return {};
    plain += part;
  }
  return plain;
}

}  // namespace

std::string CaptionFromUtf8(std::string_view utf8, int* replaced) {
  const std::string blanked = CaptionBlanks(utf8);
  // Composed first: "e" and a combining accent is the code page's "é".
  const QString text = QString::fromUtf8(blanked.data(), static_cast<qsizetype>(blanked.size()))
                           .normalized(QString::NormalizationForm_C);
  QString kept;
  int changed = 0;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length =
        text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2
                                                                                               : 1;
    const QString character = text.mid(i, length);
    i += length;
    // Invalid UTF-8 arrives as U+FFFD, which the code page lacks. A control character
    // maps to a byte of its own, which the font would draw as a stray glyph.
    const bool control = character.at(0).category() == QChar::Other_Control;
    if (!control && InCodePage(character)) {
      kept += character;
      continue;
    }
    ++changed;
    const QString plain = control ? QString() : WithoutAccents(character);
    kept += plain.isEmpty() ? QStringLiteral("?") : plain;
  }
  if (replaced != nullptr) *replaced = changed;
  return TextToAnsi(kept);
}
