/*
 * Converts between the settings record, held as Windows-1252 bytes, and the dialog's UTF-16 field
 * texts. It also filters edits to those fields. RecordFromFields compares the typed fields with
 * the shown ones to decide whether the caption bytes as loaded are kept.
 */
#include "core/dialog_rules.h"

#include <algorithm>

#include "core/cp1252.h"

namespace {

std::u16string Number(int value) {
  // std::to_string yields only ASCII digits and a possible "-", so widening each char to char16_t
  // is exact.
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

DialogFields FieldsFromRecord(const SettingsRecord& record) {
  const FaceOffsets offsets = OffsetsOf(record);
  const std::string_view caption = record.caption ? *record.caption : DefaultCaption;
  // The caption is cut to CaptionFieldLength bytes before conversion; since each byte becomes one
  // unit, the field then holds at most that many characters. An empty UTC field stands for
  // UtcFollowsUtc.
  return {Cp1252ToText(caption.substr(0, CaptionFieldLength)), Number(offsets.LocalOffsetHours),
          offsets.UtcFollowsUtc ? std::u16string() : Number(offsets.UtcOffsetHours)};
}

SettingsRecord RecordFromFields(const DialogFields& typed, const DialogFields& shown,
                                const std::string& loadedCaption) {
  // Comparing against the shown field rather than the record keeps an untouched long caption
  // whole; any edit replaces it with the field text, flattened to one line.
  return {typed.caption == shown.caption ? loadedCaption
                                         : TextToCp1252(LineBreaksToSpaces(typed.caption)),
          TextToCp1252(typed.local), TextToCp1252(typed.utc)};
}

std::u16string LineBreaksToSpaces(std::u16string_view text, std::size_t* cursor) {
  std::u16string single;
  single.reserve(text.size());
  std::size_t newCursor = cursor != nullptr ? *cursor : 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      // Example: for "a\r\nb" with cursor 3, before "b": at i = 1, 2 < 3, so newCursor drops to 2,
      // which is where "b" sits in "a b".
      if (cursor != nullptr && i + 1 < *cursor) --newCursor;  // the pair becomes one character
      continue;                                               // the LF that follows gives the space
    }
    single.push_back(c == u'\r' || c == u'\n' ? u' ' : c);
  }
  if (cursor != nullptr) *cursor = newCursor;
  return single;
}

bool OffsetEditAllowed(std::u16string_view before, std::u16string_view after) {
  const std::u16string_view digits =
      !after.empty() && (after[0] == u'-' || after[0] == u'+') ? after.substr(1) : after;
  const bool shaped =
      std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  // Example: before "12", after "123" is refused; before "1234" from the file, after "123" passes
  // because it is shorter. A lone sign leaves digits empty, which all_of accepts.
  return shaped && (after.size() <= OffsetFieldLength || after.size() < before.size());
}

std::string SaveFailedMessage(DialogLanguage language, std::string_view settingsFile,
                              std::string_view reason) {
  const char* const failed = language == DialogLanguage::German
                                 ? "Die Einstellungen konnten nicht gespeichert werden.\n"
                                 : "The settings could not be saved.\n";
  return failed + std::string(settingsFile) + "\n" + std::string(reason);
}
