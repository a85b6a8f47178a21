// Inside the drawing layer: the device-context record and the helpers the
// drawing files share. Nothing here reaches page or widget code.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/surface.h"

namespace platform::gdi::detail {

struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    POINT brushOrg{0, 0};
    POINT position{0, 0};
    bool clipped = false;
    std::vector<RECT> clip;  // device coordinates, when clipped
    HBITMAP bitmap = nullptr;  // memory contexts: the selected bitmap
};

enum class DcKind { Memory, Window };

// Takes and lets go of a selection of a handle (a deleted handle goes with its last selection).
void Retain(HGDIOBJ object);
void Release(HGDIOBJ object);

// One ternary raster operation (its truth-table byte) on pixel words.
std::uint32_t Rop3(std::uint8_t code, std::uint32_t pattern, std::uint32_t source, std::uint32_t dest);
// One binary raster operation (R2_...) of a pen or brush colour on a pixel word.
std::uint32_t Rop2(int mode, std::uint32_t pen, std::uint32_t dest);

// The pixels a context draws into; logical to device coordinates.
PixelView TargetOf(HDC dc);
POINT DeviceOf(HDC dc, int x, int y);
// Lays a colour over a device rectangle through a coverage map (0..255,
// row stride in bytes), clipped; solid: coverage of 128 and more is full,
// less is none.
void BlendCoverage(HDC dc, const RECT& box, const std::uint8_t* alpha, std::ptrdiff_t stride, COLORREF color,
                   bool solid);

}  // namespace platform::gdi::detail

struct HDC__ {
    platform::gdi::detail::DcKind kind = platform::gdi::detail::DcKind::Memory;
    HWND window = nullptr;
    bool printer = false;
    HBITMAP defaultBitmap = nullptr;  // the 1 x 1 monochrome bitmap of a memory context
    HBITMAP ownBitmap = nullptr;      // a bitmap the context made for itself (CreateBitmapDC)
    platform::gdi::detail::DcState st;
    std::vector<platform::gdi::detail::DcState> saved;
    CDC* owner = nullptr;    // the CDC that holds it (Attach)
    CDC* wrapper = nullptr;  // a borrowed CDC made by CDC::FromHandle (owned here)
};
