// Writes the native About box's client area, as the desktop's window half
// paints it, to a binary PPM file: what the page's About box must show.
//
//   about_pixels FILE     (on SDL's dummy video driver: no display needed)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/about_dlg.h"
#include "platform/win/app.h"
#include "res/dialogs.h"
#include "res/embedded.h"

namespace {

constexpr UINT kDumpTimer = 77;
const char* g_path = nullptr;
int g_result = 1;

// The About box, which writes its picture out once it has been painted
// (paints come before timers) and closes.
class CDumpAboutDlg : public CAboutDlg {
 protected:
  BOOL OnInitDialog() override {
    const BOOL result = CAboutDlg::OnInitDialog();
    SetTimer(kDumpTimer, 20);
    return result;
  }
  void OnTimer(UINT_PTR) {
    const GdiSurface s = ClientSurface();
    if (std::FILE* f = std::fopen(g_path, "wb")) {
      std::fprintf(f, "P6\n%d %d\n255\n", s.width, s.height);
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
          const COLORREF c = s.pixels[y * s.stride + x];
          const unsigned char rgb[3] = {static_cast<unsigned char>(GetRValue(c)),
                                        static_cast<unsigned char>(GetGValue(c)),
                                        static_cast<unsigned char>(GetBValue(c))};
          std::fwrite(rgb, 1, 3, f);
        }
      g_result = std::fclose(f) == 0 ? 0 : 1;
    }
    EndDialog(IDOK);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDumpAboutDlg, CAboutDlg)
  ON_WM_TIMER()
END_MESSAGE_MAP()

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: about_pixels FILE\n");
    return 2;
  }
  g_path = argv[1];
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  DrovaneInstallResources();
  DrovaneInstallDialogs();
  std::string error;
  if (!winlayer::StartVideo(error)) {
    std::fprintf(stderr, "about_pixels: %s\n", error.c_str());
    return 1;
  }
  CDumpAboutDlg dlg;
  dlg.DoModal();
  winlayer::StopVideo();
  if (g_result != 0) std::fprintf(stderr, "about_pixels: cannot write %s\n", g_path);
  return g_result;
}
