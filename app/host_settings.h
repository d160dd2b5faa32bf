#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/mode.h"
#include "core/settings_format.h"

// A caption typed on a UTF-8 command line as the settings file's Windows-1252 bytes. A
// character the code page lacks becomes its letters without accents where it has them
// ("ő" to "o"), else "?"; a line break becomes a space, as the dialog makes it. `replaced`
// counts the characters that did not come through as typed.
std::string CaptionFromUtf8(std::string_view utf8, int* replaced = nullptr);

// The same where every character of a well-formed caption is in the code page, or a line
// break: nothing otherwise. Unicode's composition and decomposition rules are not needed
// for it, and the program without a toolkit goes no further.
std::optional<std::string> PlainCaption(std::string_view utf8);

// The file's record with what the host's switches set laid over it, for one run.
SettingsRecord WithHostSettings(SettingsRecord file, const HostSettings& host,
                                int* replaced = nullptr);
