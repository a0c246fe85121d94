// Must not compile: render/ does not link the program.
#include "app/game_dlg.h"
