// The scripted virtual controller of the end-to-end tests.
#include "platform/win/sdl/scripted_pad.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/quote/shown.h"

namespace winlayer {
namespace {

constexpr std::size_t kMaxLine = 256;

int g_fd = -1;
std::string g_pending;               // the start of a line not yet ended
bool g_overlong = false;             // the pending line is being skipped as too long
std::string g_held;                  // read after a plug, run at the next poll
SDL_Joystick* g_joystick = nullptr;  // the attached virtual controller

int DeviceIndexOf(SDL_Joystick* j) {
  const SDL_JoystickID id = SDL_JoystickInstanceID(j);
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  return -1;
}

bool Unplug(std::string& error) {
  if (!g_joystick) {
    error = "no virtual controller is plugged in";
    return false;
  }
  const int index = DeviceIndexOf(g_joystick);
  SDL_JoystickClose(g_joystick);
  g_joystick = nullptr;
  if (index >= 0) SDL_JoystickDetachVirtual(index);
  return true;
}

// Runs one command line; true when it plugged the controller in.
bool RunLine(const std::string& line) {
  const bool wasPlugged = g_joystick != nullptr;
  std::string error;
  if (!RunPadCommand(line, error))
    std::fprintf(stderr, "DROVANE_TEST_PAD: %s\n", quote::Escaped(error).c_str());
  // SDL reports a virtual controller's state as it finds it at its next
  // update: a press and a release before it would make no event at all.
  // One update after every command makes each command its own event.
  SDL_JoystickUpdate();
  return !wasPlugged && g_joystick != nullptr;
}

// Runs the whole lines among the n bytes at data, in order, until one plugs
// the controller in (`plugged`); returns how many bytes it took.  The
// program opens a new controller only when it handles SDL's event about it,
// so what the lines after a plug do would be lost before that: they wait
// for the next poll, which comes after the program has handled its events.
std::size_t Feed(const char* data, std::size_t n, bool& plugged) {
  plugged = false;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = data[i];
    if (c == '\n') {
      if (g_overlong) {
        std::fprintf(stderr, "DROVANE_TEST_PAD: a line longer than %zu characters, skipped\n",
                     kMaxLine);
      } else {
        plugged = RunLine(g_pending);
      }
      g_pending.clear();
      g_overlong = false;
      if (plugged) return i + 1;
    } else if (!g_overlong) {
      if (g_pending.size() >= kMaxLine) {
        g_overlong = true;
        g_pending.clear();
      } else {
        g_pending.push_back(c);
      }
    }
  }
  return n;
}

}  // namespace

bool RunPadCommand(const std::string& line, std::string& error) {
  std::istringstream in(line);
  std::string verb, name, extra;
  in >> verb;
  if (verb.empty() || verb[0] == '#') return true;
  if (verb == "plug" || verb == "unplug") {
    if (in >> extra) {
      error = "'" + verb + "' takes nothing after it";
      return false;
    }
    if (verb == "unplug") return Unplug(error);
    if (g_joystick) {
      error = "a virtual controller is plugged in already";
      return false;
    }
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0 || !(g_joystick = SDL_JoystickOpen(index))) {
      error = std::string("cannot attach a virtual controller: ") + SDL_GetError();
      if (index >= 0) SDL_JoystickDetachVirtual(index);
      return false;
    }
    return true;
  }
  if (verb == "press" || verb == "release") {
    if (!(in >> name) || (in >> extra)) {
      error = "'" + verb + "' takes one button name";
      return false;
    }
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) {
      error = "no button called '" + name + "'";
      return false;
    }
    if (!g_joystick) {
      error = "no virtual controller is plugged in";
      return false;
    }
    // The virtual controller's buttons are numbered as SDL's controller buttons.
    SDL_JoystickSetVirtualButton(g_joystick, b, verb == "press" ? SDL_PRESSED : SDL_RELEASED);
    return true;
  }
  if (verb == "axis") {
    std::string value;
    if (!(in >> name >> value) || (in >> extra)) {
      error = "'axis' takes an axis name and a value";
      return false;
    }
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
    // Signs before the name are SDL's half-axis notation, not an axis here.
    if (a == SDL_CONTROLLER_AXIS_INVALID || name[0] == '+' || name[0] == '-') {
      error = "no axis called '" + name + "'";
      return false;
    }
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(value.c_str(), &end, 10);
    if (errno != 0 || end == value.c_str() || *end != '\0' || v < -32768 || v > 32767) {
      error = "axis value '" + value + "' is not a whole number from -32768 to 32767";
      return false;
    }
    if (!g_joystick) {
      error = "no virtual controller is plugged in";
      return false;
    }
    SDL_JoystickSetVirtualAxis(g_joystick, a, static_cast<Sint16>(v));
    return true;
  }
  error = "unknown command '" + verb + "'";
  return false;
}

void StartScriptedPad() {
  const char* path = std::getenv("DROVANE_TEST_PAD");
  if (!path || !*path || g_fd >= 0) return;
  // Non-blocking: a FIFO without a writer yet must not hold up the game.
  g_fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (g_fd < 0) {
    const int error = errno;
    std::fprintf(stderr, "DROVANE_TEST_PAD: cannot open %s: %s\n", quote::Escaped(path).c_str(),
                 std::strerror(error));
  }
}

void PollScriptedPad() {
  if (g_fd < 0) return;
  bool plugged = false;
  if (!g_held.empty()) {
    const std::string held = std::move(g_held);
    g_held.clear();
    const std::size_t used = Feed(held.data(), held.size(), plugged);
    if (used < held.size()) g_held = held.substr(used);
    if (plugged || !g_held.empty()) return;
  }
  char buf[512];
  // After a plug nothing more is read until the next poll: commands that
  // arrive in a later read would reach a controller not yet opened too.
  while (!plugged) {
    const ssize_t n = read(g_fd, buf, sizeof buf);
    if (n <= 0) break;  // nothing more now (EAGAIN), or no writer / the end of a file
    const std::size_t used = Feed(buf, static_cast<std::size_t>(n), plugged);
    if (used < static_cast<std::size_t>(n)) {
      g_held.assign(buf + used, static_cast<std::size_t>(n) - used);
      return;
    }
  }
}

void StopScriptedPad() {
  if (g_joystick) {
    std::string ignored;
    Unplug(ignored);
  }
  if (g_fd >= 0) close(g_fd);
  g_fd = -1;
  g_pending.clear();
  g_overlong = false;
  g_held.clear();
}

bool ScriptedPadActive() { return g_fd >= 0; }

}  // namespace winlayer
