/*
 * Checks the Windows-1252 conversion between bytes and QString: all 256 bytes survive a round
 * trip, the code page's own characters map both ways, and characters it cannot hold become
 * question marks.
 */
#include "qt/ansi.h"

#include <gtest/gtest.h>

namespace {

TEST(Windows1252, EveryByteRoundTripsThroughText) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const QString text = AnsiToText(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(TextToAnsi(text), all);
}

TEST(Windows1252, MapsTheCodePagesOwnCharacters) {
  // 0x81 has no character of its own and maps to U+0081, which lets every byte round-trip.
  const struct {
    unsigned char byte;
    char16_t ch;
  } cases[] = {
      {0x41, u'A'},      {0xD8, u'\u00D8'}, {0x80, u'\u20AC'}, {0x9F, u'\u0178'},
      {0x8A, u'\u0160'}, {0x85, u'\u2026'}, {0xE4, u'\u00E4'}, {0x81, u'\u0081'},
  };
  for (const auto& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(AnsiToText(byte), QString(QChar(c.ch))) << int(c.byte);
    EXPECT_EQ(TextToAnsi(QString(QChar(c.ch))), byte) << int(c.byte);
  }
}

TEST(Windows1252, CharactersItCannotHoldBecomeQuestionMarks) {
  EXPECT_EQ(TextToAnsi(QString::fromUtf8("a\u03A9b")), "a?b");
  EXPECT_EQ(TextToAnsi(QString::fromUtf8("\u0100")), "?");
  EXPECT_EQ(TextToAnsi(QString::fromUtf8("x\U0001F600y")), "x?y");  // one character, one "?"
}

}  // namespace
