#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/canvas.h"

// Where the caption's font is looked for before fontconfig is asked. Reading fontconfig's
// configuration takes longer than everything else before the first picture, and on a
// stock Debian system its answer for the one family we draw is known: Verdana where the
// Microsoft core fonts are installed, otherwise DejaVu Sans, which its rules put first for
// any sans-serif family that is missing.
struct FontPlaces {
  std::string root;        // put before every system folder: empty, or a test's folder
  std::string dataHome;    // $XDG_DATA_HOME, else $HOME/.local/share; empty without either
  std::string home;        // $HOME; empty without it
  std::string configHome;  // $XDG_CONFIG_HOME, else $HOME/.config; empty without either
  // FONTCONFIG_FILE, FONTCONFIG_PATH or FONTCONFIG_SYSROOT set: fontconfig reads another
  // configuration than the system's.
  bool configuredByEnvironment = false;

  static FontPlaces FromEnvironment();
};

// A file to try, and the family its face must name for it to count.
struct KnownFont {
  std::string file;
  std::string family;

  bool operator==(const KnownFont&) const = default;
};

// The files that may hold the family in this style, in the order fontconfig would prefer
// them: Verdana in the core fonts' folder, in /usr/local/share/fonts, in the user's font
// folders; then Debian's DejaVu Sans. Empty for a family we know no places for.
std::vector<KnownFont> KnownFontFiles(std::string_view family, FontStyle style,
                                      const FontPlaces& places);

// Whether a configuration of the user's or the administrator's own, or the environment, may
// make fontconfig choose otherwise than the known places say.
bool FontconfigMayDiffer(const FontPlaces& places);

// A face: the file and its index in it; an empty file when there is none.
struct FontFile {
  std::string file;
  int index = 0;

  bool operator==(const FontFile&) const = default;
};

// The family a font file's face names; empty when it is no font.
using FamilyOf = std::function<std::string(const std::string& file)>;
// fontconfig's face for a family and style.
using AskFontconfig = std::function<FontFile(std::string_view family, FontStyle style)>;

// The face for the family: the first known file whose face names the family it stands for,
// unless fontconfig may differ; else fontconfig's answer; else the first known file that
// holds a font at all (fontconfig missing or finding nothing).
FontFile ChooseFontFile(std::string_view family, FontStyle style, const FontPlaces& places,
                        const FamilyOf& familyOf, const AskFontconfig& ask);

// fontconfig's face, as Qt's font database asks for it, from libfontconfig loaded only now
// (empty when it cannot be loaded or finds nothing). A configuration of our own, dropped
// once asked, so that its memory goes and nobody else's fontconfig use is touched.
FontFile FontconfigFontFile(std::string_view family, FontStyle style);
