// The caption from a command line in the program without a toolkit: a caption that needs
// more than the code page's own characters was handed to the Qt program before this runs.
#include "app/host_settings.h"

std::string CaptionFromUtf8(std::string_view utf8, int* replaced) {
  if (replaced != nullptr) *replaced = 0;
  return PlainCaption(utf8).value_or(std::string());
}
