// Dialog templates: the window styles and control kinds they are written
// with, the standard command ids of their buttons, and the registry the
// program fills once at start-up (CDialog finds its template there by id).
#pragma once

#include "platform/gdi/windef.h"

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
  int id;              // -1 for static controls
  const char* text;    // code page 936; null for an icon
  UINT iconId;         // for StaticIcon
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

// Registers the program's dialog templates (`count` of them; null for none).
// Lookups before that find nothing.
void AfxSetDialogTemplates(const DLGTEMPLATE_RES* dialogs, int count);
const DLGTEMPLATE_RES* AfxFindDialog(UINT id);
