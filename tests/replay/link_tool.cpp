// replay/link's encoder and decoder on files, for the test that holds the
// page's link.js to the same links (link_js_test.py):
//   link_tool encode SUFFIX GAME FILE...  writes FILE+SUFFIX: the link of FILE
//   link_tool decode SUFFIX FILE...       reads a link in FILE; writes
//                                         FILE+SUFFIX+".text" (its text, then
//                                         the game in FILE+SUFFIX+".game") or
//                                         FILE+SUFFIX+".error" (the reason)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "replay/link.h"

namespace {

std::string Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  const std::string suffix = argv[2];
  if (mode == "encode" && argc >= 4) {
    const unsigned game = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
    for (int i = 4; i < argc; ++i) Write(argv[i] + suffix, runlink::Encode(Read(argv[i]), game));
    return 0;
  }
  if (mode == "decode") {
    for (int i = 3; i < argc; ++i) {
      runlink::Decoded out;
      std::string error;
      if (runlink::Decode(Read(argv[i]), out, error)) {
        Write(argv[i] + suffix + ".text", out.text);
        Write(argv[i] + suffix + ".game", std::to_string(out.game));
      } else {
        Write(argv[i] + suffix + ".error", error);
      }
    }
    return 0;
  }
  return 2;
}
