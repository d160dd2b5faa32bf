#pragma once

// Shared by the resource script and the code.
#define IDD_SCREENCONFIG 100
#define IDC_ENAME 101
#define IDC_ELOCAL 102
#define IDC_EUTC 103
#define IDC_LABEL4 104
// The strings the code shows, in the language the dialog was picked in; the first names
// that language ("de" or "en"). Numbers away from the program's own (win32_resources.h):
// strings go into the file in blocks of 16 by number.
#define IDS_DIALOG_LANGUAGE 200
#define IDS_UTC_CUE 201
