// Headless screenshots: RenderFrame into a back buffer of the Arena's size,
// written with libpng.
#include "render/screenshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/renderer.h"
#include "res/resource.h"

namespace {

// The drawing layer's largest bitmap side.
constexpr std::int64_t kMaxSide = 16384;

// Callers may pass no error string; the reason is then dropped and only the false result tells of
// the failure.
void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

// Takes 64-bit sides, so that a refused Arena's true size can be shown even where it would not fit
// an int.
std::string SizeText(std::int64_t w, std::int64_t h) {
  return std::to_string(w) + " x " + std::to_string(h);
}

// Where libpng's callbacks leave what went wrong.
struct PngSink {
  std::FILE* file;
  int writeErrno;     // errno of a failed write, 0 if none
  char message[256];  // libpng's own message otherwise
};

// libpng requires that an error handler not return. This one keeps the message, cut to fit the 256
// bytes, and jumps back to the setjmp in EncodeRows.
void OnPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

// Does nothing on purpose: libpng's default handler would print warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fwrite(data, 1, length, sink->file) != length) {
    // A short write can leave errno at 0; EIO then stands in, so that a nonzero writeErrno marks
    // every failed write. It is set before png_error, which does not come back.
    sink->writeErrno = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

void OnPngFlush(png_structp png) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fflush(sink->file) != 0) {
    sink->writeErrno = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

// The libpng part, kept free of objects with destructors, since an error
// leaves it by longjmp.  `row` holds 3 x width bytes.
bool EncodeRows(PngSink* sink, const GdiSurface& surface, png_byte* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(sink->message, sizeof sink->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(sink->message, sizeof sink->message, "out of memory");
    return false;
  }
  // Every libpng call from here on may land back here with a nonzero result. `png` and `info` got
  // their values before the setjmp and are not changed until they are destroyed, so they can still
  // be used to free both structures.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width),
               static_cast<png_uint_32>(surface.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < surface.height; ++y) {
    // The stride counts pixels, not bytes, and may differ from the width, so each row's start is
    // computed from it.
    const COLORREF* src =
        surface.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface.stride);
    for (int x = 0; x < surface.width; ++x) {
      // A COLORREF keeps red in its lowest byte, while PNG wants red first: 0x00112233 becomes the
      // bytes 33 22 11.
      row[3 * x] = static_cast<png_byte>(GetRValue(src[x]));
      row[3 * x + 1] = static_cast<png_byte>(GetGValue(src[x]));
      row[3 * x + 2] = static_cast<png_byte>(GetBValue(src[x]));
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool RenderScreenshot(const CGame& game, const RECT& arena, CBitmap& picture, std::string* error) {
  // Subtracted in 64 bits: edges at -2000000000 and 2000000000 are 4000000000 apart, too much for
  // a 32-bit LONG. The limits below are checked before the sides are narrowed to int.
  const std::int64_t width = static_cast<std::int64_t>(arena.right) - arena.left;
  const std::int64_t height = static_cast<std::int64_t>(arena.bottom) - arena.top;
  if (width <= 0 || height <= 0) {
    SetError(error, "the Arena is empty (" + SizeText(width, height) + ")");
    return false;
  }
  if (width > kMaxSide || height > kMaxSide) {
    SetError(error, "the Arena is too large (" + SizeText(width, height) + ")");
    return false;
  }

  CDC buffer;
  buffer.CreateCompatibleDC(nullptr);
  if (!picture.CreateCompatibleBitmap(&buffer, static_cast<int>(width), static_cast<int>(height))) {
    SetError(error, "cannot make a picture of " + SizeText(width, height));
    return false;
  }
  CBitmap sheet;
  // A failure here comes after `picture` was created, so the caller is left with a bitmap into
  // which no frame was drawn.
  if (!sheet.LoadBitmap(IDB_EXPLOSION)) {
    SetError(error, "the explosion sheet is missing from the resources");
    return false;
  }
  CDC explode;
  explode.CreateCompatibleDC(&buffer);
  CBitmap* previousSheet = explode.SelectObject(&sheet);
  CBitmap* previousPicture = buffer.SelectObject(&picture);

  RenderFrame(buffer, explode, game, arena);

  // Both bitmaps are taken out before the device contexts go out of scope; `picture` outlives this
  // function and must not stay selected into a context that is gone.
  buffer.SelectObject(previousPicture);
  explode.SelectObject(previousSheet);
  return true;
}

// Takes over `file`: it is closed on every path, failures included, so the caller must not close
// it again.
bool WritePng(CBitmap& picture, std::FILE* file, std::string* error) {
  const GdiSurface surface = picture.Surface();
  if (surface.empty()) {
    std::fclose(file);
    SetError(error, "the picture is empty");
    return false;
  }
  // The row buffer lives here rather than in EncodeRows, where a longjmp would skip its
  // destructor.
  std::vector<png_byte> row(static_cast<std::size_t>(surface.width) * 3);
  PngSink sink{file, 0, {}};
  bool ok = EncodeRows(&sink, surface, row.data());
  errno = 0;
  // fclose stands first so that it runs even after a failed encoding. It writes out what stdio
  // still buffers, so a full disk may show only here; an earlier failure keeps its own reason.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    sink.writeErrno = errno != 0 ? errno : EIO;
  }
  if (!ok) SetError(error, sink.writeErrno != 0 ? std::strerror(sink.writeErrno) : sink.message);
  return ok;
}
