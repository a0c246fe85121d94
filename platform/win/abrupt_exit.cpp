/*
 * Holds one function pointer and clears it before calling it, so a handler that re-enters
 * RunAbruptExit runs nothing twice.
 */
#include "platform/win/abrupt_exit.h"

namespace winlayer {

namespace {
AbruptExitHandler g_handler = nullptr;
}  // namespace

void SetAbruptExitHandler(AbruptExitHandler handler) { g_handler = handler; }

void RunAbruptExit() {
  const AbruptExitHandler handler = g_handler;
  g_handler = nullptr;
  if (handler) handler();
}

}  // namespace winlayer
