// CString: a byte string in the program's ANSI code page, 936 (GBK).
#pragma once

#include <string>
#include <string_view>

#include "platform/gdi/windef.h"

class CString {
 public:
  CString() = default;
  CString(const char* psz) : m_str(psz ? psz : "") {}  // NOLINT(google-explicit-constructor)
  CString(const std::string& s) : m_str(s) {}          // NOLINT(google-explicit-constructor)

  // printf-style, exactly as C's (so "%.3lf" and "%d" behave as there).
  void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  // The string `nID` of the embedded string table; FALSE (and empty) when missing.
  BOOL LoadString(UINT nID);

  bool IsEmpty() const { return m_str.empty(); }
  int GetLength() const { return static_cast<int>(m_str.size()); }
  void Empty() { m_str.clear(); }
  operator const char*() const { return m_str.c_str(); }  // NOLINT(google-explicit-constructor)
  const std::string& str() const { return m_str; }

  // <0, 0 or >0 as this string sorts before, equal to or after psz (bytewise).
  int Compare(const char* psz) const;

  friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CString& a, const char* b) { return a.m_str == (b ? b : ""); }

 private:
  std::string m_str;
};

// Code page 936 -> UTF-8 (the C library's iconv).  Invalid input bytes become
// U+FFFD.  (Only the tests encode the code page: tests/support/code_page.h.)
std::string GbkToUtf8(const std::string& gbk);
std::u32string GbkToUtf32(const std::string& gbk);
// Code points -> UTF-8; one that is not a Unicode scalar value (a surrogate,
// or above U+10FFFF) becomes U+FFFD.
std::string Utf32ToUtf8(std::u32string_view text);
