// A text written as a JSON string.
#include "platform/quote/json.h"

#include <cstdio>

namespace quote {

void AppendJsonString(std::string& out, const std::string& utf8) {
  out += '"';
  // The unsigned type matters: as negative chars, UTF-8 bytes would pass the test below 0x20 and
  // be escaped.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace quote
