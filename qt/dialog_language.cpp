#include "qt/dialog_language.h"

#include <QLocale>

DialogLanguage DialogLanguageFor(const QStringList& uiLanguages) {
  for (const QString& name : uiLanguages) {
    // "C" and "POSIX" read as English too, and so decide for it.
    switch (QLocale(name).language()) {
      case QLocale::German:
        return DialogLanguage::German;
      case QLocale::English:
      case QLocale::C:
        return DialogLanguage::English;
      default:
        break;
    }
  }
  return DialogLanguage::English;
}

DialogLanguage SystemDialogLanguage() {
  return DialogLanguageFor(QLocale::system().uiLanguages());
}
