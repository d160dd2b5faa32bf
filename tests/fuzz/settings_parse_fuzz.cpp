// The settings file format on any content: parsing never crashes, hangs or leaks, yields
// what the line rules say, and what it yields is written and read back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings_format.h"

namespace {

// The line rules read independently of the loader: CR LF, LF and lone CR end a line;
// text after the last line end is a line too.
std::vector<std::string> FirstLines(std::string_view data, std::size_t count) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < data.size() && lines.size() < count) {
    const std::size_t end = data.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      lines.emplace_back(data.substr(i));
      break;
    }
    lines.emplace_back(data.substr(i, end - i));
    i = end + 1;
    if (data[end] == '\r' && i < data.size() && data[i] == '\n') ++i;
  }
  return lines;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const SettingsRecord record = ParseSettings(content);
  // Handing the bytes over changes nothing of what is read.
  Check(ParseSettingsInPlace(std::string(content)) == record);

  const std::vector<std::string> lines = FirstLines(content, 3);
  const std::optional<std::string>* fields[] = {&record.caption, &record.localText,
                                                &record.utcText};
  for (std::size_t i = 0; i < 3; ++i) {
    Check(i < lines.size() ? *fields[i] == lines[i] : !fields[i]->has_value());
  }

  // What is written reads back as it was, an absent line as an empty one.
  const std::optional<std::string> written = SerializeSettings(record);
  Check(written.has_value());
  const SettingsRecord again = ParseSettings(*written);
  const std::optional<std::string>* back[] = {&again.caption, &again.localText, &again.utcText};
  for (std::size_t i = 0; i < 3; ++i) Check(*back[i] == fields[i]->value_or(std::string()));

  // Texts cut from the data at NUL bytes, line breaks and all: one that holds a line
  // break is refused, any other record reads back as it was.
  SettingsRecord cut;
  std::optional<std::string>* parts[] = {&cut.caption, &cut.localText, &cut.utcText};
  std::size_t from = 0;
  for (std::size_t i = 0; i < 3 && from <= content.size(); ++i) {
    const std::size_t end = std::min(content.find('\0', from), content.size());
    parts[i]->emplace(content.substr(from, end - from));
    from = end + 1;
  }
  const bool breaks = std::any_of(std::begin(parts), std::end(parts), [](const auto* part) {
    return part->has_value() && (*part)->find_first_of("\r\n") != std::string::npos;
  });
  const std::optional<std::string> cutWritten = SerializeSettings(cut);
  Check(cutWritten.has_value() == !breaks);
  if (cutWritten) {
    const SettingsRecord cutBack = ParseSettings(*cutWritten);
    const std::optional<std::string>* cutParts[] = {&cutBack.caption, &cutBack.localText,
                                                    &cutBack.utcText};
    for (std::size_t i = 0; i < 3; ++i) Check(*cutParts[i] == parts[i]->value_or(std::string()));
  }
  return 0;
}
