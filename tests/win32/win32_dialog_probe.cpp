// Reads another program's dialog as a person sees it, for the end-to-end test: the texts of
// the top-level window named TITLE and of its controls, one a line, in UTF-8. X tools see
// the title only: wine draws the controls into the dialog's own X window.
//   win32_dialog_probe TITLE
// Status 1 when no such window is open.
#include <windows.h>

#include <cstdio>

#include "win32/win32_text.h"

namespace {

void PrintText(HWND window) {
  wchar_t text[512] = L"";
  GetWindowTextW(window, text, 512);
  std::printf("%s\n", Narrow(text).c_str());
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  PrintText(child);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: win32_dialog_probe TITLE\n");
    return 2;
  }
  const HWND dialog = FindWindowW(nullptr, Widen(argv[1]).c_str());
  if (dialog == nullptr) return 1;
  PrintText(dialog);
  EnumChildWindows(dialog, PrintChild, 0);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
