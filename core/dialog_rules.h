#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/settings_format.h"

// The settings dialog's rules, one copy for the Qt dialog and the Windows one. Field texts
// are UTF-16, as both toolkits' line edits hold them; the record is Windows-1252 bytes.

// The caption field holds at most this many characters: a longer caption from the file
// shows its beginning and is saved whole unless edited. Laying out a line edit's text
// costs time and memory by its length, which for a caption of megabytes froze the dialog;
// no screen shows this much of a caption anyway.
inline constexpr std::size_t CaptionFieldLength = std::size_t{1} << 16;

// Typing into an offset field stops at this many characters; a longer value from the file
// is shown whole and may be shortened.
inline constexpr std::size_t OffsetFieldLength = 2;

struct DialogFields {
  std::u16string caption;
  std::u16string local;
  std::u16string utc;
  bool operator==(const DialogFields&) const = default;
};

// An absent caption shows the default, a longer one its start; an absent or empty LOCAL line
// shows 0; the UTC field is empty while the UTC face follows UTC (no number in the file),
// so that saving keeps it so; an offset is shown as the number it reads as, however long.
DialogFields FieldsFromRecord(const SettingsRecord& record);

// The record the fields save, a line break in the caption a space, a character the code
// page cannot hold "?". A caption left as shown is saved as loaded (loadedCaption), also
// where the field held only its start.
SettingsRecord RecordFromFields(const DialogFields& typed, const DialogFields& shown,
                                const std::string& loadedCaption);

// The caption is one line of the settings file: a CR LF pair, a CR or an LF each become one
// space, as they come in. `cursor`, a position in text, is moved to the same place in the
// result.
std::u16string LineBreaksToSpaces(std::u16string_view text, std::size_t* cursor = nullptr);

// Whether an edit may turn an offset field's text `before` into `after`: an optional sign
// and digits only ("-" alone is on its way to a number), and no longer than
// OffsetFieldLength unless it shortens a longer value from the file.
bool OffsetEditAllowed(std::u16string_view before, std::u16string_view after);

// The language a dialog speaks: German as it was designed, English for everyone else.
enum class DialogLanguage { German, English };

// The message a failed save shows, three lines: what failed, the file, the system's reason.
// UTF-8, as the file name and the reason come.
std::string SaveFailedMessage(DialogLanguage language, std::string_view settingsFile,
                              std::string_view reason);
