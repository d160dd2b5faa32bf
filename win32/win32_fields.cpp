#include "win32/win32_fields.h"

#include <algorithm>

#include "win32/win32_ansi.h"
#include "win32/win32_text.h"

std::string CaptionOf(const SettingsRecord& record) {
  return record.caption.value_or(std::string(DefaultCaption));
}

DialogFields FieldsFromRecord(const SettingsRecord& record) {
  const FaceOffsets offsets = OffsetsOf(record);
  const std::string caption = CaptionOf(record);
  // An edit control ends its text at a NUL: the field shows what comes before one.
  const std::size_t shown = std::min(caption.find('\0'), CaptionFieldLength);
  return {AnsiToWide(std::string_view(caption).substr(0, shown)),
          std::to_wstring(offsets.LocalOffsetHours),
          offsets.UtcFollowsUtc ? std::wstring() : std::to_wstring(offsets.UtcOffsetHours)};
}

SettingsRecord RecordFromFields(const DialogFields& typed, const DialogFields& shown,
                                const std::string& loadedCaption) {
  return {typed.caption == shown.caption ? loadedCaption
                                         : WideToAnsi(LineBreaksToSpaces(typed.caption)),
          WideToAnsi(typed.local), WideToAnsi(typed.utc)};
}

std::wstring LineBreaksToSpaces(std::wstring_view text) {
  std::wstring single;
  single.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    single.push_back(c == L'\r' || c == L'\n' ? L' ' : c);
  }
  return single;
}

std::wstring SaveFailedMessage(const std::string& settingsFile, const std::string& reason) {
  return L"Die Einstellungen konnten nicht gespeichert werden.\n" + Widen(settingsFile) + L"\n" +
         Widen(reason);
}
