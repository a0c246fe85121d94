// A text written as a JSON string: quoted, with '"' and '\\' escaped and
// every control byte as an escape (\n, \r, \t, else \u00XX); other bytes,
// UTF-8 among them, as they are.  Shared by drovane-sim's trace and the
// records' --json.
#pragma once

#include <string>

namespace quote {

void AppendJsonString(std::string& out, const std::string& utf8);

}  // namespace quote
