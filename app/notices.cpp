// The notices shown in the main window's title.
#include "app/notices.h"

#include <algorithm>
#include <vector>

#include "platform/win/wnd.h"

namespace {

std::vector<std::string> g_notices;
std::string g_baseTitle;   // the title before any notice
CWnd* g_titled = nullptr;  // the window whose base title that is

}  // namespace

void ShowTitleNotices(CWnd& mainWindow) {
  if (!mainWindow.HasWindow()) return;
  if (g_titled != &mainWindow) {
    CString title;
    mainWindow.GetWindowText(title);
    g_baseTitle = static_cast<const char*>(title);
    g_titled = &mainWindow;
  }
  std::string title = g_baseTitle;
  for (const std::string& n : g_notices) title += " - " + n;
  mainWindow.SetWindowText(title.c_str());
}

void AddTitleNotice(const std::string& text) {
  if (std::find(g_notices.begin(), g_notices.end(), text) != g_notices.end()) return;
  g_notices.push_back(text);
  if (CWnd* main = AfxGetMainWnd(); main && main->HasWindow()) ShowTitleNotices(*main);
}
