/*
 * Picks the file holding the caption's font face, trying a fixed list of likely files before
 * asking fontconfig. FromEnvironment gathers the home, XDG and fontconfig variables into a
 * FontPlaces. KnownFontFiles turns a family and style into candidate files, and
 * FontconfigMayDiffer checks whether a configuration of the user's or the administrator's own, or
 * the environment, could overrule them. ChooseFontFile combines these with two callbacks, one
 * naming a file's family and one asking fontconfig; FontconfigFontFile serves as the second by
 * loading libfontconfig at run time.
 */
#include "freetype/font_places.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one both give the empty string, so callers treat them alike.
  return value != nullptr ? value : "";
}

// As fontconfig compares family names: without case and spaces.
std::string FamilyKey(std::string_view family) {
  // Each byte is lowered on its own, so "DejaVu Sans" and "dejavusans" give the same key.
  std::string key;
  for (const char c : family) {
    if (c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

bool SameFamily(std::string_view a, std::string_view b) {
  // An empty name never matches, so a file holding no font, whose family is empty, never counts as
  // the family.
  return !a.empty() && FamilyKey(a) == FamilyKey(b);
}

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

// Sets `function` to the library's symbol of that name; false when it has none.
template <typename Function>
bool Load(void* library, const char* name, Function*& function) {
  function = reinterpret_cast<Function*>(::dlsym(library, name));
  return function != nullptr;
}

}  // namespace

FontPlaces FontPlaces::FromEnvironment() {
  FontPlaces places;
  places.home = Env("HOME");
  // The XDG folder the variable names, else its default under the home folder.
  auto xdg = [&places](const char* variable, const char* fallback) {
    const std::string value = Env(variable);
    // A set variable wins as it stands. Without it, and without HOME, the result stays empty
    // instead of becoming a bare suffix; with HOME=/home/u it is /home/u/.local/share.
    if (!value.empty() || places.home.empty()) return value;
    return places.home + fallback;
  };
  places.dataHome = xdg("XDG_DATA_HOME", "/.local/share");
  places.configHome = xdg("XDG_CONFIG_HOME", "/.config");
  places.configuredByEnvironment = !Env("FONTCONFIG_FILE").empty() ||
                                   !Env("FONTCONFIG_PATH").empty() ||
                                   !Env("FONTCONFIG_SYSROOT").empty();
  return places;
}

std::vector<KnownFont> KnownFontFiles(std::string_view family, FontStyle style,
                                      const FontPlaces& places) {
  std::vector<KnownFont> files;
  // The family test ignores case and spaces, so "verdana" gets the same list; any other family
  // gets none.
  if (!SameFamily(family, "Verdana")) return files;
  // Bold adds 1 and italic adds 2, so bold italic picks index 3, matching the order of both
  // tables.
  const std::size_t which = (style.bold ? 1u : 0u) + (style.italic ? 2u : 0u);
  // The core fonts' installer (ttf-mscorefonts-installer) gives each file both names.
  static constexpr std::array<std::array<const char*, 2>, 4> Verdana = {
      {{"Verdana.ttf", "verdana.ttf"},
       {"Verdana_Bold.ttf", "verdanab.ttf"},
       {"Verdana_Italic.ttf", "verdanai.ttf"},
       {"Verdana_Bold_Italic.ttf", "verdanaz.ttf"}}};
  // fonts-dejavu-core; its oblique faces are what fontconfig gives for italics.
  static constexpr std::array<const char*, 4> DejaVu = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                                        "DejaVuSans-Oblique.ttf",
                                                        "DejaVuSans-BoldOblique.ttf"};
  // fontconfig reads the system's folders before the user's, and a real Verdana beats any
  // substitute wherever it lies.
  std::vector<std::string> folders = {places.root + "/usr/share/fonts/truetype/msttcorefonts",
                                      places.root + "/usr/local/share/fonts"};
  if (!places.dataHome.empty()) folders.push_back(places.dataHome + "/fonts");
  if (!places.home.empty()) folders.push_back(places.home + "/.fonts");
  // With all four folders known, this gives eight Verdana paths (two names in each folder) ahead
  // of the single DejaVu path.
  for (const std::string& folder : folders) {
    for (const char* name : Verdana[which]) files.push_back({folder + "/" + name, "Verdana"});
  }
  files.push_back(
      {places.root + "/usr/share/fonts/truetype/dejavu/" + DejaVu[which], "DejaVu Sans"});
  return files;
}

bool FontconfigMayDiffer(const FontPlaces& places) {
  if (places.configuredByEnvironment) return true;
  // What Debian's 50-user.conf and 51-local.conf read besides the stock rules.
  std::vector<std::string> own = {places.root + "/etc/fonts/local.conf"};
  if (!places.configHome.empty()) {
    own.push_back(places.configHome + "/fontconfig/fonts.conf");
    own.push_back(places.configHome + "/fontconfig/conf.d");
  }
  if (!places.home.empty()) {
    own.push_back(places.home + "/.fonts.conf");
    own.push_back(places.home + "/.fonts.conf.d");
  }
  // A single existing file or folder among these, checked only for existence, is enough to
  // distrust the known places.
  return std::any_of(own.begin(), own.end(), Exists);
}

FontFile ChooseFontFile(std::string_view family, FontStyle style, const FontPlaces& places,
                        const FamilyOf& familyOf, const AskFontconfig& ask) {
  const std::vector<KnownFont> known = KnownFontFiles(family, style, places);
  // This shortcut runs only when there are candidates and no local configuration may differ. The
  // first file whose face names the family expected for it wins, so a Verdana path holding another
  // font is passed over.
  if (!known.empty() && !FontconfigMayDiffer(places)) {
    for (const KnownFont& candidate : known) {
      if (SameFamily(familyOf(candidate.file), candidate.family)) return {candidate.file, 0};
    }
  }
  // A non-empty file from fontconfig is taken as it comes, with its face index.
  if (FontFile asked = ask(family, style); !asked.file.empty()) return asked;
  // As a last resort, the first candidate holding any font at all is taken, whatever family it
  // names.
  for (const KnownFont& candidate : known) {
    if (!familyOf(candidate.file).empty()) return {candidate.file, 0};
  }
  return {};
}

FontFile FontconfigFontFile(std::string_view family, FontStyle style) {
  // Left loaded: the library keeps state of its own between calls.
  void* library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return {};
  decltype(FcInitLoadConfigAndFonts)* initLoadConfigAndFonts = nullptr;
  decltype(FcConfigDestroy)* configDestroy = nullptr;
  decltype(FcPatternCreate)* patternCreate = nullptr;
  decltype(FcPatternDestroy)* patternDestroy = nullptr;
  decltype(FcPatternAddString)* patternAddString = nullptr;
  decltype(FcPatternAddInteger)* patternAddInteger = nullptr;
  decltype(FcPatternAddBool)* patternAddBool = nullptr;
  decltype(FcConfigSubstitute)* configSubstitute = nullptr;
  decltype(FcDefaultSubstitute)* defaultSubstitute = nullptr;
  decltype(FcFontMatch)* fontMatch = nullptr;
  decltype(FcPatternGetString)* patternGetString = nullptr;
  decltype(FcPatternGetInteger)* patternGetInteger = nullptr;
  // Every function is looked up before any is called. If one is missing the answer is empty, and
  // the library stays loaded.
  if (!Load(library, "FcInitLoadConfigAndFonts", initLoadConfigAndFonts) ||
      !Load(library, "FcConfigDestroy", configDestroy) ||
      !Load(library, "FcPatternCreate", patternCreate) ||
      !Load(library, "FcPatternDestroy", patternDestroy) ||
      !Load(library, "FcPatternAddString", patternAddString) ||
      !Load(library, "FcPatternAddInteger", patternAddInteger) ||
      !Load(library, "FcPatternAddBool", patternAddBool) ||
      !Load(library, "FcConfigSubstitute", configSubstitute) ||
      !Load(library, "FcDefaultSubstitute", defaultSubstitute) ||
      !Load(library, "FcFontMatch", fontMatch) ||
      !Load(library, "FcPatternGetString", patternGetString) ||
      !Load(library, "FcPatternGetInteger", patternGetInteger)) {
    return {};
  }
  FcConfig* config = initLoadConfigAndFonts();
  if (config == nullptr) return {};
  FontFile found;
  const std::string name(family);
  FcPattern* pattern = patternCreate();
  patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  patternAddInteger(pattern, FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  patternAddInteger(pattern, FC_SLANT, style.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  patternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Configuration substitution comes before default substitution, the order fontconfig expects
  // before FcFontMatch.
  configSubstitute(config, pattern, FcMatchPattern);
  defaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = fontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    // The file string belongs to the match, so it is copied into found before the match is
    // destroyed below.
    if (patternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      found.file = reinterpret_cast<const char*>(file);
      patternGetInteger(match, FC_INDEX, 0, &found.index);
    }
    patternDestroy(match);
  }
  patternDestroy(pattern);
  // The configuration was made for this call alone and goes now; the library itself stays loaded.
  configDestroy(config);
  return found;
}
