/*
 * Adapts wchar_t edit-control text to the core's char16_t dialog rules, copying code units one to
 * one.
 */
#include "win32/win32_fields.h"

#include <algorithm>

#include "core/dialog_rules.h"

std::u16string FromWide(std::wstring_view text) {
  return std::u16string(text.begin(), text.end());
}

std::wstring ToWide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

bool OffsetFieldTakes(std::wstring_view text, std::size_t selStart, std::size_t selEnd,
                      std::wstring_view inserted) {
  // Out-of-range ends are clamped: selEnd past the text means its end, and a start beyond selEnd
  // selects nothing.
  selEnd = std::min(selEnd, text.size());
  selStart = std::min(selStart, selEnd);
  std::wstring after(text.substr(0, selStart));
  after.append(inserted).append(text.substr(selEnd));
  return OffsetEditAllowed(FromWide(text), FromWide(after));
}

std::u16string HeldByEditControl(std::u16string_view text) {
  return std::u16string(text.substr(0, text.find(u'\0')));
}
