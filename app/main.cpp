// The program's entry: register the embedded resources, the dialog templates
// and the font check, read the command line (before any display is opened,
// so --help and --version work without one), make a recording or a replay
// ready (and the session kept), then hand over to the platform layer, which runs the global
// application object.
#include <cstdio>

#include "app/drovane.h"
#include "app/fonts.h"
#include "app/kept.h"
#include "app/notices.h"
#include "app/options.h"
#include "app/session.h"
#include "app/texts.h"
#include "platform/win/app.h"
#include "platform/win/scale_policy.h"
#include "res/dialogs.h"
#include "res/embedded.h"

int main(int argc, char** argv) {
  DrovaneInstallResources();
  DrovaneInstallDialogs();
  DrovaneStart start = ParseDrovaneCommandLine(argc, argv, stdout, stderr);
  if (!start.run) return start.exitCode;
  // The records are printed, and a kept game found, without a display.
  if (start.options.records)
    return PrintRecords(start.options.json, start.options.open, start.name, stdout, stderr);
  if (!start.options.watch.empty()) {
    int code = 0;
    if (!ResolveWatch(start.options, start.name, stderr, code)) return code;
  }
  DrovaneInstallFontCheck(DrovaneProgramCharacters(), start.name, AddTitleNotice);
  theApp.m_options = start.options;
  winlayer::DisplayOptions display;
  if (start.options.scale > 0) display.scale = start.options.scale;
  display.fullscreen = start.options.fullscreen;
  winlayer::ConfigureDisplay(display, start.name);
  int exitCode = 0;
  theApp.m_pSession = OpenSession(start.options, start.name, stderr, exitCode);
  if (exitCode != 0) {
    // No window opened, but the backend hears that the program ends all the
    // same (a web page says so).
    winlayer::StopVideo();
    return exitCode;
  }
  return AfxWinMain(argc, argv);
}
