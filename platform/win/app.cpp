// The application object and the program's entry.
#include "platform/win/app.h"

#include <cstdio>
#include <string>

#include "platform/quote/program_name.h"
#include "platform/win/backend.h"

namespace {
CWinApp* g_app = nullptr;
std::string g_programName = "drovane";
}  // namespace

namespace winlayer {
const std::string& ProgramName() { return g_programName; }
}  // namespace winlayer

CWinApp::CWinApp() {
  g_app = this;
  // The member's address goes along, not its value, which is still null at this point.
  winlayer::SetApplication(this, &m_pMainWnd);
}

CWinApp::~CWinApp() {
  // Only the registered object undoes the registration: when a second CWinApp has replaced the
  // first, destroying the first leaves the second in place.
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

int AfxWinMain(int argc, char** argv) {
  const std::string name = quote::ProgramName(argc, argv, "drovane");
  g_programName = name;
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
  winlayer::backend::WatchConnection(name.c_str());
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
