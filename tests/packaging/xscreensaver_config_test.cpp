// xscreensaver builds a display mode's settings from packaging/xscreensaver/dualclock.xml and
// appends what the user picks to the command: each choice must be a command line the program takes.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <string>
#include <string_view>
#include <vector>

#include "core/mode.h"

namespace {

// One entry the user can pick, with the id of the select or text field it came from, so the test
// can check which menus appear and in what order.
struct Choice {
  std::string menu;  // the select's or the field's id
  std::string arguments;
};

struct Config {
  std::string command;
  std::vector<Choice> choices;
  // Ids of selects whose count of options without an arg-set is not exactly one: zero would leave
  // no way to add nothing, and two or more would give the same empty pick twice.
  std::vector<std::string> menusWithoutDefault;
  std::string error;
};

// Reads the XML once as a token stream: `menu` and `defaults` carry over from a select's start,
// through its options, to its end.
Config Read() {
  Config config;
  QFile file(DUALCLOCK_SOURCE_DIR "/packaging/xscreensaver/dualclock.xml");
  // Only the error is set, so the test's first assertion stops it before the empty fields are
  // used.
  if (!file.open(QIODevice::ReadOnly)) return {{}, {}, {}, "cannot open"};
  QXmlStreamReader xml(&file);
  std::string menu;
  int defaults = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    const QXmlStreamAttributes a = xml.attributes();
    if (xml.isStartElement() && xml.name() == QLatin1String("command")) {
      config.command = a.value("arg").toString().toStdString();
    } else if (xml.isStartElement() && xml.name() == QLatin1String("string")) {
      // A typed text with a space and a non-ASCII letter in it.
      config.choices.push_back({a.value("id").toString().toStdString(),
                                a.value("arg").toString().replace('%', "Ä b").toStdString()});
    } else if (xml.isStartElement() && xml.name() == QLatin1String("select")) {
      // Every option read after this is filed under this id until the next select starts.
      menu = a.value("id").toString().toStdString();
      defaults = 0;
    } else if (xml.isStartElement() && xml.name() == QLatin1String("option")) {
      // An option without an arg-set adds nothing to the command: a select with options {none,
      // "--utc-offset auto", "--utc-offset -1"} ends with defaults 1 and two choices.
      if (!a.hasAttribute("arg-set"))
        ++defaults;
      else
        config.choices.push_back({menu, a.value("arg-set").toString().toStdString()});
    } else if (xml.isEndElement() && xml.name() == QLatin1String("select") && defaults != 1) {
      config.menusWithoutDefault.push_back(menu);
    }
  }
  // A partly filled config can still come back alongside an error.
  if (xml.hasError()) config.error = xml.errorString().toStdString();
  return config;
}

// Split at spaces, the caption's value kept whole as the shell would keep it quoted.
std::vector<std::string> Words(const std::string& line) {
  // Splits only at the first space: after the replacement in Read, "--caption Ä b" gives
  // {"--caption", "Ä b"}, and an argument with no space stays one word.
  std::vector<std::string> words;
  const std::string::size_type space = line.find(' ');
  words.push_back(line.substr(0, space));
  if (space != std::string::npos) words.push_back(line.substr(space + 1));
  return words;
}

TEST(XScreensaverConfig, EveryChoiceIsASwitchTheProgramTakesInHostMode) {
  const Config config = Read();
  ASSERT_EQ(config.error, "");
  EXPECT_EQ(config.command, "--root");
  EXPECT_TRUE(config.menusWithoutDefault.empty())
      << "a menu needs exactly one choice that adds nothing: " << config.menusWithoutDefault[0];
  std::vector<std::string> menus;
  for (const Choice& c : config.choices) {
    std::vector<std::string> words{config.command};
    for (const std::string& w : Words(c.arguments)) words.push_back(w);
    // The views point into `words`, which outlives the request read from them in this iteration.
    const std::vector<std::string_view> arguments(words.begin(), words.end());
    const Request request = ReadCommandLine(arguments, nullptr);
    EXPECT_EQ(request.action, Request::Action::Hosted) << c.arguments << ": " << request.problem;
    // Each pick must change some host setting, or picking it would do nothing.
    EXPECT_NE(request.host, HostSettings{}) << c.arguments << " sets nothing";
    // Runs of the same menu collapse to one entry, so a menu whose choices were split by another
    // menu would appear twice and fail the check below.
    if (menus.empty() || menus.back() != c.menu) menus.push_back(c.menu);
  }
  EXPECT_EQ(menus, (std::vector<std::string>{"caption", "local-offset", "utc-offset"}));
  // Matches a whole argument string exactly; text fields hold the replaced text, so this only
  // finds select options.
  const auto offers = [&](const std::string& arguments) {
    for (const Choice& c : config.choices) {
      if (c.arguments == arguments) return true;
    }
    return false;
  };
  EXPECT_TRUE(offers("--utc-offset auto"));
  EXPECT_TRUE(offers("--local-offset 0"));
  EXPECT_TRUE(offers("--utc-offset -1"));
}

}  // namespace
