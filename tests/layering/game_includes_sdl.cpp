// Must not compile: game/ does not link SDL.
#include <SDL.h>
