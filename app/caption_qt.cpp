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

}  // namespace

std::string CaptionFromUtf8(std::string_view utf8, int* replaced) {
  // Composed first: "e" and a combining accent is the code page's "é".
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
                           .normalized(QString::NormalizationForm_C);
  QString kept;
  int changed = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length =
        text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2
                                                                                               : 1;
    const QString character = text.mid(i, length);
    i += length - 1;
    if (character == QLatin1String("\r") || character == QLatin1String("\n")) {
      kept += QLatin1Char(' ');
      continue;
    }
    // Invalid UTF-8 arrives as U+FFFD, which the code page lacks.
    if (InCodePage(character)) {
      kept += character;
      continue;
    }
    ++changed;
    QString plain;
    for (const QChar part : character.normalized(QString::NormalizationForm_KD)) {
      if (part.category() == QChar::Mark_NonSpacing) continue;
      if (!InCodePage(QString(part))) {
        plain.clear();
        break;
      }
      plain += part;
    }
    kept += plain.isEmpty() ? QStringLiteral("?") : plain;
  }
  if (replaced != nullptr) *replaced = changed;
  return TextToAnsi(kept);
}
