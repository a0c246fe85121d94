// Must not compile: game/ does not link the window half.
#include "platform/win/wnd.h"
