// Screenshots: the frame of a repaint, written as an 8-bit RGB PNG, and the
// reasons given when it cannot be.
#include "render/screenshot.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/render/render_fixture.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own directory under the system's temporary one, made before the test body
// and removed with its contents afterwards. The process id and test name in the path keep
// concurrent runs apart.
class ScreenshotTest : public RenderTest {
 protected:
  ScreenshotTest() {
    dir = fs::temp_directory_path() /
          ("drovane-shot-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  ~ScreenshotTest() override { fs::remove_all(dir); }
  fs::path dir;
};

// Reads an 8-bit RGB PNG back; false if the file is not one.
bool ReadRgbPng(const fs::path& path, Picture& out) {
  // libpng's simplified API needs a zeroed image with its version set before the header is read.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format is left as the header reported it, so the read converts nothing and a file with
  // alpha or 16-bit channels is refused.
  const bool rgb8 = image.format == PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  // The read comes before the rgb8 test because finishing it also releases what libpng holds for
  // the image.
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) || !rgb8) return false;
  out = Picture(static_cast<int>(image.width), static_cast<int>(image.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Rows are packed without padding, three bytes a pixel: at width 327, pixel (5, 240) starts
      // at byte (240 * 327 + 5) * 3 = 235455.
      const png_byte* p = &bytes[(static_cast<std::size_t>(y) * out.width + x) * 3];
      out.Set(x, y, RGB(p[0], p[1], p[2]));
    }
  return true;
}

// RenderScreenshot, then WritePng into a new file at `path`.
bool Shoot(const CGame& game, const RECT& arena, const fs::path& path, std::string* error) {
  CBitmap picture;
  // Drawing comes first, so an arena that is refused leaves no file behind.
  if (!RenderScreenshot(game, arena, picture, error)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot open " + path.string();
    return false;
  }
  return WritePng(picture, file, error);
}

TEST_F(ScreenshotTest, WritesTheFrameOfARepaintAsRgbPng) {
  struct Case {
    int state;
    RECT arena;
  };
  const Case cases[] = {{STATE_RUNNING, {0, 0, 327, 277}},
                        {STATE_TITLE, {0, 0, 301, 250}},
                        {STATE_RESULT, {0, 0, 327, 277}}};
  // Truncated to pixel (5, 240), which lies inside even the 250-row arena; three different channel
  // values make a swapped order show.
  game.m_stars[0].x = 5.5, game.m_stars[0].y = 240.5, game.m_stars[0].color = RGB(10, 20, 30);
  game.m_missiles[0].x = 40.0, game.m_missiles[0].y = 40.0, game.m_missiles[0].kind = 1;
  game.m_ship.x = 100.0, game.m_ship.y = 100.0;
  game.m_strRightMsg = "\xD6\xC6\xB5\xBC\xB5\xAF\xB7\xC5\xCF\xC2" /* 制导弹放下 */;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    game.m_nState = c.state;
    const fs::path file = dir / "shot.png";
    std::string error;
    ASSERT_TRUE(Shoot(game, c.arena, file, &error)) << error;
    Picture written(0, 0);
    ASSERT_TRUE(ReadRgbPng(file, written));
    EXPECT_TRUE(SamePicture(written, Render(c.arena.right, c.arena.bottom)));
    EXPECT_EQ(written.At(5, 240), RGB(10, 20, 30));  // channels in R, G, B order
  }
}

TEST_F(ScreenshotTest, AnArenaThatCannotBeDrawnGivesTheReason) {
  struct Case {
    RECT arena;
    std::string reason;
  };
  // A zero side, a negative side, and a size whose pixel count, 4294967294, does not fit an int.
  const Case cases[] = {
      {{0, 0, 0, 277}, "the Arena is empty (0 x 277)"},
      {{0, 0, 327, -5}, "the Arena is empty (327 x -5)"},
      {{0, 0, 2147483647, 2}, "the Arena is too large (2147483647 x 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    CBitmap picture;
    std::string error;
    EXPECT_FALSE(RenderScreenshot(game, c.arena, picture, &error));
    EXPECT_EQ(error, c.reason);
  }
}

TEST_F(ScreenshotTest, AFailedWriteGivesTheSystemsReason) {
  // On Linux this device opens normally but fails writes with ENOSPC, so the reason comes from
  // WritePng and not from Shoot's failed open.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::string error;
  EXPECT_FALSE(Shoot(game, RECT{0, 0, 327, 277}, "/dev/full", &error));
  EXPECT_EQ(error, "No space left on device");
}

}  // namespace
