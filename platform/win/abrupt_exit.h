// What the program must still do when it ends abruptly, without its normal
// shutdown (the display went away): the backend runs the handler just
// before it ends the process.  One handler, set by the program.
#pragma once

namespace winlayer {

using AbruptExitHandler = void (*)();

// Sets the handler (null: none).
void SetAbruptExitHandler(AbruptExitHandler handler);
// Runs the handler, once at most.
void RunAbruptExit();

}  // namespace winlayer
