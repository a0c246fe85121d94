// The application: one global CGameApp, which runs the main dialog.
#pragma once

#include "platform/win/app.h"

class CGameApp : public CWinApp {
 public:
  CGameApp();
  ~CGameApp() override;
  BOOL InitInstance() override;
  // 1 when the game could not run, else 0.
  int ExitInstance() override;

  DECLARE_MESSAGE_MAP()

 private:
  int m_exitCode = 0;
};

extern CGameApp theApp;
