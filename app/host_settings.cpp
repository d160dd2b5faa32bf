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

bool IsLineBreak(QChar c) {
  return c == u'\r' || c == u'\n';
}

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t' || IsLineBreak(c);
}

// Past one line break, CR LF counting as one.
qsizetype AfterLineBreak(const QString& text, qsizetype i) {
  return text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n' ? i + 2 : i + 1;
}

// Whitespace as a person meant it. xscreensaver-settings breaks a long program line at a
// space, padding it and indenting the next line with tabs; xscreensaver joins the lines
// and hands all that whitespace on. A run of blanks holding a tab is thus one space; else
// each space stays, each line break is one space.
QString Blanks(const QString& text, qsizetype begin, qsizetype end) {
  if (text.sliced(begin, end - begin).contains(u'\t')) return QStringLiteral(" ");
  QString spaces;
  for (qsizetype i = begin; i < end; i = AfterLineBreak(text, i)) spaces += u' ';
  return spaces;
}

}  // namespace

std::string CaptionFromUtf8(std::string_view utf8, int* replaced) {
  // Composed first: "e" and a combining accent is the code page's "é".
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
                           .normalized(QString::NormalizationForm_C);
  QString kept;
  int changed = 0;
  for (qsizetype i = 0; i < text.size();) {
    // A line continuation, as the shell reads one: gone, with the indentation after it.
    if (text.at(i) == u'\\' && i + 1 < text.size() && IsLineBreak(text.at(i + 1))) {
      i = AfterLineBreak(text, i + 1);
      while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t')) ++i;
      continue;
    }
    if (IsBlank(text.at(i))) {
      qsizetype end = i;
      while (end < text.size() && IsBlank(text.at(end))) ++end;
      kept += Blanks(text, i, end);
      i = end;
      continue;
    }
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

SettingsRecord WithHostSettings(SettingsRecord file, const HostSettings& host, int* replaced) {
  if (replaced != nullptr) *replaced = 0;
  if (host.caption) file.caption = CaptionFromUtf8(*host.caption, replaced);
  if (host.localText) file.localText = host.localText;
  if (host.utcText) file.utcText = host.utcText;
  return file;
}
