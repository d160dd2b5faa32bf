#pragma once

#include <QStringList>

#include "core/dialog_rules.h"

// The first of the user's languages, best first as QLocale::uiLanguages() lists them
// ("de-AT", "fr", "C"...), that the dialog speaks; English when it speaks none of them.
DialogLanguage DialogLanguageFor(const QStringList& uiLanguages);

// The language of the user running the program, from LANGUAGE, LC_ALL, LC_MESSAGES and LANG
// as Qt reads them.
DialogLanguage SystemDialogLanguage();
