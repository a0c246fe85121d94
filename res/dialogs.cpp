// The program's two dialog templates, the main window and the About box,
// registered with the window half.  Their texts are code page 936, spelled as
// escaped bytes with the text in a comment.
#include "res/dialogs.h"

#include "platform/win/dialog_template.h"
#include "res/resource.h"

namespace {

constexpr DWORD kControl = WS_CHILD | WS_VISIBLE;

const DLGITEM kAboutItems[] = {
    {DlgControlKind::StaticIcon, -1, nullptr, IDR_MAINFRAME, 11, 17, 20, 20, kControl | SS_ICON},
    {DlgControlKind::StaticText, -1, "Drovane 1.0 \xB0\xE6" /* Drovane 1.0 版 */, 0, 40, 10, 119, 8,
     kControl | SS_LEFT | SS_NOPREFIX | WS_GROUP},
    {DlgControlKind::StaticText, -1,
     "\xB6\xE3\xB1\xDC\xB5\xBC\xB5\xAF\xB5\xC4"
     "\xB7\xC9\xD0\xD0\xBD\xD6\xBB\xFA\xD3\xCE\xCF\xB7" /* 躲避导弹的飞行街机游戏 */,
     0, 40, 25, 119, 8, kControl | SS_LEFT | WS_GROUP},
    {DlgControlKind::PushButton, IDOK, "\xC8\xB7\xB6\xA8" /* 确定 */, 0, 178, 7, 50, 14,
     kControl | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
};

const DLGTEMPLATE_RES kDialogs[] = {
    {IDD_MAIN_DIALOG, true, "Drovane", 0, 0, 218, 185,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, WS_EX_APPWINDOW,
     9, "\xCB\xCE\xCC\xE5" /* 宋体 */, FW_NORMAL, false, DEFAULT_CHARSET, nullptr, 0},
    {IDD_ABOUTBOX, false, "\xB9\xD8\xD3\xDA Drovane" /* 关于 Drovane */, 0, 0, 235, 55,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 9,
     "\xCB\xCE\xCC\xE5" /* 宋体 */, FW_NORMAL, false, DEFAULT_CHARSET, kAboutItems,
     static_cast<int>(sizeof kAboutItems / sizeof kAboutItems[0])},
};

}  // namespace

void DrovaneInstallDialogs() {
  AfxSetDialogTemplates(kDialogs, static_cast<int>(sizeof kDialogs / sizeof kDialogs[0]));
}

std::span<const DLGTEMPLATE_RES> DrovaneDialogTemplates() { return kDialogs; }
