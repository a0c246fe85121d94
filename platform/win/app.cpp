// The application object, the program's entry, and starting SDL's video.
#include "platform/win/app.h"

#include <SDL.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/gamepad.h"
#include "platform/win/present.h"
#include "platform/win/x11_hints.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp() {
  g_app = this;
  winlayer::SetApplication(this, &m_pMainWnd);
}

CWinApp::~CWinApp() {
  if (g_app == this) {
    g_app = nullptr;
    winlayer::SetApplication(nullptr, nullptr);
  }
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }
HICON CWinApp::LoadIcon(UINT nIDResource) const { return winlayer::LoadIconResource(nIDResource); }
void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return g_app; }
void AfxEnableControlContainer() {}

namespace winlayer {

bool StartVideo(std::string& error) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool named = asked && *asked;
  if (!named && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  // SIGINT and SIGTERM close the program as the close button does; SDL turns
  // them into its quit event, but only where they are not ignored (a shell
  // starts background jobs with SIGINT ignored).
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) std::signal(sig, SIG_DFL);
  }
  // The character type from the environment, for Xlib's and SDL's text
  // conversions (window titles, the keyboard's input method); everything
  // else, number formatting above all, stays in the C locale.
  std::setlocale(LC_CTYPE, "");
  // Closing a window is a system command of that window, not the end of SDL.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    if (error.empty()) error = "SDL could not start its video";
    return false;
  }
  // SDL quietly falls back to drivers that show nothing; without an explicit
  // request for one of them that means there is no display.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !(named && SDL_strcasestr(asked, driver))) {
    error = std::string(
                "no display found (is DISPLAY or WAYLAND_DISPLAY set?); SDL offered only its ") +
            driver + " driver";
    SDL_Quit();
    return false;
  }
  PrepareRendererHints(driver);
  SDL_StopTextInput();
  return true;
}

void StopVideo() {
  StopGamepads();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
}

}  // namespace winlayer

int AfxWinMain(int argc, char** argv) {
  std::string name = "drovane";
  if (argc > 0 && argv[0] && *argv[0]) {
    name = argv[0];
    const auto slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
  }
  CWinApp* app = AfxGetApp();
  if (!app) {
    std::fprintf(stderr, "%s: no application object\n", name.c_str());
    return 1;
  }
  std::string error;
  if (!winlayer::StartVideo(error)) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", name.c_str(), error.c_str());
    return 1;
  }
  winlayer::X11WatchConnection(name.c_str());
  // A dialog program returns FALSE here: it has no message loop of the
  // application's own, and ends when its main dialog has closed.
  app->InitInstance();
  const int exitCode = app->ExitInstance();
  winlayer::StopVideo();
  if (!winlayer::LastWindowError().empty()) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", name.c_str(),
                 winlayer::LastWindowError().c_str());
    return 1;
  }
  return exitCode;
}
