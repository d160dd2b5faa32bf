// Reading the lines in place, handing the bytes to the longest line, must read exactly what
// reading a copy does.
#include "core/settings_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseSettingsInPlace, ReadsWhatParseSettingsReads) {
  const std::string big(100000, 'W');
  const std::string cases[] = {
      "",
      "\r\n",
      "A",
      "A\r\n2\r\n-3\r\n",
      "A\n2\r-3\r\nignored\r\n",
      big,
      big + "\r\n1\r\n2\r\n",
      "A\r\n" + big + "\r\n2\r\n",
      "A\r\n1\r\n" + big,
      "A\r\n1\r\n2\r\n" + big,  // the longest line is not read at all
      "AB\r\n" + big.substr(0, 3) + "\r\n" + big.substr(0, 3),  // equal lengths
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(ParseSettingsInPlace(std::string(bytes)), ParseSettings(bytes))
        << bytes.substr(0, 20) << " (" << bytes.size() << " bytes)";
  }
}

}  // namespace
