// The caption's font is found at its known places in the order fontconfig would prefer, and
// fontconfig is asked only where those places cannot settle it; on this machine the choice
// is the file fontconfig itself picks.
#include "freetype/font_places.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/pixels.h"
#include "freetype/ft_canvas.h"

namespace {

namespace fs = std::filesystem;

// A font file of the fixture: its path under the test's root and the family it names.
struct Planted {
  const char* path;
  const char* family;
};

// One parameter row; the defaults let most rows name only their planted files and the expected
// path, asking for regular Verdana with fontconfig unused.
struct ChoiceCase {
  const char* name;
  std::vector<Planted> files;
  const char* expected;  // under the root; or as it is, when fontconfig's answer or ""
  // Checked only as whether the fake fontconfig was called at least once, not how often.
  bool fontconfigAsked = false;
  const char* family = "Verdana";
  // FontStyle{} is the regular style; the rows build bold as FontStyle{true} and italic as
  // FontStyle{false, true}.
  FontStyle style{};
  // Copied into places.configuredByEnvironment, so the row can claim a configuration from the
  // environment without touching the real environment.
  bool configuredByEnvironment = false;
  const char* fontconfigAnswer = "/fontconfig/Choice.ttf";  // "" when it finds nothing
};

// Each prefix joins a file name by string-literal concatenation, giving a relative path with no
// leading slash, which the test then roots under root_.
#define CORE "usr/share/fonts/truetype/msttcorefonts/"
#define DEJAVU "usr/share/fonts/truetype/dejavu/"

// Each name also names the test instance and its temporary folder, so names must be unique and
// must be valid gtest names.
const ChoiceCase Cases[] = {
    {.name = "DejaVuWhereNoVerdanaIs",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"}},
     .expected = DEJAVU "DejaVuSans.ttf"},
    {.name = "CoreFontsVerdanaWinsOverDejaVu",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"}, {CORE "Verdana.ttf", "Verdana"}},
     .expected = CORE "Verdana.ttf"},
    {.name = "LowerCaseNameCounts",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"}, {CORE "verdana.ttf", "Verdana"}},
     .expected = CORE "verdana.ttf"},
    {.name = "UsersOwnVerdanaWinsOverDejaVu",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"},
               {"home/.local/share/fonts/Verdana.ttf", "Verdana"}},
     .expected = "home/.local/share/fonts/Verdana.ttf"},
    {.name = "SystemVerdanaBeforeTheUsers",
     .files = {{"home/.fonts/verdana.ttf", "Verdana"},
               {"usr/local/share/fonts/Verdana.ttf", "Verdana"}},
     .expected = "usr/local/share/fonts/Verdana.ttf"},
    {.name = "AFileNamedVerdanaThatIsNotIsPassedOver",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"}, {CORE "Verdana.ttf", "Comic Sans MS"}},
     .expected = DEJAVU "DejaVuSans.ttf"},
    {.name = "BoldTakesTheBoldFiles",
     .files = {{CORE "Verdana.ttf", "Verdana"},
               {CORE "verdanab.ttf", "Verdana"},
               {DEJAVU "DejaVuSans-Bold.ttf", "DejaVu Sans"}},
     .expected = CORE "verdanab.ttf",
     .style = FontStyle{true}},
    {.name = "ItalicTakesDejaVusOblique",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"},
               {DEJAVU "DejaVuSans-Oblique.ttf", "DejaVu Sans"}},
     .expected = DEJAVU "DejaVuSans-Oblique.ttf",
     .style = FontStyle{false, true}},
    {.name = "FamilyComparedAsFontconfigDoes",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"}},
     .expected = DEJAVU "DejaVuSans.ttf",
     .family = "ver dana"},
    {.name = "NothingKnownAsksFontconfig",
     .files = {},
     .expected = "/fontconfig/Choice.ttf",
     .fontconfigAsked = true},
    {.name = "AnotherFamilyAsksFontconfig",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"}},
     .expected = "/fontconfig/Choice.ttf",
     .fontconfigAsked = true,
     .family = "Arial"},
    {.name = "UsersConfigurationAsksFontconfig",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"},
               {"home/.config/fontconfig/fonts.conf", ""}},
     .expected = "/fontconfig/Choice.ttf",
     .fontconfigAsked = true},
    {.name = "UsersOldConfigurationAsksFontconfig",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"}, {"home/.fonts.conf", ""}},
     .expected = "/fontconfig/Choice.ttf",
     .fontconfigAsked = true},
    {.name = "LocalConfigurationAsksFontconfig",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"}, {"etc/fonts/local.conf", ""}},
     .expected = "/fontconfig/Choice.ttf",
     .fontconfigAsked = true},
    {.name = "EnvironmentsConfigurationAsksFontconfig",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"}},
     .expected = "/fontconfig/Choice.ttf",
     .fontconfigAsked = true,
     .configuredByEnvironment = true},
    {.name = "KnownFileWhenFontconfigFindsNothing",
     .files = {{DEJAVU "DejaVuSans.ttf", "DejaVu Sans"}, {"etc/fonts/local.conf", ""}},
     .expected = DEJAVU "DejaVuSans.ttf",
     .fontconfigAsked = true,
     .fontconfigAnswer = ""},
    {.name = "NothingAnywhere",
     .files = {},
     .expected = "",
     .fontconfigAsked = true,
     .fontconfigAnswer = ""},
};

#undef CORE
#undef DEJAVU

// Lets gtest show a failing parameter by its name rather than as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out) {
  *out << c.name;
}

class FontChoice : public ::testing::TestWithParam<ChoiceCase> {
 protected:
  void SetUp() override {
    // The process id and the case name keep parallel runs and different cases out of each other's
    // folders.
    root_ = fs::temp_directory_path() /
            ("dualclock_font_places_" + std::to_string(::getpid()) + "_" + GetParam().name);
    // Clears anything left under the same name by an earlier run before the files are planted.
    fs::remove_all(root_);
    for (const Planted& file : GetParam().files) {
      const fs::path path = root_ / file.path;
      fs::create_directories(path.parent_path());
      // The temporary stream is flushed and closed at the end of the statement, so the file is
      // complete before the test reads it; an empty family leaves an empty file.
      std::ofstream(path) << file.family;
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_P(FontChoice, AsFontconfigWouldChoose) {
  const ChoiceCase& c = GetParam();
  FontPlaces places;
  // Home, data and config places all sit under the fixture root, so no real user font or
  // configuration can take part in the choice.
  places.root = root_.string();
  places.home = (root_ / "home").string();
  places.dataHome = places.home + "/.local/share";
  places.configHome = places.home + "/.config";
  places.configuredByEnvironment = c.configuredByEnvironment;
  // A fixture's "font" is a file holding the family it names; an empty one is no font.
  const FamilyOf familyOf = [](const std::string& file) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  int asked = 0;
  // The fake ignores the family and style, counts calls, and answers the row's fontconfigAnswer
  // with index 0.
  const AskFontconfig ask = [&](std::string_view, FontStyle) {
    ++asked;
    return FontFile{c.fontconfigAnswer, 0};
  };
  const FontFile chosen = ChooseFontFile(c.family, c.style, places, familyOf, ask);
  // "" and "/fontconfig/Choice.ttf" are compared as they are; "home/.fonts/verdana.ttf" becomes
  // root_/home/.fonts/verdana.ttf. Testing [0] first keeps an empty expectation from being rooted.
  const std::string expected = c.expected[0] == '\0' || c.expected[0] == '/'
                                   ? std::string(c.expected)
                                   : (root_ / c.expected).string();
  EXPECT_EQ(chosen.file, expected);
  EXPECT_EQ(asked > 0, c.fontconfigAsked);
}

INSTANTIATE_TEST_SUITE_P(Places, FontChoice, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& choice) {
                           // The generator names each instance after its row, e.g.
                           // Places/FontChoice.AsFontconfigWouldChoose/NothingAnywhere.
                           return std::string(choice.param.name);
                         });

// fontconfig's own answer, from the library linked here, not the one the canvas loads.
std::string FontconfigsFile(const char* family, FontStyle style) {
  // A fresh configuration loaded with the machine's fonts on each call, destroyed before
  // returning, so no state carries over between styles.
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, style.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Only scalable faces are wanted; configuration and default substitutions run on the pattern
  // before FcFontMatch, as fontconfig's matching expects.
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Stays empty when nothing matches or the match has no file, which the caller reports as
  // fontconfig finding no face.
  std::string file;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch) {
      // Copied before the match is destroyed, because name points into the match's own storage.
      file = reinterpret_cast<const char*>(name);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

std::string Canonical(const std::string& file) {
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be resolved, such as a missing
  // file, is compared as given, while links resolve so two names of one file compare equal.
  const fs::path path = fs::canonical(file, error);
  return error ? file : path.string();
}

// The caption's face on this machine, in each style: the file fontconfig picks (the same
// file also when reached by another of its names), whether the known places settled it or
// fontconfig was asked, and the loaded library answers as the linked one does.
TEST(FontChoiceOnThisMachine, TheCanvasDrawsInFontconfigsFile) {
  for (const FontStyle style : {FontStyle{}, FontStyle{true}, FontStyle{false, true}}) {
    const std::string fontconfigs = FontconfigsFile("Verdana", style);
    // Stops the whole test at the first style for which fontconfig has no face, since nothing
    // could be compared.
    ASSERT_FALSE(fontconfigs.empty()) << "fontconfig finds no face for Verdana";
    PixelBuffer pixels(400, 60);
    FtCanvas canvas(pixels);
    canvas.SetFontName("Verdana");
    canvas.SetFontStyle(style);
    canvas.SetFontSize(20);
    canvas.SetFontColor(0xFFFFFF);
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.TextOut(4, 4, "QX\xD8RZV");
    // The face is read after TextOut, so it is the one the canvas actually drew with.
    EXPECT_EQ(Canonical(canvas.FontFace().file), Canonical(fontconfigs))
        << "bold " << style.bold << ", italic " << style.italic;
    // Checks the canvas's own fontconfig lookup against the directly linked library's answer, for
    // the same style.
    EXPECT_EQ(Canonical(FontconfigFontFile("Verdana", style).file), Canonical(fontconfigs));
    bool inked = false;
    for (int y = 0; y < pixels.Height(); ++y) {
      // A pixel counts as ink when it differs from 0xFF000000; any single such pixel in the 400 x
      // 60 buffer is enough.
      for (int x = 0; x < pixels.Width(); ++x) inked = inked || pixels.At(x, y) != 0xFF000000u;
    }
    EXPECT_TRUE(inked) << "the caption drew nothing";
  }
}

}  // namespace
