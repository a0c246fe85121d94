// Game controllers: opening and closing them as they come and go, their
// directions, and their buttons as keys.
#include "platform/win/sdl/gamepad.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/quote/shown.h"
#include "platform/win/sdl/scripted_pad.h"
#include "platform/win/settings.h"

namespace winlayer {

// ---------------------------------------------------------------------------
// Directions

void PadDirections::Release() {
  // Held is true when either source holds, so both have to be cleared.
  for (bool& b : m_dpad) b = false;
  for (bool& b : m_stick) b = false;
}

// One axis value drives both opposite directions, so a jump from full left to full right drops one
// and takes the other in the same call. The value is an int, so negating -32768 does not overflow.
void PadDirections::SetStick(Dir negative, Dir positive, int value) {
  // The threshold depends on the present state. From rest 15000 does not hold and 17000 does; back
  // at 15000 it still holds, being at least 14746, and at 14000 it lets go.
  auto holds = [](bool held, int push) { return push >= (held ? kStickRelease : kStickPress); };
  m_stick[negative] = holds(m_stick[negative], -value);
  m_stick[positive] = holds(m_stick[positive], value);
}

int PadDirections::VirtualKey(Dir d) {
  switch (d) {
    case kLeft: return VK_LEFT;
    case kRight: return VK_RIGHT;
    case kUp: return VK_UP;
    case kDown: return VK_DOWN;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// The open controllers

namespace {

constexpr Duration kPollWhileOpen = 16 * kNanosPerMs;
constexpr Duration kPollForPlugging = 100 * kNanosPerMs;

// `id` is SDL's instance id, which stays with a controller while it is connected; a device index
// can shift as others come and go. The entry owns `controller`, which must be closed when the
// entry is removed.
struct Pad {
  SDL_JoystickID id;
  SDL_GameController* controller;
  PadDirections directions;
};

// Set even when the start fails, so that GamepadsBeforeSleep, which calls StartGamepads each time,
// does not retry and print the warning before every sleep.
bool g_tried = false;    // StartGamepads ran (successfully or not)
bool g_started = false;  // SDL's controller support is running
// FindPad returns pointers into this vector; they are good only until a controller is added or
// removed.
std::vector<Pad> g_pads;

Pad* FindPad(SDL_JoystickID id) {
  for (Pad& p : g_pads)
    if (p.id == id) return &p;
  return nullptr;
}

// Takes a device index, which may be out of date by the time its event is handled, hence the range
// check and the comparison of instance ids both before and after opening.
void OpenPad(int deviceIndex) {
  if (deviceIndex < 0 || deviceIndex >= SDL_NumJoysticks()) return;
  if (FindPad(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (FindPad(id)) {
    // SDL counts the opens of a controller, so this undoes only the open above and leaves the
    // first one working.
    SDL_GameControllerClose(c);  // the index moved on to one already open
    return;
  }
  g_pads.push_back(Pad{id, c, {}});
}

// The directions held go with the entry, so GamepadHolds no longer counts them. An unknown id
// changes nothing.
void ClosePad(SDL_JoystickID id) {
  for (auto it = g_pads.begin(); it != g_pads.end(); ++it) {
    if (it->id != id) continue;
    SDL_GameControllerClose(it->controller);
    g_pads.erase(it);
    return;
  }
}

// The user's own mappings, for controllers SDL does not know or maps badly.
// SDL_GAMECONTROLLERCONFIG, which SDL reads itself, wins over them.
std::string UserMappingsPath() {
  const std::string dir = ConfigDir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  return dir.empty() ? dir : dir + "/gamecontrollerdb.txt";
}

// The most of the mapping file that is read: SDL's community database is
// well under a megabyte.
constexpr std::size_t kMappingsLimit = std::size_t{4} << 20;

// The most controllers the file may map.  SDL 2.26 looks every new mapping
// up in a list of all it has, so adding n of them takes time quadratic in n
// (a 4 MiB file of distinct mappings held the first wait for seconds); its
// community database maps well under a thousand for one platform.
constexpr std::size_t kMappingsMost = 2000;

// The file's mappings that SDL would take: the lines for this platform
// ("platform:Linux,", as SDL matches it), one for each controller (the last
// line for it, which would replace the ones before), at most kMappingsMost
// controllers in the order the file first names them.  `more` tells whether
// any were left out for the count.
std::vector<std::string> PlatformMappings(const std::string& text, bool& more) {
  const std::string platform = SDL_GetPlatform();
  const std::string field = "platform:";
  std::vector<std::string> lines;
  std::unordered_map<std::string, std::size_t> index;  // a controller's GUID: its line
  more = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t p = line.find(field);
    if (p == std::string::npos) continue;
    const std::size_t name = p + field.size();
    if (SDL_strncasecmp(line.c_str() + name, platform.c_str(), platform.size()) != 0 ||
        line.compare(name + platform.size(), 1, ",") != 0)
      continue;
    const auto [known, added] = index.try_emplace(line.substr(0, line.find(',')), lines.size());
    if (!added) {
      lines[known->second] = std::move(line);
    } else if (lines.size() < kMappingsMost) {
      lines.push_back(std::move(line));
    } else {
      index.erase(known);
      more = true;
    }
  }
  return lines;
}

void LoadUserMappings() {
  const std::string path = UserMappingsPath();
  if (path.empty()) return;
  const std::string shown = quote::Escaped(path);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR)
      std::fprintf(stderr, "controllers: %s: %s\n", shown.c_str(), std::strerror(errno));
    return;
  }
  // Only a regular file: reading a FIFO or a device could block for ever.
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "controllers: %s: not a regular file; its mappings are not used\n",
                 shown.c_str());
    close(fd);
    return;
  }
  std::string text(kMappingsLimit, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::fprintf(stderr, "controllers: %s: %s\n", shown.c_str(), std::strerror(errno));
      close(fd);
      return;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  char more = 0;
  const bool cut = got == text.size() && read(fd, &more, 1) == 1;
  close(fd);
  text.resize(got);
  if (cut) {
    // The lines that fit whole, and one warning.
    const std::size_t end = text.rfind('\n');
    text.resize(end == std::string::npos ? 0 : end + 1);
    std::fprintf(stderr,
                 "controllers: %s is larger than %zu MiB; only the mappings in its first %zu MiB "
                 "are used\n",
                 shown.c_str(), kMappingsLimit >> 20, kMappingsLimit >> 20);
  }
  if (text.empty()) return;
  bool tooMany = false;
  const std::vector<std::string> mappings = PlatformMappings(text, tooMany);
  if (tooMany)
    std::fprintf(stderr,
                 "controllers: %s maps more than %zu controllers; only the first %zu are used\n",
                 shown.c_str(), kMappingsMost, kMappingsMost);
  // Added as SDL's own file reader adds them: below SDL_GAMECONTROLLERCONFIG,
  // which keeps its mappings.
  for (const std::string& line : mappings) {
    if (SDL_GameControllerAddMapping(line.c_str()) < 0) {
      std::fprintf(stderr, "controllers: %s: %s\n", shown.c_str(), SDL_GetError());
      return;
    }
  }
}

}  // namespace

void StartGamepads() {
  if (g_tried) return;
  g_tried = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "controllers: not available (%s); the keyboard still plays\n",
                 SDL_GetError());
    return;
  }
  g_started = true;
  // Has to come before the opening loop: OpenPad passes over a joystick that SDL has no mapping
  // for, and a user's mapping may be what makes it a controller.
  LoadUserMappings();
  // SDL also announces these with SDL_CONTROLLERDEVICEADDED; opening is
  // by instance, so a controller is opened once.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
  StartScriptedPad();
}

// The controllers are closed while the subsystem still runs. Clearing both flags lets a later
// StartGamepads begin afresh.
void StopGamepads() {
  if (g_started) {
    StopScriptedPad();
    for (Pad& p : g_pads) SDL_GameControllerClose(p.controller);
    g_pads.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  g_started = false;
  g_tried = false;
}

// True says that the event was a controller's, even if it posted no key or its controller is not
// open.
bool HandleGamepadEvent(const SDL_Event& e, PadKeySink post) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // In this event `which` is a device index; in the other controller events it is an instance
      // id.
      if (g_started) OpenPad(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: ClosePad(e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
      // Its buttons mean something else now: nothing it held is held.
      if (Pad* p = FindPad(e.cdevice.which)) p->directions.Release();
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: break;
    default: return false;
  }
  const SDL_JoystickID id = e.type == SDL_CONTROLLERAXISMOTION ? e.caxis.which : e.cbutton.which;
  Pad* pad = FindPad(id);
  if (!pad) return true;
  PadDirections& dirs = pad->directions;
  // Keys are posted from the difference between this copy and the new state. If the D-pad and the
  // stick both hold left and the D-pad is let go, left is still held and no release is posted.
  const PadDirections before = dirs;
  if (e.type == SDL_CONTROLLERAXISMOTION) {
    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) dirs.SetStickX(e.caxis.value);
    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) dirs.SetStickY(e.caxis.value);
  } else {
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    switch (e.cbutton.button) {
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT: dirs.SetDpad(PadDirections::kLeft, down); break;
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: dirs.SetDpad(PadDirections::kRight, down); break;
      case SDL_CONTROLLER_BUTTON_DPAD_UP: dirs.SetDpad(PadDirections::kUp, down); break;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN: dirs.SetDpad(PadDirections::kDown, down); break;
      // Buttons are posted directly and not stored, so GamepadHolds knows nothing of them.
      case SDL_CONTROLLER_BUTTON_A:
      case SDL_CONTROLLER_BUTTON_START: post(PadKey{VK_RETURN, down, false}); break;
      case SDL_CONTROLLER_BUTTON_BACK: post(PadKey{VK_ESCAPE, down, false}); break;
      case SDL_CONTROLLER_BUTTON_B: post(PadKey{VK_ESCAPE, down, true}); break;
      default: break;
    }
  }
  // The order is that of the enum: going from left to right posts the release of left first, while
  // going from right to left posts the press of left first.
  for (int d = 0; d < PadDirections::kCount; ++d) {
    const auto dir = static_cast<PadDirections::Dir>(d);
    if (dirs.Held(dir) != before.Held(dir))
      post(PadKey{PadDirections::VirtualKey(dir), dirs.Held(dir), false});
  }
  return true;
}

bool GamepadHolds(int vk) {
  for (int d = 0; d < PadDirections::kCount; ++d) {
    const auto dir = static_cast<PadDirections::Dir>(d);
    if (PadDirections::VirtualKey(dir) != vk) continue;
    for (const Pad& p : g_pads)
      if (p.directions.Held(dir)) return true;
  }
  return false;
}

// Posts no releases. A stick still pushed has to reach the higher press threshold at its next
// motion event, and then posts a new press.
void ReleaseGamepadDirections() {
  for (Pad& p : g_pads) p.directions.Release();
}

int GamepadCount() { return static_cast<int>(g_pads.size()); }

std::optional<Duration> GamepadsBeforeSleep(std::optional<Duration> wait) {
  StartGamepads();
  if (!g_started) return wait;
  PollScriptedPad();
  const Duration poll = g_pads.empty() && !ScriptedPadActive() ? kPollForPlugging : kPollWhileOpen;
  // The poll interval is only an upper limit: with a controller open, no wait becomes 16 ms and 5
  // ms stays 5 ms.
  if (!wait || *wait > poll) return poll;
  return wait;
}

}  // namespace winlayer
