// Resource ids of the program.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN_DIALOG 102
#define IDR_MAINFRAME 128
#define IDB_SHIP 131
#define IDB_EXPLOSION 133

// System-menu command of the About item: below 0xF000, low four bits clear.
#define IDM_ABOUTBOX 0x0010
