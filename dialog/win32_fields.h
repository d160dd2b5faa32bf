#pragma once

#include <string>
#include <string_view>

#include "settings/settings_format.h"

// What the Windows dialog's three fields show for a settings record, and the record they
// save: the same rules as the Qt dialog's.
struct DialogFields {
  std::wstring caption;
  std::wstring local;
  std::wstring utc;
  bool operator==(const DialogFields&) const = default;
};

// An absent caption shows the default; an absent or empty offset line shows 0 (LOCAL) or
// -1 (UTC); an offset is shown as the number it reads as, however long.
DialogFields FieldsFromRecord(const SettingsRecord& record);

// The texts as Windows-1252 bytes; a line break in the caption becomes a space.
SettingsRecord RecordFromFields(const DialogFields& fields);

// A CR LF pair, a CR or an LF each become one space, as when pasted into the Qt dialog.
std::wstring LineBreaksToSpaces(std::wstring_view text);

// The message a failed save shows, three lines: what failed, the file, the reason.
std::wstring SaveFailedMessage(const std::string& settingsFile, const std::string& reason);
