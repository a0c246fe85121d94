// The program's file name from argv[0].
#include "platform/quote/program_name.h"

namespace quote {

std::string ProgramName(int argc, const char* const* argv, const char* fallback) {
  std::string name = argc > 0 && argv[0] ? argv[0] : "";
  const auto slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return name.empty() ? fallback : name;
}

}  // namespace quote
