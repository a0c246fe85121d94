// The program's entry: read the display options, register the embedded
// resources, then hand over to the platform layer, which runs the global
// application object.
#include <cstdio>
#include <string>

#include "app/display_options.h"
#include "platform/win/app.h"
#include "res/embedded.h"

int main(int argc, char** argv) {
  winlayer::DisplayOptions options;
  const std::string error = ParseDisplayOptions(argc, argv, options);
  if (!error.empty()) {
    std::fprintf(stderr, "drovane: %s\nusage: drovane [--scale N] [--fullscreen]\n", error.c_str());
    return 2;
  }
  winlayer::ConfigureDisplay(options, "drovane");
  DrovaneInstallResources();
  return AfxWinMain(argc, argv);
}
