// Must not compile: the drawing layer sees nothing of the game.
#include "game/game.h"
