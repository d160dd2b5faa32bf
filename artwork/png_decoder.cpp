/*
 * Decodes an in-memory PNG into packed 8-bit RGB through stb_image. The header is read first, and
 * a picture whose size differs from the expected one is refused before any pixels are decoded. On
 * any failure `rgb` stays null and `error` holds the reason.
 */
#include "artwork/png_decoder.h"

#include <limits>

// stb_image's code lives here alone; PNG is all it reads. Its folder is a system include,
// so its own warnings do not count as ours.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_SIMD
#include <stb_image.h>

void DecodedRgb::Free::operator()(std::uint8_t* pixels) const {
  stbi_image_free(pixels);
}

namespace {
// stb_image may give no reason, so a fallback text is supplied.
std::string Reason() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "not decodable";
}
}  // namespace

DecodedRgb DecodePngRgb(const void* png, std::size_t bytes, Size expected) {
  DecodedRgb decoded;
  // stb_image takes the length as an int, so a longer buffer is refused rather than cut short.
  if (bytes > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    decoded.error = "too large";
    return decoded;
  }
  const auto* data = static_cast<const stbi_uc*>(png);
  const int length = static_cast<int>(bytes);
  int width = 0;
  int height = 0;
  int channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
    decoded.error = Reason();
    return decoded;
  }
  if (Size{width, height} != expected) {
    decoded.error = "of size " + std::to_string(width) + " x " + std::to_string(height) + ", not " +
                    std::to_string(expected.width) + " x " + std::to_string(expected.height);
    return decoded;
  }
  // Asking for 3 channels yields RGB whatever the file holds, such as grey or RGBA; `channels`
  // still reports the file's own count.
  decoded.rgb.reset(stbi_load_from_memory(data, length, &width, &height, &channels, 3));
  if (!decoded.rgb) {
    decoded.error = Reason();
    return decoded;
  }
  decoded.size = {width, height};
  return decoded;
}
