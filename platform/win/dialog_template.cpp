// The registry of the program's dialog templates.
#include "platform/win/dialog_template.h"

namespace {
const DLGTEMPLATE_RES* g_dialogs = nullptr;
int g_dialogCount = 0;
}  // namespace

void AfxSetDialogTemplates(const DLGTEMPLATE_RES* dialogs, int count) {
  // The table is not copied, so it must outlive all lookups and the pointers they return.
  g_dialogs = dialogs;
  g_dialogCount = dialogs ? count : 0;
}

const DLGTEMPLATE_RES* AfxFindDialog(UINT id) {
  for (int i = 0; i < g_dialogCount; ++i) {
    // With duplicate ids the first entry wins.
    if (g_dialogs[i].id == id) return &g_dialogs[i];
  }
  return nullptr;
}
