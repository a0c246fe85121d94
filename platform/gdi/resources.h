// The program's resources, embedded in the executable and registered once at
// start-up.  The program opens no file of its own at run time.
#pragma once

#include "platform/gdi/windef.h"

// Resource types, numbered as the platform numbers them.
constexpr UINT RT_BITMAP = 2;
constexpr UINT RT_ICON = 3;
constexpr UINT RT_DIALOG = 5;
constexpr UINT RT_STRING = 6;
constexpr UINT RT_GROUP_ICON = 14;
constexpr UINT RT_VERSION = 16;

// A binary resource: a whole .bmp file for RT_BITMAP, a whole .ico file for
// RT_GROUP_ICON.
struct RESOURCE_BLOB {
  UINT type;
  UINT id;
  const BYTE* data;
  std::size_t size;
};

struct RESOURCE_STRING {
  UINT id;
  const char* text;  // code page 936
};

// Window styles used by the dialog templates.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;

enum class DlgControlKind { StaticIcon, StaticText, PushButton };

struct DLGITEM {
  DlgControlKind kind;
  int id;            // -1 for static controls
  const char* text;  // code page 936; null for an icon
  UINT iconId;       // for StaticIcon
  short x, y, cx, cy;  // dialog units
  DWORD style;
};

struct DLGTEMPLATE_RES {
  UINT id;
  bool extended;
  const char* caption;  // code page 936
  short x, y, cx, cy;   // dialog units
  DWORD style;
  DWORD exStyle;
  int pointSize;
  const char* faceName;  // code page 936
  int weight;
  bool italic;
  BYTE charset;
  const DLGITEM* items;
  int itemCount;
};

struct VERSION_RES {
  WORD fileVersion[4];
  WORD productVersion[4];
  const char* fileVersionText;     // "1, 0, 0, 1"
  const char* productVersionText;  // "1, 0, 0, 1"
  const char* internalName;
  const char* productName;
  const char* fileDescription;
  const char* companyName;
  const char* legalCopyright;
  const char* originalFilename;
};

struct RESOURCE_SET {
  const RESOURCE_BLOB* blobs;
  int blobCount;
  const RESOURCE_STRING* strings;
  int stringCount;
  const DLGTEMPLATE_RES* dialogs;
  int dialogCount;
  const VERSION_RES* version;
};

// Registers the program's resources (done once by the program's start-up
// code, by tests and by tools).  Lookups before that find nothing.
void AfxSetResourceSet(const RESOURCE_SET* set);
const RESOURCE_BLOB* AfxFindResource(UINT type, UINT id);
const char* AfxFindString(UINT id);
const DLGTEMPLATE_RES* AfxFindDialog(UINT id);
const VERSION_RES* AfxGetVersion();
