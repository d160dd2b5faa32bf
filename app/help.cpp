/*
 * Builds the --help text from the program's name and the base path of its lock and settings files;
 * everything else is fixed wording.
 */
#include "app/help.h"

std::string HelpText(std::string_view programName, std::string_view basePath) {
  const std::string name(programName);
  const std::string base(basePath);
  // "Usage: " + name is already a std::string, so every later + appends to it, raw strings
  // included. The name appears in both usage lines. The first raw string starts with a line break,
  // which leaves a blank line after the usage. It ends in two spaces, so a base path "B" prints as
  // "  B" and then "  B.ini" on the next line. An empty base prints a sentence in their place.
  // RunEntry passes the executable's last path component as the name.
  return "Usage: " + name +
         " /S | /C[...] | (--root | --window-id ID) [HOST OPTIONS]\n"
         "       " +
         name + " --help | --version\n" +
         R"(
A full-screen screen saver: one picture with two analog clocks under a caption:
LOCAL, the computer's clock shifted by a whole number of hours (by default
none), and UTC, Coordinated Universal Time unless the settings file pins it to
an hour offset.

Switches (/S and /C in either letter case):
  /S                  run the saver full screen until a key is pressed or, after
                      the first couple of seconds, the mouse moves over it
  /C, /c, /c:1234...  open the settings dialog: the caption and the two offsets
  --root, -root       X11, as xscreensaver starts a display mode: draw into the
                      window XSCREENSAVER_WINDOW names, or else the root window
  --window-id ID, -window-id ID
                      X11: draw into window ID (decimal or 0x hex)
                      In these two host modes the saver takes no lock file,
                      ignores input and runs until SIGTERM, SIGINT or SIGHUP,
                      which end it as they end the host's own display modes.
  Host options, after --root or --window-id ID, for that run only (the
  settings file is neither changed nor needed):
  --caption TEXT      the caption (UTF-8; what Windows-1252 lacks is drawn
                      without its accent, or as ?)
  --local-offset N    the LOCAL face: the computer's clock + N hours
  --utc-offset N|auto the UTC face: the computer's clock + N hours, or auto for
                      Coordinated Universal Time
  -h, --help          print this help
  --version           print the version
  anything else, or none: show nothing and exit
SIGTERM, SIGINT and SIGHUP close the full-screen saver and the dialog as
Escape would (status 0).

Files, named after the executable with its extension replaced by "in1":
  NAME.in1      the lock file, present while an instance runs
  NAME.in1.ini  the settings: caption, LOCAL offset, UTC offset (Windows-1252,
                CR LF; an empty or missing UTC line: Coordinated Universal
                Time)
They live beside the executable when its folder is
writable by you and not by everyone (nobody else but root, nor a group) and is
not a system folder (/usr, /opt, ...), else in ~/.config/dualclock/
($XDG_CONFIG_HOME/dualclock/ when that is set).
This copy's files:
  )" +
         (base.empty() ? std::string("none: there is no home folder for them")
                       : base + "\n  " + base + ".ini") +
         "\n" + R"(
  ~/.xscreensaver  xscreensaver's list of display modes: the command
                dualclock-xscreensaver add puts this program in it and picks
                it, dualclock-xscreensaver remove takes it out again (run it
                before uninstalling; see dualclock-xscreensaver(1))

Exit status:
  0  normal end, also when another instance holds the lock
  1  the lock file cannot be created or removed; no display, or the display
     cannot be reached; a host option without a proper value; the display or
     compositor went away; a fatal error
)";
}
