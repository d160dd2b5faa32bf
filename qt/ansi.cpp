#include "qt/ansi.h"

#include "core/cp1252.h"

QString AnsiToText(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[i] = QChar(Cp1252ToChar(static_cast<unsigned char>(bytes[i])));
  }
  return text;
}

std::string TextToAnsi(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    // A surrogate pair is one character that the code page cannot hold: one "?".
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      ++i;
      bytes.push_back('?');
      continue;
    }
    bytes.push_back(static_cast<char>(CharToCp1252(c).value_or('?')));
  }
  return bytes;
}
