// Built into every program of the sanitizer build, so that it runs the same under any
// environment, test harness or screen-saver host.

extern "C" {

// libfaketime, preloaded by the end-to-end tests, comes before the sanitizer's runtime.
const char* __asan_default_options() {
  return "verify_asan_link_order=0";
}

// A leak that a suppression covers is not ours: no table of them on standard error either,
// where the program says what went wrong in one line.
const char* __lsan_default_options() {
  return "print_suppressions=0";
}

const char* __ubsan_default_options() {
  return "print_stacktrace=1";
}

// D-Bus, loaded by Qt's platform integration, keeps a buffer for the life of the process;
// under Wayland, Qt leaves some of the compositor's objects (proxies made inside
// libwayland-client) and its compose-key state (libxkbcommon) to the end of the process.
// When the X server dies under the dialog, the toolkit exits from inside its event loop
// and fontconfig's cache goes with the process.
const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libwayland-client.so\nleak:libxkbcommon.so\n"
         "leak:libfontconfig.so\n";
}
}
