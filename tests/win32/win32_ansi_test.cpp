#include "win32/win32_ansi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowsAnsi, EveryByteIsOneCharacterAndBack) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  const std::wstring text = AnsiToWide(everyByte);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(text[0x80], L'\u20AC');
  EXPECT_EQ(text[0x81], L'\u0081');  // undefined in the code page
  EXPECT_EQ(text[0x9F], L'\u0178');
  EXPECT_EQ(text[0xD8], L'\u00D8');
  EXPECT_EQ(WideToAnsi(text), everyByte);
}

TEST(WindowsAnsi, WhatTheCodePageCannotHoldIsAQuestionMark) {
  const struct {
    std::wstring text;
    std::string bytes;
  } cases[] = {
      {L"\u00C4rger \u20AC5",
       "\xC4rger \x80"
       "5"},
      {L"\u0100", "?"},          // no look-alike "A"
      {L"\u6642\u8a08", "??"},   // one each
      {L"a\U0001F570b", "a?b"},  // a surrogate pair is one character
      {L"\xD800x", "?x"},        // a lone surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(WideToAnsi(c.text), c.bytes);
}

}  // namespace
