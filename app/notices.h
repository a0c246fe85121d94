// What the player is told where a desktop user sees it: a few words added to
// the main window's title (standard error, which the other messages go to,
// is seen by nobody who started the game from the desktop's menu).  Each
// notice is added once; none stops the game or changes its picture.
#pragma once

#include <string>

class CWnd;

// Adds `text` (code page 936) to the main window's title: at once when the
// window is open, else once it opens (ShowTitleNotices).
void AddTitleNotice(const std::string& text);

// Gives the main window the title its notices call for; the main dialog
// calls it once its window exists.
void ShowTitleNotices(CWnd& mainWindow);
