#pragma once

// Shared by the resource script and the code.
#define IDD_SCREENCONFIG 100
#define IDC_ENAME 101
#define IDC_ELOCAL 102
#define IDC_EUTC 103
#define IDC_LABEL4 104
