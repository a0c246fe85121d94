// The main window: its set-up (system menu, icon, surfaces, the game's
// initialisation), its paint, its timers and keys, and the game's host.
#include "app/game_dlg.h"

#include <cstdio>

#include "app/about_dlg.h"
#include "app/notices.h"
#include "app/session.h"
#include "platform/win/app.h"
#include "render/renderer.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CGameDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_ACTIVATE()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CGameDlg::CGameDlg(CWnd* pParent)
    : CDialog(IDD_MAIN_DIALOG, pParent), CGame(static_cast<IGameHost&>(*this)) {
  m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME)
                        : winlayer::LoadIconResource(IDR_MAINFRAME);
}

CGameDlg::~CGameDlg() = default;

void CGameDlg::SetSession(CGameSession* pSession) {
  m_pSession = pSession;
  m_pHost = pSession ? &pSession->Attach(*this, m_windowHost) : &m_windowHost;
}

void CGameDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CGameDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // The About item at the end of the system menu.
  CMenu* pSysMenu = GetSystemMenu(FALSE);
  if (pSysMenu != nullptr) {
    CString strAboutMenu;
    strAboutMenu.LoadString(IDS_ABOUTBOX);
    if (!strAboutMenu.IsEmpty()) {
      pSysMenu->AppendMenu(MF_SEPARATOR);
      pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
    }
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  CRect rect;
  GetClientRect(&rect);
  CClientDC dc(this);
  m_dcExplode.CreateCompatibleDC(&dc);
  m_bmpExplode.LoadBitmap(IDB_EXPLOSION);
  m_dcExplode.SelectObject(&m_bmpExplode);
  m_dcBuffer.CreateCompatibleDC(&dc);
  m_bmpBuffer.CreateCompatibleBitmap(&dc, rect.right - rect.left, rect.bottom - rect.top);
  m_dcBuffer.SelectObject(&m_bmpBuffer);

  if (m_pSession) {
    m_pSession->InitGame(rect);
  } else {
    InitGame(rect);
  }
  // What the player has to be told so far (a font, a replay at its end).
  ShowTitleNotices(*this);
  return TRUE;
}

void CGameDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

void CGameDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
  } else {
    CDialog::OnPaint();
  }

  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  RenderFrame(m_dcBuffer, m_dcExplode, *this, client);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &m_dcBuffer, 0, 0, SRCCOPY);
}

HCURSOR CGameDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CGameDlg::OnTimer(UINT_PTR nIDEvent) {
  if (m_pSession) {
    m_pSession->OnTimer(static_cast<UINT>(nIDEvent));
  } else {
    GameTimer(static_cast<UINT>(nIDEvent));
  }
  CDialog::OnTimer(nIDEvent);
}

// A minimised window has an empty Arena: a tick of a running game would find
// every missile outside before it moved and never relaunch one, and the game
// could then never end.  Minimising pauses it as Enter would; Enter resumes.
void CGameDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (nType == SIZE_MINIMIZED) PauseRunningGame();
}

// Where the desktop never says that the window was minimised (Wayland), the
// keyboard going to another program's window stands for it: the window may
// now be hidden, and the game can no longer be steered.
void CGameDlg::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CDialog::OnActivate(nState, pWndOther, bMinimized);
  if (nState == WA_INACTIVE && !AfxDesktopReportsMinimize()) PauseRunningGame();
}

void CGameDlg::PauseRunningGame() {
  if (m_nState != STATE_RUNNING) return;
  if (m_pSession) {
    m_pSession->EnterCommand();
  } else {
    EnterCommand();
  }
}

// A key the dialog itself does not take (Space, the arrows) goes to the
// session: a replay pauses and resumes on Space.
void CGameDlg::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (m_pSession) m_pSession->OnKeyDown(nChar, (nFlags & KF_REPEAT) != 0);
  CDialog::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Enter: the game's Enter command; the main window never closes on it, but
// for the one thing the game cannot run without: the ship's sprite sheet.
void CGameDlg::OnOK() {
  if (!(m_pSession ? m_pSession->EnterCommand() : EnterCommand())) {
    std::fprintf(stderr, "drovane: cannot load the ship's sprite sheet (bitmap resource %u)\n",
                 static_cast<unsigned>(IDB_SHIP));
    EndDialog(IDABORT);
  }
}

RECT CGameDlg::CWindowHost::GetArena() {
  RECT rc;
  m_dlg.GetClientRect(&rc);
  return rc;
}

void CGameDlg::CWindowHost::StartTimer(UINT nIDEvent, UINT nElapse) {
  m_dlg.SetTimer(nIDEvent, nElapse, nullptr);
}

void CGameDlg::CWindowHost::StopTimer(UINT nIDEvent) { m_dlg.KillTimer(nIDEvent); }

void CGameDlg::CWindowHost::RequestRepaint() { m_dlg.InvalidateRect(nullptr, FALSE); }

ArrowKeys CGameDlg::CWindowHost::GetArrowKeys() {
  ArrowKeys keys;
  keys.left = (GetKeyState(VK_LEFT) & 0x80) != 0;
  keys.right = (GetKeyState(VK_RIGHT) & 0x80) != 0;
  keys.up = (GetKeyState(VK_UP) & 0x80) != 0;
  keys.down = (GetKeyState(VK_DOWN) & 0x80) != 0;
  return keys;
}

std::unique_ptr<CDC> CGameDlg::CWindowHost::OpenClientDC() {
  return std::make_unique<CClientDC>(&m_dlg);
}
