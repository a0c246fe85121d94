// CFont and text output (fonts arrive in the next step; text draws nothing yet).
#include "platform/gdi/gdi.h"

CFont::~CFont() { CDC::ForgetObject(this); }

BOOL CFont::CreateFont(int, int, int, int, int, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE,
                       LPCTSTR) {
  return FALSE;
}

BOOL CFont::DeleteObject() {
  const bool had = m_face != nullptr;
  m_face = nullptr;
  return had ? TRUE : FALSE;
}

BOOL CDC::TextOut(int x, int y, const CString& str) {
  return TextOut(x, y, str.str().data(), str.GetLength());
}

BOOL CDC::TextOut(int, int, LPCTSTR, int) { return FALSE; }

SIZE CDC::GetTextExtent(const CString&) const { return SIZE{}; }
