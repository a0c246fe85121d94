// CString and the conversions between code page 936 (GBK) and Unicode.
#include "platform/gdi/cstring.h"

#include <iconv.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/gdi/resources.h"

void CString::Format(const char* pszFormat, ...) {
  if (pszFormat == nullptr) {
    m_str.clear();
    return;
  }
  va_list args;
  va_start(args, pszFormat);
  va_list again;
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, pszFormat, args);
  va_end(args);
  if (n < 0) {
    m_str.clear();
  } else if (static_cast<std::size_t>(n) < sizeof small) {
    m_str.assign(small, static_cast<std::size_t>(n));
  } else {
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), pszFormat, again);
    big.resize(static_cast<std::size_t>(n));
    m_str.swap(big);
  }
  va_end(again);
}

BOOL CString::LoadString(UINT nID) {
  const char* text = AfxFindString(nID);
  if (text == nullptr) {
    m_str.clear();
    return FALSE;
  }
  m_str = text;
  return TRUE;
}

int CString::Compare(const char* psz) const { return m_str.compare(psz ? psz : ""); }

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code page 936's one single byte above ASCII: 0x80, the euro sign, as
// glibc's GBK has it.  A C library that decodes the code page as GB18030
// does (emscripten's) knows no such byte, and puts the euro sign at 0xA2E3.
constexpr unsigned char kEuroByte = 0x80;
constexpr char32_t kEuro = 0x20AC;

// The names code page 936 goes by, most exact first: glibc knows "GBK" and
// "CP936", emscripten's C library "GBK" and "GB18030" but not "CP936".
constexpr const char* kCodePage936Names[] = {"GBK", "CP936", "GB18030"};

// UCS-4LE first: the same code points as UTF-32LE for every code of code
// page 936, but glibc converts to it itself, where UTF-32LE loads a module
// of its own and a second conversion step (0.05 MiB resident).
constexpr const char* kUcs4Names[] = {"UCS-4LE", "UTF-32LE"};

iconv_t OpenCodePage936(bool toCodePage) {
  for (const char* ucs4 : kUcs4Names) {
    for (const char* name : kCodePage936Names) {
      const iconv_t cd = toCodePage ? iconv_open(name, ucs4) : iconv_open(ucs4, name);
      if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
    }
  }
  return reinterpret_cast<iconv_t>(-1);
}

// One cached conversion descriptor per direction (the layer is single-threaded).
class Converter {
 public:
  explicit Converter(bool toCodePage) : m_cd(OpenCodePage936(toCodePage)) {}
  ~Converter() {
    if (ok()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return m_cd; }

 private:
  iconv_t m_cd;
};

Converter& GbkToUcs4() {
  static Converter c(false);
  return c;
}
char32_t ReadLe32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<char32_t>(b[0]) | (static_cast<char32_t>(b[1]) << 8) |
         (static_cast<char32_t>(b[2]) << 16) | (static_cast<char32_t>(b[3]) << 24);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u32string GbkToUtf32(const std::string& gbk) {
  std::u32string out;
  Converter& conv = GbkToUcs4();
  if (!conv.ok()) {  // no GBK in this C library: keep ASCII, replace the rest
    for (unsigned char c : gbk) out += c < 0x80 ? char32_t{c} : kReplacement;
    return out;
  }
  iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  out.reserve(gbk.size());
  char* in = const_cast<char*>(gbk.data());
  std::size_t inLeft = gbk.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t r = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
    const int err = errno;
    for (const char* q = buffer; q + 4 <= outPtr; q += 4) out += ReadLe32(q);
    if (r != static_cast<std::size_t>(-1)) break;
    if (err == E2BIG) continue;
    // EILSEQ (an invalid sequence) or EINVAL (a sequence cut off by the end):
    // one replacement character, then go on after the offending byte.  The
    // euro sign's byte, which glibc decodes, is decoded alike where the C
    // library cannot encode the code page (emscripten's, which knows no
    // such byte).
    const bool euro = static_cast<unsigned char>(*in) == kEuroByte;
    out += euro ? kEuro : kReplacement;
    ++in;
    --inLeft;
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

std::string GbkToUtf8(const std::string& gbk) { return Utf32ToUtf8(GbkToUtf32(gbk)); }
