// Windows and dialogs: CCmdTarget with its message map, CWnd, CDialog, and
// the drawing contexts of a window's client area.  A window is a window of
// the desktop backend's (backend.h) whose client pixels the layer keeps in
// memory and copies out after every message that drew into them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/cstring.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/windef.h"
#include "platform/win/dialog_template.h"
#include "platform/win/menu.h"
#include "platform/win/messages.h"

class CCmdTarget;

// A message map is a plain static table: message (and, for WM_COMMAND, the
// command id) -> handler, searched from the most derived class to its bases.
struct MessageMapEntry {
  UINT message;  // 0 ends the table
  UINT id;       // the command id for WM_COMMAND, else 0
  LRESULT (*handler)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);
};

struct MessageMap {
  const MessageMap* (*base)();  // null for the root
  const MessageMapEntry* entries;
};

// clang-format off
#define DECLARE_MESSAGE_MAP()                        \
 public:                                             \
  static const MessageMap* GetThisMessageMap();      \
  const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
  const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const MessageMap* theClass::GetThisMessageMap() {                                \
    using ThisClass [[maybe_unused]] = theClass;                                                  \
    using TheBaseClass = baseClass;                                                \
    static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                   \
      {0, 0, nullptr}};                                                      \
    static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                            \
  }

#define ON_WM_SYSCOMMAND()                                                          \
  {WM_SYSCOMMAND, 0, [](CCmdTarget& t, WPARAM wp, LPARAM lp) -> LRESULT {           \
     static_cast<ThisClass&>(t).OnSysCommand(static_cast<UINT>(wp), lp);            \
     return 0;                                                                      \
   }},
#define ON_WM_PAINT()                                                \
  {WM_PAINT, 0, [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT {       \
     static_cast<ThisClass&>(t).OnPaint();                           \
     return 0;                                                       \
   }},
#define ON_WM_QUERYDRAGICON()                                                         \
  {WM_QUERYDRAGICON, 0, [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT {                \
     return reinterpret_cast<LRESULT>(static_cast<ThisClass&>(t).OnQueryDragIcon());  \
   }},
#define ON_WM_SIZE()                                                                 \
  {WM_SIZE, 0, [](CCmdTarget& t, WPARAM wp, LPARAM lp) -> LRESULT {                  \
     static_cast<ThisClass&>(t).OnSize(static_cast<UINT>(wp), static_cast<int>(lp & 0xFFFF), \
                                       static_cast<int>((lp >> 16) & 0xFFFF));      \
     return 0;                                                                       \
   }},
#define ON_WM_ACTIVATE()                                                             \
  {WM_ACTIVATE, 0, [](CCmdTarget& t, WPARAM wp, LPARAM) -> LRESULT {                  \
     static_cast<ThisClass&>(t).OnActivate(static_cast<UINT>(wp & 0xFFFF), nullptr,   \
                                           static_cast<BOOL>((wp >> 16) & 0xFFFF));   \
     return 0;                                                                        \
   }},
#define ON_WM_KEYDOWN()                                                              \
  {WM_KEYDOWN, 0, [](CCmdTarget& t, WPARAM wp, LPARAM lp) -> LRESULT {                \
     static_cast<ThisClass&>(t).OnKeyDown(static_cast<UINT>(wp),                      \
                                          static_cast<UINT>(lp & 0xFFFF),             \
                                          static_cast<UINT>((lp >> 16) & 0xFFFF));    \
     return 0;                                                                        \
   }},
#define ON_WM_TIMER()                                                \
  {WM_TIMER, 0, [](CCmdTarget& t, WPARAM wp, LPARAM) -> LRESULT {    \
     static_cast<ThisClass&>(t).OnTimer(static_cast<UINT_PTR>(wp));  \
     return 0;                                                       \
   }},
#define ON_COMMAND(id, memberFxn)                                   \
  {WM_COMMAND, (id), [](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT { \
     (static_cast<ThisClass&>(t).*(memberFxn))();                   \
     return 0;                                                      \
   }},
// clang-format on

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  static const MessageMap* GetThisMessageMap();
  virtual const MessageMap* GetMessageMap() const;
  // Looks the message up in the map chain; true (and the result) when an
  // entry handled it.
  bool DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

class CDataExchange {
 public:
  BOOL m_bSaveAndValidate = FALSE;
  CWnd* m_pDlgWnd = nullptr;
};

namespace winlayer {
struct WindowState;
class Loop;
}  // namespace winlayer

class CWnd : public CCmdTarget {
 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The client rectangle: (0, 0, width, height); empty while minimised.
  void GetClientRect(RECT* lpRect) const;
  // (Re)starts timer nIDEvent; only window timers (no callback) are supported.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(void*) = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);
  // Requests one WM_PAINT (the whole client area is repainted in any case).
  void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE);
  void Invalidate(BOOL bErase = TRUE) { InvalidateRect(nullptr, bErase); }
  BOOL IsIconic() const;
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;
  // The window's system menu (created with its standard items, Move and
  // Close, on first use);
  // bRevert TRUE restores the standard menu and returns null.  Null for a
  // window without WS_SYSMENU.
  CMenu* GetSystemMenu(BOOL bRevert);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  void GetWindowText(CString& rString) const;
  void SetWindowText(LPCTSTR lpszString);
  bool HasWindow() const { return m_state != nullptr; }

  // The layer's own: the pixels of the client area, whether the system menu
  // is showing, and whether the system menu's Move runs.
  GdiSurface ClientSurface() const;
  bool IsSystemMenuOpen() const;
  bool IsMoving() const;
  std::uint32_t LayerWindowId() const;  // the backend's id of the window; 0 without one

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  LRESULT Default();
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

  // The base handlers that derived message maps fall back on.
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnTimer(UINT_PTR nIDEvent);
  // WM_SIZE: SIZE_MINIMIZED when the window is minimised (with an empty
  // client), SIZE_RESTORED with the client size when it shows again.
  void OnSize(UINT nType, int cx, int cy);
  // WM_ACTIVATE: WA_INACTIVE when the window (with no dialog of its own
  // open) lost the keyboard to no window of this program; bMinimized when
  // the desktop shows it minimised.
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  // WM_KEYDOWN: the virtual key, the repeat count, and the flags (KF_REPEAT
  // for an auto-repeat).
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

  // Creates the native window at the given client size and caption (code page
  // 936): centred over `owner`, or on the screen without one.  False with
  // a reason on failure.
  bool CreateLayerWindow(int width, int height, const char* caption, DWORD style, CWnd* owner,
                         std::string& error);
  void DestroyLayerWindow();
  void ShowLayerWindow();
  // The client pixels changed: copy them out after this message.
  void MarkDrawn();

 private:
  friend class CClientDC;
  friend class CPaintDC;
  friend class winlayer::Loop;

  void OpenSystemMenu(bool highlightFirst);
  void CloseSystemMenu();

 protected:
  std::unique_ptr<winlayer::WindowState> m_state;
  UINT m_currentMessage = WM_NULL;
  WPARAM m_currentWParam = 0;
  LPARAM m_currentLParam = 0;
};

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Creates the window from the template, runs the modal loop until
  // EndDialog, destroys the window.  -1 when the window cannot be created.
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);

 protected:
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* pDX);
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DECLARE_MESSAGE_MAP()

 private:
  friend class winlayer::Loop;
  void PaintControls();
  int ButtonAt(int x, int y) const;
  // The push button that has the keyboard focus: the template's first tab
  // stop, where a dialog puts the focus when it opens; -1 when that is no
  // push button.
  int FocusedButton() const;

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
  INT_PTR m_nModalResult = -1;
  bool m_bInModal = false;
  bool m_bEnded = false;
  int m_pressedButton = -1;     // index of the template item held down by the mouse or Space
  bool m_spacePressed = false;  // Space holds m_pressedButton down
};

// A drawing context on a window's client area, for one use.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;
  HDC GetSafeHdc() { return this; }

 protected:
  CWnd* m_pWnd;
};

// The drawing context of a paint in progress: opening it validates the
// window (no further WM_PAINT for the requests made so far).
class CPaintDC : public CClientDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
};

CWnd* AfxGetMainWnd();
// Whether the desktop tells a program when its window is minimised (WM_SIZE,
// SIZE_MINIMIZED).  A Wayland compositor does not: there a window that loses
// the keyboard (WM_ACTIVATE, WA_INACTIVE) may have been minimised, or be
// hidden, and nothing will say.
BOOL AfxDesktopReportsMinimize();

namespace winlayer {
// The application object as the windows see it, set by CWinApp: where a
// command that no window handles goes, and the slot of the main window,
// which a window empties as it is destroyed.  Both null when there is none.
void SetApplication(CCmdTarget* commands, CWnd** mainWnd);
// The icon resource `id` (an RT_GROUP_ICON, a whole .ico file), decoded once
// and kept for the rest of the run; null when missing or unreadable.
HICON LoadIconResource(UINT id);
// Why the DoModal that returned last could not open its window; empty when
// it opened one (whatever became of the dialogs it ran in turn).
const std::string& LastWindowError();
}  // namespace winlayer
