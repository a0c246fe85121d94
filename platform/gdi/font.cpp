// CFont and text output: faces found by the build's font source
// (font_source.h: fontconfig, or a face embedded in the program), rasterised
// with FreeType (anti-aliased), blended into the destination by coverage.
//
// Opening a face is slow, so everything is cached for the life of the
// process: the face name's match, the opened face file, each pixel size of
// it, and every rendered glyph.  CreateFont is then a hash lookup.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/gdi/font_source.h"
#include "platform/gdi/gdi.h"

struct SizedFace;

namespace {

// What AfxSetFontCheck set: the characters a face must have, and where a
// finding goes.
std::u32string g_checkedCharacters;
void (*g_report)(const FontFinding&) = nullptr;

void Report(const FontFinding& finding) {
  if (g_report != nullptr) {
    g_report(finding);
  } else if (finding.noFont) {
    std::fprintf(stderr, "gdi: no font found; text will not be drawn\n");
  } else {
    std::fprintf(stderr, "gdi: the font %s lacks %d of the characters checked (first U+%04X)\n",
                 finding.path, finding.missing, static_cast<unsigned>(finding.first));
  }
}

constexpr int kMaxFontHeight = 2048;
constexpr int kSemiBold = 600;

struct Glyph {
  int left = 0;  // from the pen position to the bitmap's left column
  int top = 0;   // from the baseline up to the bitmap's top row
  int width = 0;
  int rows = 0;
  int advance = 0;             // whole pixels
  std::vector<BYTE> coverage;  // width * rows, 0..255
};

// A font file that FreeType reads with pread as it needs, rather than mapped
// whole: every page of a mapped file that is touched, and the pages the
// kernel maps around each, count in the program's resident memory, which for
// a collection of many megabytes of which the program draws a few dozen
// glyphs was most of a megabyte and a half.  The stream closes the file and
// frees itself when FreeType is done with the face.
unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                           unsigned long count) {
  if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: 0 is success
  const int fd = static_cast<int>(stream->descriptor.value);
  unsigned long done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<unsigned long>(n);
  }
  return done;
}

void CloseFontFile(FT_Stream stream) {
  ::close(static_cast<int>(stream->descriptor.value));
  delete stream;
}

FT_Error OpenFontFile(FT_Library library, const std::string& path, int index, FT_Face* face) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FT_Err_Cannot_Open_Resource;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    ::close(fd);
    return FT_Err_Cannot_Open_Stream;
  }
  auto* stream = new FT_StreamRec{};
  stream->size = static_cast<unsigned long>(st.st_size);
  stream->descriptor.value = fd;
  stream->read = ReadFontFile;
  stream->close = CloseFontFile;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = stream;
  // FreeType closes the stream (CloseFontFile) whether or not the face opens.
  return FT_Open_Face(library, &args, index, face);
}

// One opened face of a font file.
struct FaceFile {
  FT_Face face = nullptr;
  int unitsPerEm = 0;
  int winAscent = 0;
  int winDescent = 0;
  bool ownBold = false;  // the face is itself bold: no emboldening
};

class FontSystem {
 public:
  static FontSystem& Get() {
    static auto* system = new FontSystem;  // lives until the process ends
    return *system;
  }

  // The face for a face name in code page 936, a cell height and a weight;
  // null when no font can be opened at all.
  GdiFace* Find(const char* faceName, int height, bool bold);

 private:
  FontSystem();
  FaceFile* OpenMatch(const std::string& faceNameGbk, bool bold);
  FaceFile* OpenFile(const FontSource& source);
  GdiFace* SizeOf(FaceFile* file, int height, bool embolden);
  SizedFace* PixelSizeOf(FaceFile* file, int ppem, bool embolden);
  void CheckCoverage(const FaceFile& file, const std::string& path);

  FT_Library m_library = nullptr;
  bool m_source = false;  // the font source is ready
  bool m_reportedNoFont = false;
  bool m_reportedCoverage = false;
  // (face name in code page 936, cell height, bold) -> face at that size.
  std::map<std::tuple<std::string, int, bool>, GdiFace*> m_fonts;
  // (face name, bold) -> opened face file (null: nothing found).
  std::map<std::pair<std::string, bool>, FaceFile*> m_matches;
  std::map<std::pair<std::string, int>, std::unique_ptr<FaceFile>> m_files;
  // (file, cell height, embolden) -> the cell; its metrics depend on the
  // height, not only on the pixel size it maps to.
  std::map<std::tuple<FaceFile*, int, bool>, std::unique_ptr<GdiFace>> m_cells;
  // (file, ppem, embolden) -> the face at that pixel size and its glyphs,
  // shared by every height that maps to it.
  std::map<std::tuple<FaceFile*, int, bool>, std::unique_ptr<SizedFace>> m_sizes;
};

}  // namespace

// A face at one pixel size and its rendered glyphs.
struct SizedFace {
  FaceFile* file = nullptr;
  FT_Size size = nullptr;
  int ppem = 0;
  bool embolden = false;
  std::unordered_map<char32_t, Glyph> glyphs;

  const Glyph& GlyphOf(char32_t c);
};

// A font of one cell height: the face at the pixel size that height maps to,
// and the cell's metrics.
struct GdiFace {
  SizedFace* sized = nullptr;
  int ascent = 0;      // cell top to baseline
  int cellHeight = 0;  // ascent + descent

  const Glyph& GlyphOf(char32_t c) { return sized->GlyphOf(c); }
};

namespace {

FontSystem::FontSystem() {
  if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
  m_source = FontSourceInit();
}

GdiFace* FontSystem::Find(const char* faceName, int height, bool bold) {
  const std::string name = faceName ? faceName : "";
  const auto key = std::make_tuple(name, height, bold);
  auto it = m_fonts.find(key);
  if (it != m_fonts.end()) return it->second;

  GdiFace* face = nullptr;
  if (FaceFile* file = OpenMatch(name, bold)) face = SizeOf(file, height, bold && !file->ownBold);
  m_fonts.emplace(key, face);
  return face;
}

FaceFile* FontSystem::OpenMatch(const std::string& faceNameGbk, bool bold) {
  const auto key = std::make_pair(faceNameGbk, bold);
  auto it = m_matches.find(key);
  if (it != m_matches.end()) return it->second;

  FaceFile* found = nullptr;
  FontSource source;
  if (m_library != nullptr && m_source && FontSourceMatch(GbkToUtf8(faceNameGbk), bold, &source))
    found = OpenFile(source);
  if (found == nullptr && !m_reportedNoFont) {
    m_reportedNoFont = true;
    Report(FontFinding{true, nullptr, 0, 0});
  }
  m_matches.emplace(key, found);
  return found;
}

FaceFile* FontSystem::OpenFile(const FontSource& source) {
  const auto key = std::make_pair(source.path, source.index);
  auto it = m_files.find(key);
  if (it != m_files.end()) return it->second.get();

  FT_Face face = nullptr;
  const FT_Error opened =
      source.data != nullptr
          ? FT_New_Memory_Face(m_library, source.data, static_cast<FT_Long>(source.size),
                               source.index, &face)
          : OpenFontFile(m_library, source.path, source.index, &face);
  if (opened != 0) return nullptr;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 ||
      FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  auto file = std::make_unique<FaceFile>();
  file->face = face;
  file->unitsPerEm = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    file->winAscent = os2->usWinAscent;
    file->winDescent = os2->usWinDescent;
  } else {  // no OS/2 table: the horizontal header's ascender and descender
    file->winAscent = std::max<int>(face->ascender, 1);
    file->winDescent = std::max<int>(-face->descender, 0);
  }
  file->ownBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ||
                  (os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass >= kSemiBold);
  CheckCoverage(*file, source.path);
  FaceFile* raw = file.get();
  m_files.emplace(key, std::move(file));
  return raw;
}

void FontSystem::CheckCoverage(const FaceFile& file, const std::string& path) {
  if (m_reportedCoverage) return;
  int missing = 0;
  char32_t first = 0;
  for (const char32_t c : g_checkedCharacters) {
    if (FT_Get_Char_Index(file.face, c) == 0) {
      if (missing++ == 0) first = c;
    }
  }
  if (missing > 0) {
    m_reportedCoverage = true;
    Report(FontFinding{false, path.c_str(), missing, first});
  }
}

// A positive height is the character cell height, internal leading included:
//   ppem = floor(height * unitsPerEm / (winAscent + winDescent)),
// so the cell never exceeds the request.  The cell's ascent and descent are
// winAscent and winDescent scaled to ppem, each rounded to the nearest pixel
// (halves up); the descent is cut back if the two roundings together would
// exceed the requested height.
GdiFace* FontSystem::SizeOf(FaceFile* file, int height, bool embolden) {
  const auto key = std::make_tuple(file, height, embolden);
  auto it = m_cells.find(key);
  if (it != m_cells.end()) return it->second.get();

  const std::int64_t units = static_cast<std::int64_t>(file->winAscent) + file->winDescent;
  int ppem = static_cast<int>(static_cast<std::int64_t>(height) * file->unitsPerEm / units);
  ppem = std::max(ppem, 1);
  SizedFace* sized = PixelSizeOf(file, ppem, embolden);
  if (sized == nullptr) return nullptr;
  auto face = std::make_unique<GdiFace>();
  face->sized = sized;
  const std::int64_t upem = file->unitsPerEm;
  face->ascent =
      static_cast<int>((file->winAscent * static_cast<std::int64_t>(ppem) + upem / 2) / upem);
  int descent =
      static_cast<int>((file->winDescent * static_cast<std::int64_t>(ppem) + upem / 2) / upem);
  descent = std::min(descent, std::max(height - face->ascent, 0));
  face->cellHeight = face->ascent + descent;
  GdiFace* raw = face.get();
  m_cells.emplace(key, std::move(face));
  return raw;
}

SizedFace* FontSystem::PixelSizeOf(FaceFile* file, int ppem, bool embolden) {
  const auto key = std::make_tuple(file, ppem, embolden);
  auto it = m_sizes.find(key);
  if (it != m_sizes.end()) return it->second.get();

  FT_Size size = nullptr;
  if (FT_New_Size(file->face, &size) != 0) return nullptr;
  if (FT_Activate_Size(size) != 0 || FT_Set_Pixel_Sizes(file->face, 0, ppem) != 0) {
    FT_Done_Size(size);
    return nullptr;
  }
  auto sized = std::make_unique<SizedFace>();
  sized->file = file;
  sized->size = size;
  sized->ppem = ppem;
  sized->embolden = embolden;
  SizedFace* raw = sized.get();
  m_sizes.emplace(key, std::move(sized));
  return raw;
}

}  // namespace

void AfxSetFontCheck(const char32_t* characters, void (*report)(const FontFinding& finding)) {
  g_checkedCharacters = characters != nullptr ? characters : U"";
  g_report = report;
}

const Glyph& SizedFace::GlyphOf(char32_t c) {
  auto it = glyphs.find(c);
  if (it != glyphs.end()) return it->second;

  Glyph g;
  FT_Face face = file->face;
  FT_Activate_Size(size);
  const FT_UInt index = FT_Get_Char_Index(face, c);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) == 0) {
    FT_GlyphSlot slot = face->glyph;
    // Bold wanted of a face with no bold of its own: thicken the outline,
    // which also widens the advance.
    if (embolden) FT_GlyphSlot_Embolden(slot);
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(bm.width);
      g.rows = static_cast<int>(bm.rows);
      g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows));
      for (int row = 0; row < g.rows; ++row) {
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
        BYTE* dst = g.coverage.data() + static_cast<std::size_t>(row) * g.width;
        for (int x = 0; x < g.width; ++x) {
          if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          } else {
            dst[x] = src[x];
          }
        }
      }
      if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) {
        g.width = g.rows = 0;  // any other format: advance only
        g.coverage.clear();
      }
    }
  }
  return glyphs.emplace(c, std::move(g)).first->second;
}

CFont::~CFont() { CDC::ForgetObject(this); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE /*nCharSet*/,
                       BYTE /*nOutPrecision*/, BYTE /*nClipPrecision*/, BYTE /*nQuality*/,
                       BYTE /*nPitchAndFamily*/, LPCTSTR lpszFacename) {
  m_face = nullptr;
  if (nHeight <= 0 || nHeight > kMaxFontHeight) {
    GDI_UNSUPPORTED("CreateFont with a height that is not a positive cell height");
    return FALSE;
  }
  if (nWidth != 0 || nEscapement != 0 || nOrientation != 0) {
    GDI_UNSUPPORTED("CreateFont with a width, escapement or orientation");
    return FALSE;
  }
  if (bItalic || bUnderline || cStrikeOut) {
    GDI_UNSUPPORTED("CreateFont italic, underlined or struck out");
    return FALSE;
  }
  if (nWeight < 0 || nWeight > 1000) {
    GDI_UNSUPPORTED("CreateFont with a weight outside 0..1000");
    return FALSE;
  }
  m_face = FontSystem::Get().Find(lpszFacename, nHeight, nWeight >= kSemiBold);
  return m_face != nullptr ? TRUE : FALSE;
}

BOOL CFont::DeleteObject() {
  const bool had = m_face != nullptr;
  m_face = nullptr;
  return had ? TRUE : FALSE;
}

namespace {

struct Layout {
  std::vector<const Glyph*> glyphs;
  int advance = 0;
};

// The glyphs of a code page 936 text and its advance width.  The buffers are
// reused from call to call (single-threaded layer).
const Layout& LayOut(GdiFace* face, const char* text, int count) {
  static Layout layout;
  layout.glyphs.clear();
  layout.advance = 0;
  for (char32_t c : GbkToUtf32(std::string(text, static_cast<std::size_t>(count)))) {
    const Glyph& g = face->GlyphOf(c);
    layout.glyphs.push_back(&g);
    layout.advance += g.advance;
  }
  return layout;
}

// Blends `color` over the surface with the glyph's coverage, its bitmap's
// top-left corner at (left, top); clipped to the surface.
void BlendGlyph(const GdiSurface& s, const Glyph& g, std::int64_t left, std::int64_t top,
                COLORREF color) {
  const std::int64_t x0 = std::max<std::int64_t>(0, -left);
  const std::int64_t x1 = std::min<std::int64_t>(g.width, s.width - left);
  const std::int64_t y0 = std::max<std::int64_t>(0, -top);
  const std::int64_t y1 = std::min<std::int64_t>(g.rows, s.height - top);
  if (x0 >= x1 || y0 >= y1) return;
  const unsigned r = GetRValue(color), gr = GetGValue(color), b = GetBValue(color);
  // Only pointers into the buffers are formed: each row starts at its first
  // column inside the surface.
  const std::int64_t n = x1 - x0;
  for (std::int64_t row = y0; row < y1; ++row) {
    const BYTE* cov = g.coverage.data() + row * g.width + x0;
    COLORREF* dst = s.pixels + (top + row) * s.stride + (left + x0);
    for (std::int64_t x = 0; x < n; ++x) {
      const unsigned a = cov[x];
      if (a == 0) continue;
      if (a == 255) {
        dst[x] = color;
        continue;
      }
      const COLORREF d = dst[x];
      const unsigned na = 255 - a;
      const unsigned nr = (r * a + (d & 0xFF) * na + 127) / 255;
      const unsigned ng = (gr * a + ((d >> 8) & 0xFF) * na + 127) / 255;
      const unsigned nb = (b * a + ((d >> 16) & 0xFF) * na + 127) / 255;
      dst[x] = nr | (ng << 8) | (nb << 16);
    }
  }
}

}  // namespace

BOOL CDC::TextOut(int x, int y, const CString& str) {
  return TextOut(x, y, str.str().data(), str.GetLength());
}

// The anchor (x, y) is the top of the character cell and, by the alignment,
// its left edge, the end of its advance (TA_RIGHT) or the centre of the
// advance (TA_CENTER, half the advance truncated).  Without a usable font
// nothing is drawn and the result is FALSE.
BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
  if (nCount < 0) {
    GDI_UNSUPPORTED("TextOut with a negative count");
    return FALSE;
  }
  if (nCount > 0 && lpszString == nullptr) return FALSE;
  GdiFace* face = m_pFont != nullptr ? m_pFont->Face() : nullptr;
  if (face == nullptr) return FALSE;
  if (nCount == 0) return TRUE;

  const Layout& layout = LayOut(face, lpszString, nCount);
  std::int64_t pen = x;
  if (m_textAlign == TA_RIGHT)
    pen -= layout.advance;
  else if (m_textAlign == TA_CENTER)
    pen -= layout.advance / 2;

  if (m_bkMode == OPAQUE)
    FillClipped(pen, y, pen + layout.advance, static_cast<std::int64_t>(y) + face->cellHeight,
                m_bkColor);
  const GdiSurface s = Surface();
  if (s.empty()) return TRUE;
  const std::int64_t baseline = static_cast<std::int64_t>(y) + face->ascent;
  for (const Glyph* g : layout.glyphs) {
    if (g->width > 0 && g->rows > 0)
      BlendGlyph(s, *g, pen + g->left, baseline - g->top, m_textColor);
    pen += g->advance;
  }
  return TRUE;
}

SIZE CDC::GetTextExtent(const CString& str) const {
  GdiFace* face = m_pFont != nullptr ? m_pFont->Face() : nullptr;
  if (face == nullptr) return SIZE{};
  const Layout& layout = LayOut(face, str.str().data(), str.GetLength());
  return SIZE{layout.advance, face->cellHeight};
}
