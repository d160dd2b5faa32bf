// The offset conversion on any text, against the standard library's reading of the rule:
// optional blanks, an optional sign, decimal digits that fit 32 bits; anything else is 0.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings_format.h"

namespace {

std::int32_t Reference(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return 0;  // one sign only
  }
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return text.empty() || error != std::errc() || stop != end ? 0 : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::int32_t value = ConvertOffset(text);
  if (value != Reference(text)) std::abort();
  // What the dialog writes back for a loaded value reads back the same.
  if (ConvertOffset(std::to_string(value)) != value) std::abort();
  return 0;
}
