#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/mode.h"
#include "core/settings_format.h"

// A caption typed on a UTF-8 command line as the settings file's Windows-1252 bytes. A
// character the code page lacks becomes its letters without accents where it has them
// ("ő" to "o"), else "?", as does a control character. A line break (CR LF too) becomes a
// space, as the dialog makes it; a backslash before one joins the lines, the indentation
// dropped; a run of blanks holding a tab becomes one space (xscreensaver's wrapped program
// lines). `replaced` counts the characters that did not come through as typed.
std::string CaptionFromUtf8(std::string_view utf8, int* replaced = nullptr);

// Line breaks (CR LF too) as a space each, as the dialog makes them; a backslash before
// one joins the lines, the indentation dropped; a run of blanks holding a tab as one space
// (xscreensaver's wrapped program lines).
std::string CaptionBlanks(std::string_view utf8);

// The same as CaptionFromUtf8 where every character of a well-formed caption, blanks laid
// out as above, is in the code page and none is a control character: nothing otherwise. Unicode's
// composition and decomposition rules are not needed for it, and the program without a toolkit goes
// no further.
std::optional<std::string> PlainCaption(std::string_view utf8);

// The file's record with what the host's switches set laid over it, for one run.
SettingsRecord WithHostSettings(SettingsRecord file, const HostSettings& host,
                                int* replaced = nullptr);
