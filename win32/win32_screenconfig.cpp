#include "win32/win32_screenconfig.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <optional>
#include <string>
#include <tuple>

#include "core/dialog_rules.h"
#include "core/settings_file.h"
#include "win32/win32_fields.h"
#include "win32/win32_resources.h"
#include "win32/win32_screenconfig_ids.h"
#include "win32/win32_text.h"

namespace {

struct DialogState {
  std::string settingsFile;
  DialogLanguage language = DialogLanguage::German;
  std::string loadedCaption;
  DialogFields shown;
  HFONT normal = nullptr;
  HFONT bold = nullptr;
};

void CondenseFontToFitLabels(HWND dialog, DialogState& state);

// A string of the program's, in the language Windows picked the dialog in.
std::wstring ResourceString(UINT id) {
  const wchar_t* text = nullptr;
  // Without a buffer: a pointer into the resource, and its length.
  const int n = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 ? std::wstring(text, static_cast<std::size_t>(n)) : std::wstring();
}

// The program's clock in the title bar, where Windows would show a generic one.
void ShowProgramIcon(HWND dialog) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  for (const auto& [which, width, height] : {std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON},
                                             std::tuple{ICON_BIG, SM_CXICON, SM_CYICON}}) {
    const HANDLE icon =
        ::LoadImageW(instance, MAKEINTRESOURCEW(IDI_DUALCLOCK), IMAGE_ICON,
                     ::GetSystemMetrics(width), ::GetSystemMetrics(height), LR_SHARED);
    if (icon != nullptr) ::SendMessageW(dialog, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
  }
}

std::wstring FieldText(HWND edit) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
  const int n = ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

// Nothing when the clipboard holds no text or cannot be opened.
std::optional<std::wstring> ClipboardText(HWND owner) {
  if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(owner)) return {};
  std::optional<std::wstring> pasted;
  if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
      pasted = text;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return pasted;
}

// The caption's edit control takes a pasted line break as a space, where Windows would
// drop everything after it.
LRESULT CALLBACK CaptionEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
  if (message == WM_PASTE) {
    const std::optional<std::wstring> pasted = ClipboardText(edit);
    if (!pasted) return 0;
    const std::wstring single = ToWide(LineBreaksToSpaces(FromWide(*pasted)));
    ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(single.c_str()));
    return 0;
  }
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(edit, CaptionEditProc, 0);
  return ::DefSubclassProc(edit, message, wParam, lParam);
}

// An offset's edit control refuses a typed or pasted text that would leave no number, or
// more characters than typing allows; control keys (Backspace, Ctrl+Z...) pass.
LRESULT CALLBACK OffsetEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
  std::optional<std::wstring> inserted;
  if (message == WM_CHAR && wParam >= 0x20)
    inserted = std::wstring(1, static_cast<wchar_t>(wParam));
  if (message == WM_PASTE) {
    inserted = ClipboardText(edit);
    if (!inserted) return 0;
  }
  if (inserted) {
    DWORD selStart = 0;
    DWORD selEnd = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                   reinterpret_cast<LPARAM>(&selEnd));
    if (!OffsetFieldTakes(FieldText(edit), selStart, selEnd, *inserted)) {
      ::MessageBeep(MB_OK);
      return 0;
    }
  }
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(edit, OffsetEditProc, 0);
  return ::DefSubclassProc(edit, message, wParam, lParam);
}

void FormCreate(HWND dialog, DialogState& state) {
  const SettingsRecord record = ReadSettingsFile(state.settingsFile);
  state.loadedCaption = record.caption.value_or(std::string(DefaultCaption));
  state.shown = FieldsFromRecord(record);
  // An edit control ends its text at a NUL: the field shows what comes before one, and a
  // caption left so is saved as loaded.
  state.shown.caption = HeldByEditControl(state.shown.caption);
  ::SendDlgItemMessageW(dialog, IDC_ENAME, EM_LIMITTEXT, CaptionFieldLength, 0);
  ::SetDlgItemTextW(dialog, IDC_ENAME, ToWide(state.shown.caption).c_str());
  ::SetDlgItemTextW(dialog, IDC_ELOCAL, ToWide(state.shown.local).c_str());
  ::SetDlgItemTextW(dialog, IDC_EUTC, ToWide(state.shown.utc).c_str());
  state.language = ResourceString(IDS_DIALOG_LANGUAGE) == L"de" ? DialogLanguage::German
                                                                : DialogLanguage::English;
  // Shown while the field is empty, that is while the UTC face follows UTC.
  const std::wstring cue = ResourceString(IDS_UTC_CUE);
  ::SendDlgItemMessageW(dialog, IDC_EUTC, EM_SETCUEBANNER, TRUE,
                        reinterpret_cast<LPARAM>(cue.c_str()));
  ::SetWindowSubclass(::GetDlgItem(dialog, IDC_ENAME), CaptionEditProc, 0, 0);
  for (const int id : {IDC_ELOCAL, IDC_EUTC}) {
    ::SetWindowSubclass(::GetDlgItem(dialog, id), OffsetEditProc, 0, 0);
  }

  CondenseFontToFitLabels(dialog, state);
}

// The labels' texts measured in font, against their widths.
bool AllTextsFit(HWND dialog, HFONT font, HFONT bold) {
  const HDC dc = ::GetDC(dialog);
  bool fit = true;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr && fit;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t kind[16] = L"";
    ::GetClassNameW(child, kind, 16);
    if (::lstrcmpiW(kind, L"Static") != 0) continue;
    const std::wstring text = [&] {
      std::wstring t(static_cast<std::size_t>(::GetWindowTextLengthW(child)) + 1, L'\0');
      t.resize(
          static_cast<std::size_t>(::GetWindowTextW(child, t.data(), static_cast<int>(t.size()))));
      return t;
    }();
    RECT box{};
    ::GetClientRect(child, &box);
    const HGDIOBJ old = ::SelectObject(dc, ::GetDlgCtrlID(child) == IDC_LABEL4 ? bold : font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, old);
    fit = extent.cx <= box.right - box.left;
  }
  ::ReleaseDC(dialog, dc);
  return fit;
}

// As the Qt dialog does: where the font the system gives is wider than the one the layout
// was made for, the font is narrowed step by step until every label's text fits, though
// not below 60 % of its width, where clipping is the lesser evil.
void CondenseFontToFitLabels(HWND dialog, DialogState& state) {
  LOGFONTW font{};
  const auto dialogFont = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
  if (dialogFont == nullptr || ::GetObjectW(dialogFont, sizeof font, &font) == 0) return;
  TEXTMETRICW metrics{};
  const HDC dc = ::GetDC(dialog);
  const HGDIOBJ old = ::SelectObject(dc, dialogFont);
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(dialog, dc);

  for (int stretch = 100; stretch >= 60; --stretch) {
    font.lfWidth = stretch == 100 ? 0 : metrics.tmAveCharWidth * stretch / 100;
    font.lfWeight = FW_NORMAL;
    const HFONT normal = ::CreateFontIndirectW(&font);
    font.lfWeight = FW_BOLD;
    const HFONT bold = ::CreateFontIndirectW(&font);
    const bool fits = AllTextsFit(dialog, normal, bold);
    if (fits || stretch == 60) {
      if (state.normal != nullptr) ::DeleteObject(state.normal);
      if (state.bold != nullptr) ::DeleteObject(state.bold);
      state.normal = normal;
      state.bold = bold;
      break;
    }
    ::DeleteObject(normal);
    ::DeleteObject(bold);
  }
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    const HFONT chosen = ::GetDlgCtrlID(child) == IDC_LABEL4 ? state.bold : state.normal;
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
  }
}

void OkClick(HWND dialog, const DialogState& state) {
  const auto field = [dialog](int id) { return FromWide(FieldText(::GetDlgItem(dialog, id))); };
  const SettingsRecord record = RecordFromFields(
      {field(IDC_ENAME), field(IDC_ELOCAL), field(IDC_EUTC)}, state.shown, state.loadedCaption);
  const SaveResult result = WriteSettingsFile(state.settingsFile, record);
  if (result.ok) {
    ::EndDialog(dialog, IDOK);
    return;
  }
  // The fields keep what the user typed, to try again after fixing the cause or to cancel.
  wchar_t title[256] = L"";
  ::GetWindowTextW(dialog, title, 256);
  ::MessageBoxW(dialog,
                Widen(SaveFailedMessage(state.language, state.settingsFile, result.error)).c_str(),
                title, MB_OK | MB_ICONWARNING);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<DialogState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      ShowProgramIcon(dialog);
      FormCreate(dialog, *reinterpret_cast<DialogState*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (state == nullptr) return FALSE;
      if (LOWORD(wParam) == IDOK) {
        OkClick(dialog, *state);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool RunSettingsDialog(const std::string& settingsFile, unsigned long long owner) {
  DialogState state;
  state.settingsFile = settingsFile;
  auto ownerWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(owner));
  if (ownerWindow != nullptr && !::IsWindow(ownerWindow)) ownerWindow = nullptr;
  const INT_PTR result =
      ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SCREENCONFIG),
                        ownerWindow, DialogProc, reinterpret_cast<LPARAM>(&state));
  if (state.normal != nullptr) ::DeleteObject(state.normal);
  if (state.bold != nullptr) ::DeleteObject(state.bold);
  return result == IDOK;
}
