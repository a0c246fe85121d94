// The program's entry: register the embedded resources, then hand over to
// the platform layer, which runs the global application object.
#include "platform/win/app.h"
#include "res/embedded.h"

int main(int argc, char** argv) {
  DrovaneInstallResources();
  return AfxWinMain(argc, argv);
}
