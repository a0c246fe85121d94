// The application object and the program's entry.
#pragma once

#include "platform/win/wnd.h"

class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;

  // The program's set-up; its result tells whether to run a message loop of
  // the application's own (a dialog program returns FALSE).
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  HICON LoadIcon(UINT nIDResource) const;
  // The platform's help command; this program has no help file.
  void OnHelp();

  CWnd* m_pMainWnd = nullptr;

 protected:
  BOOL Enable3dControlsStatic() { return TRUE; }
};

CWinApp* AfxGetApp();
// The program needs no control container: does nothing.
void AfxEnableControlContainer();

// The program's entry, called from main(): opens the display, runs
// InitInstance and returns the exit code (1 when no window can be opened,
// with "NAME: cannot open a window: REASON" on standard error).
int AfxWinMain(int argc, char** argv);

namespace winlayer {
// The program's name, for the layer's own messages: argv[0]'s file name
// once AfxWinMain runs, "drovane" before.
const std::string& ProgramName();
// Starts the backend's video for the layer (sdl/video.cpp: an offscreen or
// dummy driver of SDL's counts as no display unless SDL_VIDEODRIVER names
// it).  False with a reason.
bool StartVideo(std::string& error);
void StopVideo();
}  // namespace winlayer
