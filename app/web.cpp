// What the web page asks of the program besides its windows: the session's
// recording so far (the page's download, window.drovane.recording()).
#include <emscripten.h>

#include <string>

#include "app/session.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* drovane_recording() {
  static std::string text;
  if (!RecordingSoFar(text)) text.clear();
  return text.c_str();
}
