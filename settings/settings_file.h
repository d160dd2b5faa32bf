#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The three-line settings file. Texts are Windows-1252 bytes, kept byte for byte.

inline constexpr std::string_view DefaultCaption = "QX0RZV";

struct SettingsRecord {
  std::string caption;    // line 1
  std::string localText;  // line 2
  std::string utcText;    // line 3
};

// BasePath + ".ini".
std::string SettingsFileName();

// The first three lines of a file; a line that cannot be read is absent.
// CR LF, LF and lone CR all end a line; reading past the last line fails.
struct SettingsLines {
  std::optional<std::string> line[3];
};
SettingsLines ReadSettingsLines(const std::string& path);

// Optional leading blanks, optional sign, decimal digits fitting 32 bits; anything else is 0.
std::int32_t ConvertOffset(std::string_view text);

// Loads the settings file: returns the caption (DefaultCaption when line 1 is absent) and
// sets LocalOffsetHours / UtcOffsetHours from non-empty lines 2 and 3. Never reports errors.
std::string LoadSettings();
std::string LoadSettingsFrom(const std::string& path);

struct SaveResult {
  bool ok = false;
  std::string error;  // the reason, in words, when !ok (UTF-8)
};

// Writes the three lines with CR LF atomically: on failure the old file stays as it was.
SaveResult SaveSettings(std::string_view caption, std::string_view localText,
                        std::string_view utcText);
SaveResult SaveSettingsTo(const std::string& path, std::string_view caption,
                          std::string_view localText, std::string_view utcText);
