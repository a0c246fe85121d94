// Types and constants of the window half of the platform layer: messages,
// commands, virtual keys, menu flags and system metrics, numbered as the
// platform numbers them.
#pragma once

#include <cstdint>

#include "platform/gdi/windef.h"

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using SHORT = std::int16_t;

class CDC;
class CWnd;
struct IconImageSet;

using HDC = CDC*;
using HICON = const IconImageSet*;
using HCURSOR = HICON;

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_USER = 0x0400;

// System commands (WM_SYSCOMMAND); the low four bits are the platform's own.
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_KEYMENU = 0xF100;

// WM_SIZE's kinds: the window was minimised, or is shown at its size again.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;

// WM_ACTIVATE's state (the low word of wParam): the window lost the keyboard
// to a window of another program.
constexpr UINT WA_INACTIVE = 0;

// The platform's help command.
constexpr UINT ID_HELP = 0xE146;

// Virtual keys.
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_F4 = 0x73;

// The key-message flag (the high word of a key message's lParam, as
// OnKeyDown's nFlags has it): the key was already down, an auto-repeat.
constexpr UINT KF_REPEAT = 0x4000;

// Menu item flags (AppendMenu).
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_SEPARATOR = 0x0800;

// System metrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// The classic dialog face colour, and the menu's colours.
constexpr COLORREF CLR_3DFACE = RGB(192, 192, 192);
constexpr COLORREF CLR_3DHILIGHT = RGB(255, 255, 255);
constexpr COLORREF CLR_3DLIGHT = RGB(223, 223, 223);
constexpr COLORREF CLR_3DSHADOW = RGB(128, 128, 128);
constexpr COLORREF CLR_3DDKSHADOW = RGB(0, 0, 0);
constexpr COLORREF CLR_HIGHLIGHT = RGB(0, 0, 128);
constexpr COLORREF CLR_HIGHLIGHTTEXT = RGB(255, 255, 255);
constexpr COLORREF CLR_WINDOWTEXT = RGB(0, 0, 0);

// The state of a key as the ship step reads it: bit 0x80 (and the sign bit)
// set while the key is held.  Supported keys: the arrows (with NumLock off
// the keypad's 4, 6, 8 and 2 count as them), Enter, Esc, Space, Shift, Ctrl
// and Alt.  An arrow also reads as held while a game controller holds that
// direction.
SHORT GetKeyState(int nVirtKey);
// SM_CXICON / SM_CYICON (32), SM_CXSCREEN / SM_CYSCREEN (the desktop).
int GetSystemMetrics(int nIndex);
// Draws the icon at the standard icon size (32 x 32), top-left at (x, y).
BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon);
