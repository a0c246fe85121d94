// The game tests' entry: the embedded resources are registered once, before
// any test.
#include <gtest/gtest.h>

#include "res/embedded.h"

int main(int argc, char** argv) {
  DrovaneInstallResources();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
