// The main window: the dialog that owns the game and serves it as its host
// (Arena, timers, repaint, arrow keys, client surface).
#pragma once

#include <memory>

#include "game/game.h"
#include "game/host.h"
#include "platform/gdi/gdi.h"
#include "platform/win/wnd.h"

class CGameSession;

// IGameHost comes before CGame among the bases: bases are built in the order
// they are listed, and CGame's constructor takes this window as its host.
// Converting `this` to a base that is not yet built is undefined (and
// UndefinedBehaviorSanitizer reports it), so the host part must exist first;
// it is then also destroyed after the game that holds a reference to it.
class CGameDlg : public CDialog, private IGameHost, public CGame {
 public:
  explicit CGameDlg(CWnd* pParent = nullptr);
  ~CGameDlg() override;

  // Hands the game's events and host calls to a session that records or
  // replays them; set before DoModal, and it must outlive the dialog.
  void SetSession(CGameSession* pSession);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnTimer(UINT_PTR nIDEvent);
  void OnSize(UINT nType, int cx, int cy);
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

  DECLARE_MESSAGE_MAP()

 protected:
  HICON m_hIcon = nullptr;
  CDC m_dcExplode;
  CBitmap m_bmpExplode;
  CDC m_dcBuffer;
  CBitmap m_bmpBuffer;

 private:
  // The window's own side of the host.
  class CWindowHost : public IGameHost {
   public:
    explicit CWindowHost(CGameDlg& dlg) : m_dlg(dlg) {}
    RECT GetArena() override;
    void StartTimer(UINT nIDEvent, UINT nElapse) override;
    void StopTimer(UINT nIDEvent) override;
    void RequestRepaint() override;
    ArrowKeys GetArrowKeys() override;
    std::unique_ptr<CDC> OpenClientDC() override;

   private:
    CGameDlg& m_dlg;
  };

  // IGameHost: the window's side, or the session's host in front of it.
  RECT GetArena() override { return m_pHost->GetArena(); }
  void StartTimer(UINT nIDEvent, UINT nElapse) override { m_pHost->StartTimer(nIDEvent, nElapse); }
  void StopTimer(UINT nIDEvent) override { m_pHost->StopTimer(nIDEvent); }
  void RequestRepaint() override { m_pHost->RequestRepaint(); }
  ArrowKeys GetArrowKeys() override { return m_pHost->GetArrowKeys(); }
  std::unique_ptr<CDC> OpenClientDC() override { return m_pHost->OpenClientDC(); }

  // The game's Enter command, when a game is running: the pause.
  void PauseRunningGame();

  CWindowHost m_windowHost{*this};
  IGameHost* m_pHost = &m_windowHost;
  CGameSession* m_pSession = nullptr;
};
