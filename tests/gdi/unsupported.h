// The drawing layer's answer to a call it does not support: a debug build
// stops on it with "unsupported", a release build returns FALSE.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/gdi/windef.h"

namespace gdi_test {

// Each of `calls` makes one unsupported call (and returns what it returned,
// or FALSE where the call returns nothing).
inline void ExpectEachUnsupported(const std::vector<std::function<BOOL()>>& calls) {
  for (const auto& call : calls) {
#ifdef NDEBUG
    EXPECT_FALSE(call());
#else
    EXPECT_DEATH(call(), "unsupported");
#endif
  }
}

}  // namespace gdi_test
