// An outside program built against the installed Lunvar only: it hands a
// 16-bit picture to an image stack, turns it, pushes a filtered copy and
// reads the display bitmap back. Exit status 0 when all holds.
#include <cstdio>
#include <cstdlib>
#include <cstdint>

#include "platform/normal/normal.h"
#include "widgets/draw_view_object.h"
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

    CWizDialog page;
    page.EnableOK(TRUE);

    std::printf("lunvar client: %d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
