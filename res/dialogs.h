// Registers the program's dialog templates with the window half (the
// program and its window tests; the headless driver has no dialogs).
#pragma once

#include <span>

#include "platform/win/dialog_template.h"

void DrovaneInstallDialogs();

// The templates themselves, the main window's and the About box's.
std::span<const DLGTEMPLATE_RES> DrovaneDialogTemplates();
