/*
 * Makes the dial font at a given pixel size and weight without hinting, and reports whether the
 * system really resolves the named family.
 */
#include "tools/picgen/font.h"

#include <QFontInfo>
#include <cstdio>

namespace picgen {

QFont DialFont(int pixelSize, QFont::Weight weight) {
  QFont font(kFontFamily);
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

bool FontIsAvailable() {
  // Asks with the numerals' own size and weight.
  const QString used = QFontInfo(DialFont(17, QFont::Bold)).family();
  if (used == kFontFamily) return true;
  std::fprintf(stderr, "picgen: font \"%s\" not found, the system gave \"%s\"\n", kFontFamily,
               qPrintable(used));
  return false;
}

}  // namespace picgen
