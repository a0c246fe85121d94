// Prints every glyph a font renders for a set of characters as the text
// system renders them (FT_LOAD_NO_BITMAP, normal hinting, anti-aliased),
// at every pixel size from 1 to 80, plain and emboldened: one line each,
//   PPEM BOLD U+XXXX ADVANCE LEFT TOP WIDTH ROWS HASH
// the hash an FNV-1a of the coverage bytes.  Built natively and for
// WebAssembly, so that the two FreeTypes can be compared glyph by glyph.
//
//   glyph_dump FONT CHARACTERS_FILE     (the characters in UTF-8)
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/utf8.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: glyph_dump FONT CHARACTERS_FILE\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "glyph_dump: cannot read %s\n", argv[2]);
    return 2;
  }
  const std::u32string chars = testsupport::DecodeUtf8(
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
    std::fprintf(stderr, "glyph_dump: cannot open %s\n", argv[1]);
    return 2;
  }
  for (int ppem = 1; ppem <= 80; ++ppem) {
    FT_Set_Pixel_Sizes(face, 0, ppem);
    for (const int bold : {0, 1}) {
      for (const char32_t c : chars) {
        std::printf("%d %d U+%04X ", ppem, bold, static_cast<unsigned>(c));
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c),
                          FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) {
          std::printf("load-error\n");
          continue;
        }
        FT_GlyphSlot slot = face->glyph;
        if (bold) FT_GlyphSlot_Embolden(slot);
        const long advance = slot->advance.x;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
          std::printf("render-error\n");
          continue;
        }
        const FT_Bitmap& bm = slot->bitmap;
        std::uint64_t hash = 0xcbf29ce484222325u;
        for (unsigned row = 0; row < bm.rows; ++row) {
          for (unsigned x = 0; x < bm.width; ++x) {
            hash ^= bm.buffer[static_cast<long>(row) * bm.pitch + x];
            hash *= 0x100000001b3u;
          }
        }
        std::printf("%ld %d %d %u %u %016" PRIx64 "\n", advance, slot->bitmap_left,
                    slot->bitmap_top, bm.width, bm.rows, hash);
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
