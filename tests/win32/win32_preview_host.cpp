// Stands in for Windows' screen saver settings page in the end-to-end test: makes a window,
// starts "SCR /p HWND" for it, keeps it for a while, then closes it, and reports whether
// the preview put a child over its whole client area, ended with it, took no lock and no
// input. Wine does not show a child window of another process on its parent (its drawing
// lands nowhere), so what the child draws is checked by the render tests, not here.
//   win32_preview_host SCR LOCK SECONDS
// Prints "host WINDOW" once the preview runs; status 0 when all went as it should.
//   win32_preview_host --print-desktop
// Prints the desktop window's handle, which the test hands to /p.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(window, message, w, l);
}

std::wstring Widen(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
  return wide;
}

// Runs the window's messages for about this long.
void Pump(DWORD milliseconds) {
  const DWORD until = GetTickCount() + milliseconds;
  while (static_cast<long>(until - GetTickCount()) > 0) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--print-desktop") {
    std::printf("%llu\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetDesktopWindow())));
    return 0;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: win32_preview_host SCR LOCK SECONDS\n");
    return 2;
  }
  const std::wstring scr = Widen(argv[1]);
  const std::wstring lock = Widen(argv[2]);
  const DWORD seconds = static_cast<DWORD>(std::atoi(argv[3]));

  WNDCLASSW cls{};
  cls.lpfnWndProc = HostProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  cls.lpszClassName = L"preview_host";
  RegisterClassW(&cls);
  // 320 x 240 at (200, 150), without a frame, so the test knows where its client area is.
  HWND host = CreateWindowExW(0, cls.lpszClassName, L"preview host", WS_POPUP | WS_VISIBLE, 200,
                              150, 320, 240, nullptr, nullptr, cls.hInstance, nullptr);
  if (host == nullptr) {
    std::fprintf(stderr, "no host window\n");
    return 1;
  }
  Pump(300);

  std::wstring command =
      L"\"" + scr + L"\" /p " + std::to_wstring(reinterpret_cast<UINT_PTR>(host));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "the preview did not start\n");
    return 1;
  }
  std::printf("host %llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(host)));
  std::fflush(stdout);
  int failures = 0;
  HWND child = nullptr;
  // The child is made before it is shown: wait for both, or a busy machine catches it
  // in between.
  for (int i = 0; i < 100 && (child == nullptr || !IsWindowVisible(child)); ++i) {
    Pump(100);
    child = GetWindow(host, GW_CHILD);
  }
  if (child == nullptr) {
    std::fprintf(stderr, "the preview made no window in the host's\n");
    ++failures;
  } else {
    RECT area{};
    GetClientRect(host, &area);
    MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&area), 2);
    RECT covered{};
    GetWindowRect(child, &covered);
    if (!EqualRect(&area, &covered) || !IsWindowVisible(child)) {
      std::fprintf(stderr, "the preview's window covers %ld,%ld-%ld,%ld of %ld,%ld-%ld,%ld\n",
                   covered.left, covered.top, covered.right, covered.bottom, area.left, area.top,
                   area.right, area.bottom);
      ++failures;
    }
    if (IsWindowEnabled(child)) {
      std::fprintf(stderr, "the preview's window takes input\n");
      ++failures;
    }
  }
  Pump(seconds * 1000 / 2);
  if (GetFileAttributesW(lock.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "the preview holds a lock file\n");
    ++failures;
  }
  if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
    std::fprintf(stderr, "the preview ended while its window was there\n");
    ++failures;
  }
  // A key and a click in the host's area are not the preview's: it goes on.
  SetForegroundWindow(host);
  keybd_event(VK_SPACE, 0, 0, 0);
  keybd_event(VK_SPACE, 0, KEYEVENTF_KEYUP, 0);
  SetCursorPos(300, 250);
  SetCursorPos(320, 270);
  Pump(seconds * 1000 / 2);
  if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
    std::fprintf(stderr, "the preview ended on a key or a pointer move\n");
    ++failures;
  }

  DestroyWindow(host);
  Pump(100);
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the preview outlived its window\n");
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  if (status != 0) {
    std::fprintf(stderr, "the preview ended with status %lu\n", status);
    ++failures;
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return failures == 0 ? 0 : 1;
}
