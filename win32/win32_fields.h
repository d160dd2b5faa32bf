#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The Windows dialog's edit controls under the dialog's rules (core/dialog_rules.h), whose
// texts are UTF-16 as char16_t where the controls' are wchar_t.

std::u16string FromWide(std::wstring_view text);
std::wstring ToWide(std::u16string_view text);

// Whether an offset field holding `text` takes `inserted`, a typed character or the
// clipboard's text, in place of its selection [selStart, selEnd).
bool OffsetFieldTakes(std::wstring_view text, std::size_t selStart, std::size_t selEnd,
                      std::wstring_view inserted);

// What an edit control holds of a text: up to the first NUL, where it ends its text.
std::u16string HeldByEditControl(std::u16string_view text);
