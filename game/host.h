// What the game needs of its window, and nothing more.  The main dialog
// implements it on the real window; drovane-sim with a simulated clock; the
// unit tests with a plain recorder.
#pragma once

#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/gdi/windef.h"

// The four arrow keys, held or not at the moment the ship step runs.
struct ArrowKeys {
  bool left = false;
  bool right = false;
  bool up = false;
  bool down = false;
};

class IGameHost {
 public:
  virtual ~IGameHost() = default;
  // The Arena: the main window's client rectangle (left and top 0).
  virtual RECT GetArena() = 0;
  // (Re)start timer nIDEvent, due every nElapse ms from now.
  virtual void StartTimer(UINT nIDEvent, UINT nElapse) = 0;
  // Stop timer nIDEvent; stopping a stopped timer does nothing.
  virtual void StopTimer(UINT nIDEvent) = 0;
  // Repaint the whole client area, without erasing the background.
  virtual void RequestRepaint() = 0;
  // The arrow keys held now (polled, not queued).
  virtual ArrowKeys GetArrowKeys() = 0;
  // A drawing context of the window's client area, released when the
  // pointer goes (used once, to load the ship's sprite sheet).
  virtual std::unique_ptr<CDC> OpenClientDC() = 0;
};
