// drovane's command line from any bytes (arguments split at NUL bytes):
// it is accepted, or refused with exit code 2 and a message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "res/embedded.h"

// Installs the resources once per process, then turns each input into an argument list, parses it
// with both output streams held in memory, and traps when the result contradicts itself.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DrovaneInstallResources();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = {"drovane"};
  std::string arg;
  // The bytes "a", NUL, "b" give drovane, a, b; empty input still gives one empty argument, from
  // the push after the loop.
  for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  args.push_back(arg);
  std::vector<const char*> argv;
  // These pointers borrow from args, which must not change until parsing is done.
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  char* outText = nullptr;
  char* errText = nullptr;
  std::size_t outSize = 0, errSize = 0;
  std::FILE* out = open_memstream(&outText, &outSize);
  std::FILE* err = open_memstream(&errText, &errSize);
  if (out == nullptr || err == nullptr) __builtin_trap();
  const DrovaneStart start =
      ParseDrovaneCommandLine(static_cast<int>(args.size()), argv.data(), out, err);
  // Closing flushes the streams, so errSize is final only after this; the buffers remain ours to
  // free.
  std::fclose(out);
  std::fclose(err);
  if (start.run && (start.exitCode != 0 || errSize != 0)) __builtin_trap();
  if (!start.run && start.exitCode == 2 && errSize == 0) __builtin_trap();
  // A scale of 0 passes; otherwise only 1 to 8 may.
  if (start.run && start.options.scale != 0 && (start.options.scale < 1 || start.options.scale > 8))
    __builtin_trap();
  std::free(outText);
  std::free(errText);
  return 0;
}
