// CDC: fills, pixels and blits over 32-bit pixel memory, clipped pixel by
// pixel to the destination and to the source surface.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdi.h"

namespace gdi_detail {
void Unsupported(const char* file, int line, const char* format, ...) {
  std::fputs("platform: unsupported call: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, " (%s:%d)\n", file, line);
  std::abort();
}
}  // namespace gdi_detail

namespace {

// The DCs that hold (or held) a selected bitmap or font.  Single-threaded,
// like the rest of the layer.  Never destroyed, so that DCs with static
// storage can still leave it at exit.
std::vector<CDC*>& TrackedDCs() {
  static auto* dcs = new std::vector<CDC*>;
  return *dcs;
}

// The part [t0, t1) of offsets 0..n-1 along one axis for which both the
// destination coordinate d + t lies in [0, dLimit) and the source coordinate
// s + t in [0, sLimit).  Computed in 64 bits so no sum can overflow.
bool ClipAxis(std::int64_t d, std::int64_t s, std::int64_t n, std::int64_t dLimit,
              std::int64_t sLimit, std::int64_t& t0, std::int64_t& t1) {
  t0 = std::max<std::int64_t>({0, -d, -s});
  t1 = std::min<std::int64_t>({n, dLimit - d, sLimit - s});
  return t0 < t1;
}

// The offsets of a w x h blit from (xs, ys) of src to (x, y) of dst that
// fall inside both surfaces: columns [tx0, tx1), rows [ty0, ty1).
struct BlitSpan {
  std::int64_t tx0, tx1, ty0, ty1;
};
bool ClipBlit(const GdiSurface& dst, const GdiSurface& src, int x, int y, int w, int h, int xs,
              int ys, BlitSpan& span) {
  return ClipAxis(x, xs, w, dst.width, src.width, span.tx0, span.tx1) &&
         ClipAxis(y, ys, h, dst.height, src.height, span.ty0, span.ty1);
}

COLORREF* PixelAt(const GdiSurface& s, std::int64_t x, std::int64_t y) {
  return s.pixels + y * s.stride + x;
}

// What both blits do first: the two surfaces, and the span of a w x h copy
// from (xs, ys) of `src` to (x, y) of `dst` that lands on both.
enum class BlitStart {
  kFail,     // no source, or a surface is missing: the blit returns FALSE
  kNothing,  // none of it lands: the blit returns TRUE, having drawn nothing
  kCopy,     // copy `span` from `s` to `d`
};
BlitStart StartBlit(const GdiSurface& dst, CDC* src, int x, int y, int w, int h, int xs, int ys,
                    GdiSurface& d, GdiSurface& s, BlitSpan& span) {
  if (src == nullptr) return BlitStart::kFail;
  d = dst;
  s = src->Surface();
  if (d.empty() || s.empty()) return BlitStart::kFail;
  return ClipBlit(d, s, x, y, w, h, xs, ys, span) ? BlitStart::kCopy : BlitStart::kNothing;
}

}  // namespace

CDC::~CDC() { DeleteDC(); }

void CDC::TrackSelections() {
  if (m_tracked) return;
  TrackedDCs().push_back(this);
  m_tracked = true;
}

void CDC::ForgetObject(const CGdiObject* pObject) {
  if (pObject == nullptr) return;
  for (CDC* dc : TrackedDCs()) {
    if (dc->m_pBitmap == pObject) dc->m_pBitmap = nullptr;
    if (dc->m_pFont == pObject) dc->m_pFont = nullptr;
  }
}

BOOL CDC::CreateCompatibleDC(CDC* /*pDC*/) {
  m_created = true;
  return TRUE;
}

BOOL CDC::DeleteDC() {
  const bool had = m_created || !m_attached.empty() || m_pBitmap != nullptr;
  if (m_tracked) {
    auto& dcs = TrackedDCs();
    dcs.erase(std::remove(dcs.begin(), dcs.end(), this), dcs.end());
    m_tracked = false;
  }
  m_created = false;
  m_pBitmap = nullptr;
  m_pFont = nullptr;
  m_attached = GdiSurface{};
  return had ? TRUE : FALSE;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  CBitmap* previous = m_pBitmap;
  m_pBitmap = pBitmap;
  if (pBitmap != nullptr) TrackSelections();
  return previous;
}

CFont* CDC::SelectObject(CFont* pFont) {
  CFont* previous = m_pFont;
  m_pFont = pFont;
  if (pFont != nullptr) TrackSelections();
  return previous;
}

GdiSurface CDC::Surface() const {
  if (m_pBitmap != nullptr) return m_pBitmap->Surface();
  return m_attached;
}

void CDC::AttachSurface(const GdiSurface& surface) { m_attached = surface; }

void CDC::FillSolidRect(const RECT* lpRect, COLORREF clr) {
  if (lpRect == nullptr) return;
  if (lpRect->right < lpRect->left || lpRect->bottom < lpRect->top) {
    GDI_UNSUPPORTED("FillSolidRect with an inverted rectangle");
    return;
  }
  FillClipped(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, clr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  if (cx < 0 || cy < 0) {
    GDI_UNSUPPORTED("FillSolidRect with a negative width or height");
    return;
  }
  FillClipped(x, y, static_cast<std::int64_t>(x) + cx, static_cast<std::int64_t>(y) + cy, clr);
}

void CDC::FillClipped(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                      COLORREF clr) {
  const GdiSurface s = Surface();
  if (s.empty()) return;
  const std::int64_t x0 = std::max<std::int64_t>(left, 0);
  const std::int64_t y0 = std::max<std::int64_t>(top, 0);
  const std::int64_t x1 = std::min<std::int64_t>(right, s.width);
  const std::int64_t y1 = std::min<std::int64_t>(bottom, s.height);
  if (x0 >= x1 || y0 >= y1) return;
  const COLORREF c = clr & 0x00FFFFFF;
  // Fill the first row, then copy it: the C library's memset and memcpy are
  // far faster than a plain loop over a frame-sized rectangle.
  COLORREF* first = PixelAt(s, x0, y0);
  const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(COLORREF);
  if (c == 0) {
    std::memset(first, 0, bytes);
  } else {
    std::fill(first, first + (x1 - x0), c);
  }
  for (std::int64_t row = y0 + 1; row < y1; ++row) std::memcpy(PixelAt(s, x0, row), first, bytes);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) {
  const GdiSurface s = Surface();
  if (s.empty() || x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
  const COLORREF c = crColor & 0x00FFFFFF;
  *PixelAt(s, x, y) = c;
  return c;
}

COLORREF CDC::GetPixel(int x, int y) const {
  const GdiSurface s = Surface();
  if (s.empty() || x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
  return *PixelAt(s, x, y);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
  if (dwRop != SRCCOPY) {
    GDI_UNSUPPORTED("BitBlt with a raster operation other than SRCCOPY");
    return FALSE;
  }
  if (nWidth < 0 || nHeight < 0) {
    GDI_UNSUPPORTED("BitBlt with a negative width or height");
    return FALSE;
  }
  GdiSurface d, s;
  BlitSpan c;
  const BlitStart start = StartBlit(Surface(), pSrcDC, x, y, nWidth, nHeight, xSrc, ySrc, d, s, c);
  if (start != BlitStart::kCopy) return start == BlitStart::kNothing;
  const auto [tx0, tx1, ty0, ty1] = c;
  const std::size_t rowBytes = static_cast<std::size_t>(tx1 - tx0) * sizeof(COLORREF);
  // Within one surface, copy rows in the order that never overwrites a
  // source row before it is read.
  const bool backwards = d.pixels == s.pixels && y > ySrc;
  for (std::int64_t i = 0; i < ty1 - ty0; ++i) {
    const std::int64_t t = backwards ? ty1 - 1 - i : ty0 + i;
    std::memmove(PixelAt(d, x + tx0, y + t), PixelAt(s, xSrc + tx0, ySrc + t), rowBytes);
  }
  return TRUE;
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC,
                         int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, UINT crTransparent) {
  if (nDestWidth < 0 || nDestHeight < 0 || nSrcWidth < 0 || nSrcHeight < 0) {
    GDI_UNSUPPORTED("TransparentBlt with a negative width or height");
    return FALSE;
  }
  if (nDestWidth != nSrcWidth || nDestHeight != nSrcHeight) {
    GDI_UNSUPPORTED("TransparentBlt with scaling");
    return FALSE;
  }
  GdiSurface d, s;
  BlitSpan c;
  const BlitStart start =
      StartBlit(Surface(), pSrcDC, xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, d, s, c);
  if (start != BlitStart::kCopy) return start == BlitStart::kNothing;
  const auto [tx0, tx1, ty0, ty1] = c;
  const COLORREF key = crTransparent & 0x00FFFFFF;
  const std::int64_t n = tx1 - tx0;
  for (std::int64_t t = ty0; t < ty1; ++t) {
    COLORREF* dst = PixelAt(d, xDest + tx0, yDest + t);
    const COLORREF* src = PixelAt(s, xSrc + tx0, ySrc + t);
    for (std::int64_t i = 0; i < n; ++i) {
      const COLORREF pixel = src[i];
      if (pixel != key) dst[i] = pixel;
    }
  }
  return TRUE;
}

UINT CDC::SetTextAlign(UINT nFlags) {
  const UINT previous = m_textAlign;
  if (nFlags != TA_LEFT && nFlags != TA_RIGHT && nFlags != TA_CENTER) {
    GDI_UNSUPPORTED("SetTextAlign other than TA_LEFT, TA_RIGHT or TA_CENTER with TA_TOP");
    return previous;
  }
  m_textAlign = nFlags;
  return previous;
}

int CDC::SetBkMode(int nBkMode) {
  const int previous = m_bkMode;
  if (nBkMode != TRANSPARENT && nBkMode != OPAQUE) {
    GDI_UNSUPPORTED("SetBkMode other than TRANSPARENT or OPAQUE");
    return 0;
  }
  m_bkMode = nBkMode;
  return previous;
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
  const COLORREF previous = m_textColor;
  m_textColor = crColor & 0x00FFFFFF;
  return previous;
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
  const COLORREF previous = m_bkColor;
  m_bkColor = crColor & 0x00FFFFFF;
  return previous;
}
