// The layer's trace switch and its clock.
#include "platform/win/trace.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace winlayer {

bool Tracing() {
  static const bool on = [] {
    const char* v = std::getenv("DROVANE_TRACE");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return on;
}

long long WallMicros() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace winlayer
