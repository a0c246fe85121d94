// The application: one global CGameApp, which runs the main dialog.
#pragma once

#include "platform/win/app.h"

class CGameApp : public CWinApp {
 public:
  CGameApp();
  ~CGameApp() override;
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CGameApp theApp;
