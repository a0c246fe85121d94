// The application object: runs the main dialog and turns how it ended into
// the exit code.
#include "app/drovane.h"

#include "app/game_dlg.h"

BEGIN_MESSAGE_MAP(CGameApp, CWinApp)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CGameApp::CGameApp() = default;
CGameApp::~CGameApp() = default;

CGameApp theApp;

BOOL CGameApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControlsStatic();

  CGameDlg dlg;
  if (m_pSession) dlg.SetSession(m_pSession.get());
  m_pMainWnd = &dlg;
  // The main dialog ends with IDABORT when the game cannot run.
  if (dlg.DoModal() == IDABORT) m_exitCode = 1;
  if (m_pSession) {
    if (const int code = m_pSession->Finish(); code != 0) m_exitCode = code;
  }

  // The dialog has closed: end the program rather than run a message loop.
  return FALSE;
}

int CGameApp::ExitInstance() { return m_exitCode; }
