// Registers the program's dialog templates with the window half (the
// program and its window tests; the headless driver has no dialogs).
#pragma once

void DrovaneInstallDialogs();
