// NullGameHost: the game's window reduced to what constructing and running a
// game needs, for tests and benchmarks.  Timers and repaints go nowhere; the
// Arena is the game's 327 x 277 client area and the keys are whatever the
// caller sets.
#pragma once

#include <memory>

#include "game/host.h"
#include "platform/gdi/gdi.h"

class NullGameHost : public IGameHost {
 public:
  RECT GetArena() override { return arena; }
  void StartTimer(UINT, UINT) override {}
  void StopTimer(UINT) override {}
  void RequestRepaint() override {}
  ArrowKeys GetArrowKeys() override { return keys; }
  // A memory surface, as the window's client DC would give the sheet.
  std::unique_ptr<CDC> OpenClientDC() override {
    auto dc = std::make_unique<CDC>();
    dc->CreateCompatibleDC(nullptr);
    return dc;
  }

  RECT arena{0, 0, 327, 277};
  ArrowKeys keys;
};
