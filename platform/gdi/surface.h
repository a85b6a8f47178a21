// What the drawing layer offers beyond the MFC-shaped classes: direct pixel
// access to bitmaps and window surfaces (for the window backend, image code
// and tests), window painting for the backend, bitmap and icon resources,
// and the mapping of font faces to installed ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gdi/dc.h"

namespace platform::gdi {

// 0x00RRGGBB words; pixels is row 0 (the top row), stride in words between
// rows (negative for a bottom-up bitmap).
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    std::uint32_t* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
    std::uint32_t& at(int x, int y) const { return row(y)[x]; }
    explicit operator bool() const { return pixels != nullptr; }
};

// Pixel words and colour references (0x00BBGGRR) into each other.
constexpr std::uint32_t PixelOf(COLORREF c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }
constexpr COLORREF ColorOf(std::uint32_t p) { return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu); }

PixelView Pixels(HBITMAP bitmap);
// The bitmap a context draws into (a memory context's selected bitmap, a
// window context's surface).
PixelView Pixels(HDC dc);

// ---- window surfaces ----
// Every window that is painted has a surface the size of its client area
// (made or resized on demand, white at first). CPaintDC, CClientDC and
// CWindowDC draw into it.
PixelView WindowSurface(HWND window);
// Sends WM_PAINT to the window's object (user-interface thread) so that it
// paints its surface; TRUE when a paint context was opened for it.
bool PaintWindow(HWND window);
// Called (user-interface thread) when a paint or client context of a window
// is released: the backend shows the surface again. One observer; null removes it.
void SetSurfaceObserver(std::function<void(HWND)> observer);
// Forgets a window's surface (the backend calls it when a window goes).
void DropWindowSurface(HWND window);

// A memory context that draws into a bitmap of its own (for tests and
// off-screen work): the same as CreateCompatibleDC plus a bitmap of that size.
HDC CreateBitmapDC(int width, int height, COLORREF fill = RGB(255, 255, 255));
// A context with the printer's technology (GetDeviceCaps(TECHNOLOGY) ==
// DT_RASPRINTER), drawing into a bitmap of its own.
HDC CreatePrinterDC(int width, int height);

// ---- control colours ----
// Asks the control's dialog for its colours (WM_CTLCOLOR with a context on
// no surface, so that a handler may set the text colour): the brush's
// colour (the face colour without one) and the text colour it chose.
struct ControlColors {
    COLORREF background = 0;
    COLORREF text = 0;
    bool textChosen = false;  // the handler set a text colour other than the default
};
ControlColors ColorsOf(HWND window);

// ---- resources ----
// Bitmaps (CBitmap::LoadBitmap, image code) and icons (LoadIcon gives the
// id as the handle; DrawIcon and the backend's window icon read it).
// Pixels are 0x00RRGGBB for bitmaps, 0xAARRGGBB (straight alpha) for icons.
void RegisterBitmapResource(UINT id, int width, int height, const std::uint32_t* pixels);
bool FindBitmapResource(UINT id, int* width, int* height, const std::uint32_t** pixels);
void RegisterIconResource(UINT id, int width, int height, const std::uint32_t* argb);
bool FindIconResource(UINT id, int* width, int* height, const std::uint32_t** argb);
inline UINT IconResourceId(HICON icon) { return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(icon)); }

// ---- fonts ----
// The installed family a font description draws with: the face itself when
// it is installed, else the mapped one ("MS Shell Dlg", "Arial" ... to a sans
// face, "Times New Roman" to a serif one, Chinese faces and GB2312 fonts to
// a CJK face).
std::string ResolvedFamily(const LOGFONTA& font);
// The pixel size a description draws with (the em height).
double ResolvedPixelSize(const LOGFONTA& font);

}  // namespace platform::gdi
