// The main window: the dialog that owns the game and serves it as its host
// (Arena, timers, repaint, arrow keys, client surface).
#pragma once

#include <memory>

#include "game/game.h"
#include "game/host.h"
#include "platform/gdi/gdi.h"
#include "platform/win/wnd.h"

// IGameHost comes before CGame among the bases: bases are built in the order
// they are listed, and CGame's constructor takes this window as its host.
// Converting `this` to a base that is not yet built is undefined (and
// UndefinedBehaviorSanitizer reports it), so the host part must exist first;
// it is then also destroyed after the game that holds a reference to it.
class CGameDlg : public CDialog, private IGameHost, public CGame {
 public:
  explicit CGameDlg(CWnd* pParent = nullptr);
  ~CGameDlg() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnTimer(UINT_PTR nIDEvent);
  void OnSize(UINT nType, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 protected:
  HICON m_hIcon = nullptr;
  CDC m_dcExplode;
  CBitmap m_bmpExplode;
  CDC m_dcBuffer;
  CBitmap m_bmpBuffer;

 private:
  // IGameHost, on this window.
  RECT GetArena() override;
  void StartTimer(UINT nIDEvent, UINT nElapse) override;
  void StopTimer(UINT nIDEvent) override;
  void RequestRepaint() override;
  ArrowKeys GetArrowKeys() override;
  std::unique_ptr<CDC> OpenClientDC() override;
};
