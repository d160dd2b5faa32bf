#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/settings_format.h"

// What the Windows dialog's three fields show for a settings record, and the record they
// save: the same rules as the Qt dialog's.
struct DialogFields {
  std::wstring caption;
  std::wstring local;
  std::wstring utc;
  bool operator==(const DialogFields&) const = default;
};

// The caption field shows at most this much of a longer caption, as the Qt dialog does.
inline constexpr std::size_t CaptionFieldLength = std::size_t{1} << 16;

// An absent caption shows the default, a longer one its start, one with a NUL what comes
// before it (all an edit control can hold); an absent or empty LOCAL line
// shows 0; the UTC field is empty while the UTC face follows UTC (no number in the file),
// so that saving keeps it so; an offset is shown as the number it reads as, however long.
DialogFields FieldsFromRecord(const SettingsRecord& record);

// The record the fields save, as Windows-1252 bytes, a line break in the caption a space.
// A caption left as shown is saved as loaded (loadedCaption), byte for byte, also where the
// field held only its start.
SettingsRecord RecordFromFields(const DialogFields& typed, const DialogFields& shown,
                                const std::string& loadedCaption);

// The caption a record gives, whole: the default when it has none.
std::string CaptionOf(const SettingsRecord& record);

// A CR LF pair, a CR or an LF each become one space, as when pasted into the Qt dialog.
std::wstring LineBreaksToSpaces(std::wstring_view text);

// The message a failed save shows, three lines: what failed, the file, the reason.
std::wstring SaveFailedMessage(const std::string& settingsFile, const std::string& reason);
