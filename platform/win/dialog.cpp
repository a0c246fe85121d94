// The dialog: a window made from a template and run modally (DoModal runs
// the event loop until EndDialog), its OK and Cancel, and the push buttons
// that the mouse and Space press.
#include <string>

#include "platform/win/app.h"
#include "platform/win/backend.h"
#include "platform/win/controls.h"
#include "platform/win/dialog_units.h"
#include "platform/win/event_loop.h"
#include "platform/win/window_state.h"
#include "platform/win/wnd.h"

namespace winlayer {

namespace {
std::string g_windowError;  // why the last DoModal could not open its window
}  // namespace

const std::string& LastWindowError() { return g_windowError; }

}  // namespace winlayer

using namespace winlayer;

BEGIN_MESSAGE_MAP(CDialog, CWnd)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
  const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
  if (!t) {
    g_windowError = "no dialog template " + std::to_string(m_nIDTemplate);
    return -1;
  }
  if (!backend::VideoStarted()) {
    std::string error;
    if (!StartVideo(error)) {
      g_windowError = error;
      return -1;
    }
  }
  // The owner: the given parent, else the application's main window, else
  // the innermost dialog running now.
  CWnd* owner = m_pParentWnd;
  if (!owner || !owner->HasWindow()) owner = AfxGetMainWnd();
  if (!owner || owner == this || !owner->HasWindow()) owner = Loop::TopModal();
  if (owner == this || (owner && !owner->HasWindow())) owner = nullptr;

  const RECT px = DialogRectToPixels(0, 0, t->cx, t->cy);
  std::string error;
  if (!CreateLayerWindow(px.right, px.bottom, t->caption, t->style, owner, error)) {
    g_windowError = error;
    return -1;
  }
  m_nModalResult = -1;
  m_bEnded = false;
  m_bInModal = true;
  m_pressedButton = -1;
  m_spacePressed = false;
  const BOOL ownerWasEnabled = owner ? owner->IsWindowEnabled() : FALSE;
  if (owner) owner->EnableWindow(FALSE);
  g_modal.push_back(this);

  m_currentMessage = WM_INITDIALOG;
  OnInitDialog();
  m_currentMessage = WM_NULL;
  if (!m_bEnded) {
    ShowLayerWindow();
    Loop::Run(this);
  }

  g_modal.pop_back();
  // A window that never showed its picture did not open after all.
  const std::string presentError = m_state ? m_state->presentError : std::string();
  if (owner && ownerWasEnabled) {
    owner->EnableWindow(TRUE);
    Loop::ReturnFocus(this, owner);
  }
  DestroyLayerWindow();
  m_bInModal = false;
  if (g_modal.empty()) ReleaseDialogFont();
  if (!presentError.empty()) {
    g_windowError = presentError;
    return -1;
  }
  // This call opened its window: a failure of a dialog it ran (an About box
  // that could not open) was that dialog's, not this one's.
  g_windowError.clear();
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bEnded = true;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx;
  dx.m_bSaveAndValidate = bSaveAndValidate;
  dx.m_pDlgWnd = this;
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
  switch (wParam & 0xFFFF) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

int CDialog::ButtonAt(int x, int y) const {
  const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
  if (!t) return -1;
  for (int i = 0; i < t->itemCount; ++i) {
    const DLGITEM& item = t->items[i];
    if (item.kind != DlgControlKind::PushButton) continue;
    const RECT r = DialogRectToPixels(item.x, item.y, item.cx, item.cy);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

int CDialog::FocusedButton() const {
  const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
  if (!t) return -1;
  for (int i = 0; i < t->itemCount; ++i) {
    if (!(t->items[i].style & WS_TABSTOP)) continue;
    return t->items[i].kind == DlgControlKind::PushButton ? i : -1;
  }
  return -1;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      // Space presses the focused button down; its release clicks it.
      if (wParam == VK_SPACE && m_pressedButton < 0) {
        const int i = FocusedButton();
        if (i >= 0) {
          m_pressedButton = i;
          m_spacePressed = true;
          Invalidate(FALSE);
        }
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && m_spacePressed) {
        const int pressed = m_pressedButton;
        m_pressedButton = -1;
        m_spacePressed = false;
        Invalidate(FALSE);
        const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
        SendMessage(WM_COMMAND, static_cast<WPARAM>(t->items[pressed].id & 0xFFFF), 0);
      }
      return 0;
    case WM_CLOSE:
      // A dialog closes as its Cancel command does.
      SendMessage(WM_COMMAND, IDCANCEL, 0);
      return 0;
    case WM_PAINT:
      CWnd::DefWindowProc(message, wParam, lParam);
      PaintControls();
      return 0;
    case WM_LBUTTONDOWN: {
      const int i = ButtonAt(ParamX(lParam), ParamY(lParam));
      if (i >= 0 && !m_spacePressed) {
        m_pressedButton = i;
        Invalidate(FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const int pressed = m_pressedButton;
      if (pressed < 0 || m_spacePressed) return 0;
      m_pressedButton = -1;
      Invalidate(FALSE);
      if (ButtonAt(ParamX(lParam), ParamY(lParam)) == pressed) {
        const DLGTEMPLATE_RES* t = AfxFindDialog(m_nIDTemplate);
        SendMessage(WM_COMMAND, static_cast<WPARAM>(t->items[pressed].id & 0xFFFF), 0);
      }
      return 0;
    }
    default: return CWnd::DefWindowProc(message, wParam, lParam);
  }
}
