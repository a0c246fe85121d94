// Software drawing: bitmaps, fonts and device contexts over 32-bit pixel
// memory.  Pixels are stored as COLORREF values (0x00BBGGRR), row 0 at the
// top, one unit per pixel, y down.  Every operation clips to its destination
// (and source) pixel by pixel: nothing outside a surface is read or written.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/cstring.h"
#include "platform/gdi/windef.h"

class CDC;

// Pixel memory that a device context draws into: a bitmap's pixels, or a
// window's client area (set up by the window half of the layer).
struct GdiSurface {
  COLORREF* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // in pixels
  bool empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
};

class CGdiObject {
 public:
  virtual ~CGdiObject() = default;
  virtual BOOL DeleteObject() = 0;
};

class CBitmap : public CGdiObject {
 public:
  CBitmap() = default;
  ~CBitmap() override;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  // Decodes the embedded bitmap resource `nIDResource`.  FALSE, and the
  // bitmap stays empty, when the id is unknown or the data is unreadable.
  BOOL LoadBitmap(UINT nIDResource);
  // Decodes a bitmap file held in memory (the same decoder as LoadBitmap).
  BOOL LoadFromMemory(const BYTE* data, std::size_t size);
  // A black bitmap of w x h pixels in the surface format (any DC qualifies).
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  int GetBitmap(BITMAP* pBitMap) const;
  int GetObject(int nCount, void* pObject) const;
  BOOL DeleteObject() override;

  bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }
  GdiSurface Surface();
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  std::vector<COLORREF> m_pixels;
  int m_width = 0;
  int m_height = 0;
};

struct GdiFace;  // a cached, opened typeface at one cell height

// What the layer found wrong with the fonts, each at most once a process:
// no face could be opened at all (text is then not drawn), or the first face
// opened that lacks some of the characters it was told to check.
struct FontFinding {
  bool noFont;       // true: no face at all; the fields below are unset
  const char* path;  // the face's file
  int missing;       // how many of the characters it lacks
  char32_t first;    // the first of them
};

// The characters every face is checked for as it is opened (null or empty:
// none; the text is copied), and where the findings go (null: one line of
// the layer's own on standard error).  Set before the first font is created.
void AfxSetFontCheck(const char32_t* characters, void (*report)(const FontFinding& finding));

class CFont : public CGdiObject {
 public:
  CFont() = default;
  ~CFont() override;
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  // The platform's fourteen parameters.  Supported: a positive nHeight (the
  // character cell height, internal leading included), width, escapement and
  // orientation 0, not italic/underlined/struck out.
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                  BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                  BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
  BOOL DeleteObject() override;

  bool IsEmpty() const { return m_face == nullptr; }
  GdiFace* Face() const { return m_face; }

 private:
  GdiFace* m_face = nullptr;  // owned by the layer's face cache
};

class CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // A memory DC with no bitmap selected (pDC may be null).
  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL DeleteDC();

  CBitmap* SelectObject(CBitmap* pBitmap);  // returns the previous bitmap
  CFont* SelectObject(CFont* pFont);        // returns the previous font

  void FillSolidRect(const RECT* lpRect, COLORREF clr);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  COLORREF SetPixel(int x, int y, COLORREF crColor);
  COLORREF GetPixel(int x, int y) const;
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
  // Copies without scaling (nWidthDest == nWidthSrc, nHeightDest ==
  // nHeightSrc), skipping source pixels of colour crTransparent.
  BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc,
                      int ySrc, int nSrcWidth, int nSrcHeight, UINT crTransparent);

  BOOL TextOut(int x, int y, const CString& str);
  BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
  SIZE GetTextExtent(const CString& str) const;  // advance width, cell height
  UINT SetTextAlign(UINT nFlags);
  int SetBkMode(int nBkMode);
  COLORREF SetTextColor(COLORREF crColor);
  COLORREF SetBkColor(COLORREF crColor);

  // The pixels this DC draws into (empty when nothing is selected).
  GdiSurface Surface() const;

 protected:
  // For device contexts of a window's client area (window half of the layer).
  void AttachSurface(const GdiSurface& surface);

 private:
  friend class CBitmap;
  friend class CFont;
  // A bitmap or font that goes away is deselected from every DC that holds
  // it, so that no DC keeps a pointer to a destroyed object.
  static void ForgetObject(const CGdiObject* pObject);
  void TrackSelections();
  // Fills [left, right) x [top, bottom), clipped to the surface.
  void FillClipped(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                   COLORREF clr);

  bool m_tracked = false;  // listed among the DCs that hold selections
  bool m_created = false;
  CBitmap* m_pBitmap = nullptr;
  CFont* m_pFont = nullptr;
  GdiSurface m_attached;  // used when no bitmap is selected
  UINT m_textAlign = TA_LEFT | TA_TOP;
  int m_bkMode = OPAQUE;
  COLORREF m_textColor = RGB(0, 0, 0);
  COLORREF m_bkColor = RGB(255, 255, 255);
};
