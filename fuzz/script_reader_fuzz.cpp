// The script and replay reader on any bytes: the bounded line reader, the
// split into words and the stored script give back the same lines and
// words, and no line is longer than the limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "replay/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (in == nullptr) return 0;
  constexpr std::size_t kLimit = 64;  // small, so that the fuzzer meets it
  script::LineReader reader(in, kLimit);
  script::StoredScript stored;
  std::vector<std::vector<std::string>> kept;
  std::string line;
  for (;;) {
    const script::LineReader::Got got = reader.Next(line);
    if (got != script::LineReader::Got::Line) break;
    if (line.size() > kLimit) __builtin_trap();
    std::vector<std::string> words = script::SplitLine(line);
    for (const std::string& w : words)
      if (w.empty() || w[0] == '#') __builtin_trap();
    stored.Add(line);
    if (!words.empty()) kept.push_back(std::move(words));
  }
  std::fclose(in);
  if (reader.Bytes() > size) __builtin_trap();
  std::vector<std::string> words;
  long number = 0, last = 0;
  for (const std::vector<std::string>& want : kept) {
    if (!stored.Next(words, number) || words != want || number <= last) __builtin_trap();
    last = number;
  }
  if (stored.Next(words, number)) __builtin_trap();
  return 0;
}
