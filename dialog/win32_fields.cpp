/*
 * Converts between a settings record and the three texts the Windows dialog shows, and builds the
 * message shown when a save fails.
 */
#include "dialog/win32_fields.h"

#include "platform/win32_ansi.h"
#include "platform/win32_text.h"

DialogFields FieldsFromRecord(const SettingsRecord& record) {
  // An offset line that is not a plain number shows as 0, and "+007" shows as 7.
  return {AnsiToWide(record.caption.value_or(std::string(DefaultCaption))),
          std::to_wstring(OffsetHours(record.localText).value_or(0)),
          std::to_wstring(OffsetHours(record.utcText).value_or(-1))};
}

SettingsRecord RecordFromFields(const DialogFields& fields) {
  return {WideToAnsi(LineBreaksToSpaces(fields.caption)), WideToAnsi(fields.local),
          WideToAnsi(fields.utc)};
}

std::wstring LineBreaksToSpaces(std::wstring_view text) {
  std::wstring single;
  single.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    // L"a\r\nb\rc" becomes L"a b c": a CR LF pair yields a single space.
    if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    single.push_back(c == L'\r' || c == L'\n' ? L' ' : c);
  }
  return single;
}

std::wstring SaveFailedMessage(const std::string& settingsFile, const std::string& reason) {
  return L"Die Einstellungen konnten nicht gespeichert werden.\n" + Widen(settingsFile) + L"\n" +
         Widen(reason);
}
