// The application: one global CGameApp, which runs the main dialog.
#pragma once

#include "app/options.h"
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

  DECLARE_MESSAGE_MAP()

 private:
  int m_exitCode = 0;
};

extern CGameApp theApp;
