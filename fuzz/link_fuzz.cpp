// A run's link, both ways: any text packs into a link that unpacks to the
// very text; any link (the input taken as one, and as a link's data) is read
// or refused with a reason, never more than the text it declares.
#include <cstddef>
#include <cstdint>
#include <string>

#include "replay/link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  runlink::Decoded out;
  std::string error;
  // The input as a text to share.
  const std::string link = runlink::Encode(input, static_cast<unsigned>(size));
  if (!runlink::Decode(link, out, error) || out.text != input || out.game != size) __builtin_trap();
  // The input as a link, and as the data of one.
  for (const std::string& l : {input, "#run=1." + input}) {
    if (runlink::Decode(l, out, error)) {
      if (out.text.size() > runlink::kMaxText) __builtin_trap();
    } else if (error.empty()) {
      __builtin_trap();
    }
  }
  return 0;
}
