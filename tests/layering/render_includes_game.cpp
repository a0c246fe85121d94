// Must compile: what render/ links, it sees.
#include "game/game.h"
#include "platform/gdi/gdi.h"
#include "render/renderer.h"
