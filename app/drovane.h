// The application: one global CGameApp, which runs the main dialog.
#pragma once

#include <memory>

#include "app/options.h"
#include "app/session.h"
#include "platform/win/app.h"

class CGameApp : public CWinApp {
 public:
  CGameApp();
  ~CGameApp() override;
  BOOL InitInstance() override;
  // 1 when the game could not run, else 0.
  int ExitInstance() override;

  // What the command line asked for (set by main() before the window half
  // starts).
  DrovaneOptions m_options;
  // The recording or the replay it asked for, made ready by main(); null
  // for a plain game.
  std::unique_ptr<CGameSession> m_pSession;

  DECLARE_MESSAGE_MAP()

 private:
  int m_exitCode = 0;
};

extern CGameApp theApp;
