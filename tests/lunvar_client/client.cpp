// An outside program built against the installed Lunvar only: it hands a
// 16-bit picture to an image stack, turns it, pushes a filtered copy and
// reads the display bitmap back; it keeps a font as one line of text and
// reads it again, and draws a gradient off screen. Exit status 0 when all
// holds.
#include <cstdio>
#include <cstdlib>
#include <cstdint>

#include <cstring>

#include "platform/gdi/surface.h"
#include "platform/normal/normal.h"
#include "widgets/auto_font.h"
#include "widgets/draw_functions.h"
#include "widgets/draw_view_object.h"
#include "widgets/ex_mem_dc.h"
#include "widgets/wiz_dialog.h"

namespace {
int failures = 0;
void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}
}  // namespace

int main() {
    MatrixHandle picture = MatrixAlloc(kMatrixTypeWord, 4, 2);
    check(picture != nullptr, "MatrixAlloc");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) static_cast<std::uint16_t*>(picture[y])[x] = static_cast<std::uint16_t>(1000 * (y * 4 + x));

    CDrawViewObject stack;
    check(stack.SetImageData(picture) != 0, "SetImageData");
    MatrixFree(picture);
    int low = -1, high = -1;
    check(stack.GetLutInfo(low, high) && low == 0 && high == 7000, "window is the value range 0..7000");
    check(stack.Rotate(90) == 1, "Rotate 90");
    CSize size;
    check(stack.GetImageSize(size) && size.cx == 2 && size.cy == 4, "turned to 2 x 4");
    check(stack.Push() == TRUE, "Push");
    check(stack.Filter(FILTER_BLUR_MEAN, 0, 0, 0.0) != 0, "Filter");
    check(stack.GetCount() == 3, "three images");
    unsigned char* bytes = nullptr;
    check(stack.DibCopy(bytes) == 8, "eight display bytes");
    std::free(bytes);
    check(stack.Pop() == TRUE, "Pop");

    CAutoFont font("Arial");
    font.SetHeight(-16);
    font.SetBold(1);
    CString text = font.ContractFont();
    CAutoFont again;
    again.ExtractFont(text);
    check(std::strcmp(again.GetFaceName(), "Arial") == 0 && again.GetHeight() == -16 && again.GetWeight() == 700,
          "font read back from its text");

    CDC canvas;
    canvas.Attach(platform::gdi::CreateBitmapDC(64, 8, RGB(255, 255, 255)));
    {
        CRect band(0, 0, 64, 8);
        CExMemDC offScreen(&canvas);
        offScreen.SetDrawRect(band);
        check(DrawGradient(&offScreen, band, RGB(0, 0, 0), RGB(0, 0, 255), RGB(0, 0, 0), 64, 0) == 1,
              "DrawGradient");
    }
    check(canvas.GetPixel(0, 4) == RGB(0, 0, 0) && GetBValue(canvas.GetPixel(63, 4)) > 200,
          "gradient copied from the off-screen context");

    CWizDialog page;
    page.EnableOK(TRUE);

    std::printf("lunvar client: %d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
