// Device contexts: their state, coordinates and clipping, fills, lines,
// shapes and blits on pixels, window surfaces and the MFC-shaped classes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/dc_internal.h"
#include "platform/ui/cwnd.h"
#include "platform/ui/window_model.h"

using namespace platform::gdi;
using namespace platform::gdi::detail;

namespace {

// ---- stock objects ----
struct Stock {
    // The array is indexed by the stock constants themselves, so it needs one slot more than the
    // highest of them. A slot the constructor does not fill stays null, and GetStockObject then
    // returns null for that index.
    HGDIOBJ objects[DEFAULT_GUI_FONT + 1] = {};
    Stock() {
        // The helpers mark what they make as stock. SelectObject looks at that flag before it
        // frees a deselected object that was waiting for deletion, so these shared objects outlive
        // the contexts that select them.
        auto brush = [](COLORREF c, UINT style = BS_SOLID) {
            auto* b = new HBRUSH__;
            b->style = style;
            b->color = c;
            b->stock = true;
            return b;
        };
        auto pen = [](COLORREF c, int style = PS_SOLID) {
            auto* p = new HPEN__;
            p->style = style;
            p->color = c;
            p->stock = true;
            return p;
        };
        auto font = [](const char* face, LONG height, LONG weight, BYTE pitch) {
            auto* f = new HFONT__;
            std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
            f->lf.lfHeight = height;
            f->lf.lfWeight = weight;
            f->lf.lfCharSet = DEFAULT_CHARSET;
            f->lf.lfPitchAndFamily = pitch;
            f->stock = true;
            return f;
        };
        objects[WHITE_BRUSH] = brush(RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
        objects[GRAY_BRUSH] = brush(RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
        objects[BLACK_BRUSH] = brush(RGB(0, 0, 0));
        // The null brush and the null pen are real objects with a style of their own, not null
        // handles. A context can hold one like any other, and the drawing code tests the style to
        // leave out the fill or the outline.
        objects[NULL_BRUSH] = brush(0, BS_NULL);
        objects[WHITE_PEN] = pen(RGB(255, 255, 255));
        objects[BLACK_PEN] = pen(RGB(0, 0, 0));
        objects[NULL_PEN] = pen(0, PS_NULL);
        objects[OEM_FIXED_FONT] = font("Courier New", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        objects[ANSI_FIXED_FONT] = font("Courier New", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        objects[ANSI_VAR_FONT] = font("MS Sans Serif", 12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        objects[SYSTEM_FONT] = font("MS Shell Dlg", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
        objects[DEVICE_DEFAULT_FONT] = font("MS Shell Dlg", 16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        objects[SYSTEM_FIXED_FONT] = font("Courier New", 16, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        objects[DEFAULT_GUI_FONT] = font("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    }
};

// Built on first use and not freed, so stock objects can be had during static initialisation and
// still exist for contexts deleted while the process exits.
Stock& Stocks() {
    static Stock* s = new Stock;  // lives for the whole process
    return *s;
}

// A pixel takes one 32-bit word whatever bitsPixel says; a depth of 1 only changes how drawing
// converts colours. Negative sizes become 0, which gives a bitmap without pixels, and Pixels()
// returns an empty view for it. The caller owns the result.
HBITMAP NewBitmap(int width, int height, int bitsPixel, std::uint32_t fill) {
    auto* b = new HBITMAP__;
    b->width = std::max(width, 0);
    b->height = std::max(height, 0);
    b->bitsPixel = bitsPixel;
    b->pixels.assign(static_cast<std::size_t>(b->width) * static_cast<std::size_t>(b->height), fill);
    return b;
}

// ---- window surfaces ----
struct Surfaces {
    std::mutex mutex;
    std::map<HWND, HBITMAP> byWindow;
    std::function<void(HWND)> observer;
    // PaintWindow sets this around WM_PAINT; BeginPaint compares its window with it and sets
    // painted when they are the same.
    HWND painting = nullptr;
    bool painted = false;
};

Surfaces& TheSurfaces() {
    static Surfaces* s = new Surfaces;
    return *s;
}

// A null or dead window gives an empty rectangle. The model mutex is held just for this copy and
// let go on return, so SurfaceFor does not hold it while it takes the surface mutex.
CRect ClientRectOf(HWND window) {
    platform::ModelLock lock(platform::ModelMutex());
    if (!window || !platform::IsLiveWindow(window)) return CRect();
    return CRect(0, 0, window->rect.Width(), window->rect.Height());
}

// Gives the window's 32-bit surface, made white on first use and refitted to the client size on
// each call. Refitting replaces the pixel storage, so a PixelView taken before a resize must not
// be used after it: take a new view for each drawing operation.
HBITMAP SurfaceFor(HWND window) {
    if (!window) return nullptr;
    CRect client = ClientRectOf(window);
    Surfaces& s = TheSurfaces();
    std::lock_guard<std::mutex> lock(s.mutex);
    // For a window seen for the first time, operator[] inserts a null entry, and the reference
    // lets the code below fill it in place.
    HBITMAP& b = s.byWindow[window];
    const int w = std::max(client.Width(), 0);
    const int h = std::max(client.Height(), 0);
    if (!b) {
        b = NewBitmap(w, h, 32, 0xFFFFFFu);
        b->stock = true;  // no DeleteObject frees it
    } else if (b->width != w || b->height != h) {
        // Keep what was drawn where it still fits.
        std::vector<std::uint32_t> next(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0xFFFFFFu);
        // Rows are copied one at a time because the old and new widths differ. Going from 100 x 50
        // to 80 x 60 copies 50 rows of 80 pixels and leaves the last 10 rows white.
        for (int y = 0; y < std::min(h, b->height); ++y)
            std::copy_n(b->row(y), std::min(w, b->width), next.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
        b->pixels.swap(next);
        b->width = w;
        b->height = h;
    }
    return b;
}

// Declared ahead of its definition because ColorsOf, further up, needs a context too.
HDC NewWindowDC(HWND window);

class SurfaceJanitor : public platform::ModelObserver {
public:
    // The map is keyed by the window's address. Without this the pixels would stay behind, and a
    // later window at the same address would start with the old window's picture.
    void windowChanged(platform::WindowState& window, platform::Change change) override {
        if (change == platform::Change::Destroyed) DropWindowSurface(&window);
    }
};

// ---- the context's target and clipping ----
PixelView Target(HDC dc) {
    // Finds the pixels a context draws on. A null context, a window context without a window and a
    // bitmap of no size all end in an empty view, which callers test before drawing. A window's
    // surface is looked up anew each time, so a resize between two calls is picked up.
    if (!dc) return {};
    HBITMAP b = dc->kind == DcKind::Window ? SurfaceFor(dc->window) : dc->st.bitmap;
    return Pixels(b);
}

// Window surfaces have 32 bits, so only memory contexts can be monochrome. A null context counts
// as colour, which is why CreateCompatibleBitmap gives a 32-bit bitmap for it.
bool IsMonochrome(HDC dc) {
    return dc && dc->kind == DcKind::Memory && dc->st.bitmap && dc->st.bitmap->bitsPixel == 1;
}

// Logical to device.
inline POINT ToDevice(const DcState& st, int x, int y) {
    // With window origin 10 and viewport origin -50, logical x 100 becomes 100 - 10 - 50 = 40. The
    // mapping only shifts and does not scale, so callers may convert one corner and add widths and
    // heights unchanged.
    return POINT{x - st.windowOrg.x + st.viewportOrg.x, y - st.windowOrg.y + st.viewportOrg.y};
}
inline RECT ToDevice(const DcState& st, const RECT& r) {
    POINT a = ToDevice(st, r.left, r.top);
    POINT b = ToDevice(st, r.right, r.bottom);
    return RECT{a.x, a.y, b.x, b.y};
}

// Rectangles that do not overlap give an inverted result, right less than left. Test it with Empty
// and do not pass it to Normalized, which would turn it into a real area.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
// Rectangles here are half-open: right and bottom name the first column and row outside, so equal
// edges hold no pixel.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
RECT Normalized(RECT r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// Runs fn(row pointer, y, x0, x1) for the visible spans of a device rectangle.
template <class Fn>
void ForSpans(HDC dc, const PixelView& v, RECT r, Fn fn) {
    // Cutting to the bitmap first means that each span handed to fn lies inside its row, so the
    // callbacks index the row without checks of their own.
    r = Intersect(r, RECT{0, 0, v.width, v.height});
    if (Empty(r)) return;
    const DcState& st = dc->st;
    if (!st.clipped) {
        for (int y = r.top; y < r.bottom; ++y) fn(v.row(y), y, r.left, r.right);
        return;
    }
    // One clip rectangle is handled apart from the union below, since its spans come straight from
    // one intersection.
    if (st.clip.size() == 1) {
        RECT c = Intersect(r, st.clip.front());
        for (int y = c.top; y < c.bottom; ++y) fn(v.row(y), y, c.left, c.right);
        return;
    }
    // A union of rectangles: each pixel once.
    for (int y = r.top; y < r.bottom; ++y) {
        // Takes the longest run from x that a clip rectangle covers, then goes on from its end.
        // With columns 0 to 3 and 2 to 5 clipped in, the spans are 0 to 3 and then 4 to 5.
        // Visiting the overlap twice would undo an XOR operation there.
        int x = r.left;
        while (x < r.right) {
            int runEnd = x;
            for (const RECT& c : st.clip)
                if (y >= c.top && y < c.bottom && x >= c.left && x < c.right) runEnd = std::max(runEnd, static_cast<int>(std::min(c.right, r.right)));
            if (runEnd > x) {
                fn(v.row(y), y, x, runEnd);
                x = runEnd;
            } else {
                // No clip rectangle holds this pixel. A clipped context with an empty list comes
                // here for each pixel and so draws nothing.
                ++x;
            }
        }
    }
}

// The test of ForSpans for a single device point. The bounds come first, so an empty view answers
// false before the clip is looked at.
bool Visible(HDC dc, const PixelView& v, int x, int y) {
    if (x < 0 || y < 0 || x >= v.width || y >= v.height) return false;
    if (!dc->st.clipped) return true;
    for (const RECT& c : dc->st.clip)
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
    return false;
}

std::uint32_t ToMonochrome(std::uint32_t p) {
    // The weights add up to 100, so comparing with 128 * 100 tests for a brightness of 128 without
    // dividing. Grey 128 gives 12800 and turns white; grey 127 gives 12700 and turns black.
    const unsigned lum = ((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11;
    return lum >= 128 * 100 ? 0xFFFFFFu : 0u;
}

// ---- brushes ----
std::uint32_t HatchBit(int hatch, int x, int y) {
    // Masking also folds negative coordinates into 0 to 7 (-1 & 7 is 7), so the hatch runs on
    // unbroken to the left of and above the brush origin.
    x &= 7;
    y &= 7;
    switch (hatch) {
        case HS_HORIZONTAL: return y == 7;
        case HS_VERTICAL: return x == 7;
        case HS_FDIAGONAL: return x == y;
        case HS_BDIAGONAL: return x + y == 7;
        case HS_CROSS: return x == 7 || y == 7;
        case HS_DIAGCROSS: return x == y || x + y == 7;
        default: return 0;
    }
}

// The brush's pixel at a device point; false where the brush leaves the
// pixel alone (null brush, gaps of a hatch on a transparent background).
bool BrushPixel(HDC dc, HBRUSH brush, int x, int y, std::uint32_t* out) {
    if (!brush || brush->style == BS_NULL) return false;
    const DcState& st = dc->st;
    switch (brush->style) {
        case BS_SOLID: *out = PixelOf(brush->color); return true;
        case BS_HATCHED: {
            if (HatchBit(brush->hatch, x - st.brushOrg.x, y - st.brushOrg.y)) {
                *out = PixelOf(brush->color);
                return true;
            }
            if (st.bkMode == TRANSPARENT) return false;
            *out = PixelOf(st.bkColor);
            return true;
        }
        case BS_PATTERN: {
            const int w = brush->patternWidth;
            const int h = brush->patternHeight;
            if (w <= 0 || h <= 0) return false;
            // In C++ the remainder keeps the sign of the dividend: -1 % 8 is -1. Adding the width
            // or height brings it back into the tile, here to 7, before it is used as an index.
            int px = (x - st.brushOrg.x) % w;
            int py = (y - st.brushOrg.y) % h;
            if (px < 0) px += w;
            if (py < 0) py += h;
            std::uint32_t p = brush->pattern[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px)];
            // A monochrome pattern holds no colours of its own: set pixels take the background
            // colour and clear ones the text colour. Both are read while drawing, so changing them
            // changes what an already selected brush paints.
            if (brush->patternMonochrome) p = p ? PixelOf(st.bkColor) : PixelOf(st.textColor);
            *out = p;
            return true;
        }
        default: return false;
    }
}

// Fills a device rectangle with the brush through a binary raster operation.
void FillDevice(HDC dc, const PixelView& v, const RECT& r, HBRUSH brush, int rop2) {
    if (!brush || brush->style == BS_NULL) return;
    const bool mono = IsMonochrome(dc);
    // A solid brush has the same pixel everywhere, so its colour is worked out once. Hatched and
    // patterned brushes depend on the position and are asked pixel by pixel below.
    if (brush->style == BS_SOLID) {
        std::uint32_t p = PixelOf(brush->color);
        if (mono) p = ToMonochrome(p);
        ForSpans(dc, v, r, [&](std::uint32_t* row, int, int x0, int x1) {
            if (rop2 == R2_COPYPEN) std::fill(row + x0, row + x1, p);
            else
                for (int x = x0; x < x1; ++x) row[x] = Rop2(rop2, p, row[x]);
        });
        return;
    }
    ForSpans(dc, v, r, [&](std::uint32_t* row, int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            std::uint32_t p;
            if (!BrushPixel(dc, brush, x, y, &p)) continue;
            if (mono) p = ToMonochrome(p);
            row[x] = Rop2(rop2, p, row[x]);
        }
    });
}

// Applies a ternary raster operation over a device rectangle; source(x, y)
// gives the source pixel (or false: the pixel is left alone).
template <class Source>
void BlitDevice(HDC dc, const PixelView& v, const RECT& r, DWORD rop, Source source) {
    // Bits 16 to 23 of the operation code are a truth table: the result for each combination of a
    // pattern bit (worth 4), a source bit (2) and a destination bit (1).
    const std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    // The upper four bits of the table are the results for a set pattern bit, the lower four for a
    // clear one. If the halves are equal the brush has no influence and is not read. SRCCOPY has
    // 0xCC, equal halves; PATCOPY has 0xF0.
    const bool usesPattern = ((code >> 4) & 0x0F) != (code & 0x0F);
    const bool mono = IsMonochrome(dc);
    HBRUSH brush = dc->st.brush;
    ForSpans(dc, v, r, [&](std::uint32_t* row, int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            std::uint32_t s = 0;
            // A source that answers false, for instance outside its bitmap, leaves the destination
            // pixel as it was.
            if (!source(x, y, &s)) continue;
            std::uint32_t p = 0;
            if (usesPattern) {
                // Where the brush gives no pixel the pattern counts as 0 and the operation still
                // runs, because the source or the destination may matter to the result.
                if (!BrushPixel(dc, brush, x, y, &p)) p = 0;
                if (mono) p = ToMonochrome(p);
            }
            row[x] = Rop3(code, p, s, row[x]);
        }
    });
}

// ---- pens and lines ----
struct Mask {
    RECT box{};  // device rectangle the mask covers
    // One byte for each pixel of the box, row by row. Shapes are marked here first and applied to
    // the target once, so a pixel covered by two segments goes through the raster operation a
    // single time. Drawn directly, an XOR pen would cancel itself where segments meet.
    std::vector<std::uint8_t> bits;
    explicit Mask(RECT b) : box(b) {
        // An inverted box would give negative sizes, which become huge when cast to size_t. It is
        // reduced to a box without pixels instead.
        if (Empty(box)) box = RECT{0, 0, 0, 0};
        bits.assign(static_cast<std::size_t>(box.right - box.left) * static_cast<std::size_t>(box.bottom - box.top), 0);
    }
    void set(int x, int y, std::uint8_t value = 1) {
        // Marks outside the box are ignored, and get() reads 0 there. Wide pens may therefore
        // stamp past the edge of the box without a check in the drawing loops.
        if (x < box.left || y < box.top || x >= box.right || y >= box.bottom) return;
        bits[static_cast<std::size_t>(y - box.top) * static_cast<std::size_t>(box.right - box.left) + static_cast<std::size_t>(x - box.left)] = value;
    }
    std::uint8_t get(int x, int y) const {
        if (x < box.left || y < box.top || x >= box.right || y >= box.bottom) return 0;
        return bits[static_cast<std::size_t>(y - box.top) * static_cast<std::size_t>(box.right - box.left) + static_cast<std::size_t>(x - box.left)];
    }
};

// Dash patterns of the one-pixel styled pens (on, off, on, off ...).
const std::vector<int>& DashPattern(int style) {
    // An empty list means a solid line: its period is 0 and MarkLine then inks each step. In the
    // other lists the runs alternate and begin with ink, and MarkLine relies on that when it takes
    // an even index for ink.
    static const std::vector<int> solid;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DASH: return dash;
        case PS_DOT: return dot;
        case PS_DASHDOT: return dashDot;
        case PS_DASHDOTDOT: return dashDotDot;
        default: return solid;
    }
}

// Marks the pixels of a line from a to b (b itself left out) in the mask:
// 1 for the pen, 2 for the gaps of a styled pen.
void MarkLine(Mask& m, POINT a, POINT b, int width, int style) {
    const std::vector<int>& dashes = DashPattern(style);
    int period = 0;
    for (int d : dashes) period += d;
    // Bresenham's line for all directions in one loop: dy is kept negative, and sx and sy carry
    // the direction. From (0,0) to (4,2), dx is 4, dy is -2 and err starts at 2; the pixels marked
    // are (0,0), (1,1), (2,1) and (3,2).
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    // Counts the pixels of this segment, so a dash pattern starts afresh at each corner of a
    // polyline.
    int step = 0;
    const int half = width > 1 ? width / 2 : 0;
    while (!(x == b.x && y == b.y)) {
        std::uint8_t value = 1;
        if (period > 0) {
            // Finds the run this step falls in. For PS_DASH, with runs of 18 and 6, step 20 is
            // past the first run and 2 pixels into the second, which is a gap.
            int pos = step % period;
            for (std::size_t i = 0; i < dashes.size(); ++i) {
                if (pos < dashes[i]) {
                    value = (i % 2 == 0) ? 1 : 2;
                    break;
                }
                pos -= dashes[i];
            }
        }
        if (half == 0) {
            // Ink may overwrite a gap but a gap does not overwrite ink, so a dashed segment cannot
            // break one already marked where they cross.
            if (value == 1 || m.get(x, y) == 0) m.set(x, y, value);
        } else {
            // A wide pen stamps a disc at each step and marks it as ink throughout, so styles have
            // no effect above a width of 1. The offsets run over as many pixels as the pen is
            // wide: -1 to 1 for width 3, -1 to 0 for width 2.
            for (int oy = -half; oy < width - half; ++oy)
                for (int ox = -half; ox < width - half; ++ox)
                    if ((ox + 0.5) * (ox + 0.5) + (oy + 0.5) * (oy + 0.5) <= (width / 2.0) * (width / 2.0) + 0.5) m.set(x + ox, y + oy, 1);
        }
        ++step;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    // The loop above stops before b, so the disc at the end point has to be stamped separately.
    if (half > 0) {  // round end of a wide pen
        for (int oy = -half; oy < width - half; ++oy)
            for (int ox = -half; ox < width - half; ++ox)
                if ((ox + 0.5) * (ox + 0.5) + (oy + 0.5) * (oy + 0.5) <= (width / 2.0) * (width / 2.0) + 0.5) m.set(b.x + ox, b.y + oy, 1);
    }
}

// The box a Mask needs for these points; there must be at least one. The right and bottom edges
// get 1 added because the box is half-open, and a wide pen adds its full width on each side. From
// (2,5) to (9,5) with width 3 the box runs from (-1,2) to (13,9).
RECT LineBox(const POINT* pts, int count, int width) {
    RECT box{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
    for (int i = 1; i < count; ++i) {
        box.left = std::min(box.left, pts[i].x);
        box.top = std::min(box.top, pts[i].y);
        box.right = std::max(box.right, pts[i].x + 1);
        box.bottom = std::max(box.bottom, pts[i].y + 1);
    }
    const int grow = width > 1 ? width : 0;
    return RECT{box.left - grow, box.top - grow, box.right + grow, box.bottom + grow};
}

// Applies the pen to the marked pixels (1: pen colour, 2: gaps in the
// background colour when the background mode is opaque).
void ApplyPenMask(HDC dc, const PixelView& v, const Mask& m) {
    HPEN pen = dc->st.pen;
    if (!pen || pen->style == PS_NULL) return;
    const bool mono = IsMonochrome(dc);
    std::uint32_t ink = PixelOf(pen->color);
    std::uint32_t gap = PixelOf(dc->st.bkColor);
    // On a monochrome target the colours are reduced to black or white before the raster
    // operation, so its result stays one of the two.
    if (mono) {
        ink = ToMonochrome(ink);
        gap = ToMonochrome(gap);
    }
    const bool gaps = dc->st.bkMode == OPAQUE;
    ForSpans(dc, v, m.box, [&](std::uint32_t* row, int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            std::uint8_t k = m.get(x, y);
            if (k == 1) row[x] = Rop2(dc->st.rop2, ink, row[x]);
            else if (k == 2 && gaps) row[x] = Rop2(dc->st.rop2, gap, row[x]);
        }
    });
}

// Paints the marked pixels with the context's selected brush and its ROP2 mode. FillDevice, by
// contrast, is given both by its caller. Any mark other than 0 counts as inside.
void ApplyBrushMask(HDC dc, const PixelView& v, const Mask& m) {
    HBRUSH brush = dc->st.brush;
    if (!brush || brush->style == BS_NULL) return;
    const bool mono = IsMonochrome(dc);
    ForSpans(dc, v, m.box, [&](std::uint32_t* row, int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            if (!m.get(x, y)) continue;
            std::uint32_t p;
            if (!BrushPixel(dc, brush, x, y, &p)) continue;
            if (mono) p = ToMonochrome(p);
            row[x] = Rop2(dc->st.rop2, p, row[x]);
        }
    });
}

bool PenVisible(HDC dc) { return dc->st.pen && dc->st.pen->style != PS_NULL; }
// A pen of width 0 draws one pixel wide.
int PenWidth(HDC dc) { return dc->st.pen ? std::max(dc->st.pen->width, 1) : 1; }

// Fills a polygon (alternate rule, pixel centres) into a mask.
void MarkPolygon(Mask& m, const std::vector<POINT>& pts) {
    // Fewer than three points enclose no area.
    if (pts.size() < 3) return;
    for (int y = m.box.top; y < m.box.bottom; ++y) {
        // Rows are sampled at the pixel centre. The vertices are whole numbers, so none can lie
        // exactly on the line y + 0.5, and an edge either crosses it or does not. Horizontal edges
        // drop out by themselves, which also keeps the division below from dividing by 0.
        const double cy = y + 0.5;
        std::vector<double> xs;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const POINT& a = pts[i];
            // The index wraps round, so the last point is joined to the first and the caller need
            // not repeat it.
            const POINT& b = pts[(i + 1) % pts.size()];
            if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy))
                xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
        }
        // Sorted crossings are taken in pairs: inside from the first to the second, outside up to
        // the third, and so on. This is the alternate rule, and it leaves a hole where an outline
        // overlaps itself an even number of times.
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Turns a crossing into the first pixel whose centre is at or beyond it. Crossings at
            // 0 and 4 give 0 and 4, so pixels 0 to 3 are set, and two polygons sharing an edge do
            // not both claim a pixel.
            const int x0 = static_cast<int>(std::ceil(xs[i] - 0.5));
            const int x1 = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
            for (int x = x0; x < x1; ++x) m.set(x, y);
        }
    }
}

// ---- sources of blits ----
struct SourceView {
    // Kept for its background colour, which ReadSource needs when a colour source goes to a
    // monochrome target.
    HDC dc = nullptr;
    PixelView v;
    bool mono = false;
    std::vector<std::uint32_t> copy;  // when source and destination share pixels
};

SourceView MakeSource(HDC src, const PixelView& dst) {
    SourceView s;
    if (!src) return s;
    s.dc = src;
    s.v = Target(src);
    s.mono = IsMonochrome(src);
    // Source and target are the same bitmap, so a blit could read pixels it has already written;
    // moving an area one pixel to the right would smear its first column across it. Reading from a
    // snapshot avoids this.
    if (s.v && dst && s.v.pixels == dst.pixels) {
        s.copy.resize(static_cast<std::size_t>(s.v.width) * static_cast<std::size_t>(s.v.height));
        for (int y = 0; y < s.v.height; ++y)
            std::copy_n(s.v.row(y), s.v.width, s.copy.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s.v.width));
        // The view now points into copy. A SourceView may be moved, since the vector's buffer goes
        // along, but a duplicate would still point into the buffer of the first. The snapshot is
        // top-down, whatever the order of the bitmap was.
        s.v.pixels = s.copy.data();
        s.v.stride = s.v.width;
    }
    return s;
}

// The source pixel as the destination sees it (monochrome and colour converted).
inline bool ReadSource(const SourceView& s, HDC dst, int x, int y, std::uint32_t* out) {
    if (!s.v || x < 0 || y < 0 || x >= s.v.width || y >= s.v.height) return false;
    std::uint32_t p = s.v.at(x, y);
    // From monochrome to colour, white becomes the target's background colour and black its text
    // colour. From colour to monochrome, pixels equal to the source context's background colour
    // become white and the others black, which is how masks are made from a picture.
    const bool dstMono = IsMonochrome(dst);
    if (s.mono && !dstMono) p = p ? PixelOf(dst->st.bkColor) : PixelOf(dst->st.textColor);
    else if (!s.mono && dstMono) p = (p == PixelOf(s.dc->st.bkColor)) ? 0xFFFFFFu : 0u;
    *out = p;
    return true;
}

// Compares the table entries for a set source bit with those for a clear one. For SRCCOPY (0xCC)
// they are 0x33 and 0, so the source matters. For PATCOPY (0xF0) both are 0x30, so the blit can do
// without a source context.
bool UsesSource(DWORD rop) {
    const std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    return ((code >> 2) & 0x33) != (code & 0x33);
}

// ---- device-independent bitmaps ----
// Reads a DIB into top-down 0x00RRGGBB words; false for a format we do not read.
bool ReadDib(const BITMAPINFO* info, const void* bits, std::vector<std::uint32_t>* out, int* width, int* height,
             int rowsAvailable = -1) {
    if (!info || !bits) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Refuses sizes that hold no pixels before anything is allocated. A height below 0 is allowed
    // and marks a top-down bitmap.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes > 1) return false;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return false;
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    const int w = h.biWidth;
    const int ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const bool bottomUp = h.biHeight > 0;
    const LONG stride = DibRowBytes(w, static_cast<WORD>(bpp));
    const auto* base = static_cast<const BYTE*>(bits);
    // A colour count of 0 in the header means a full table, such as 16 entries for 4 bits. Depths
    // above 8 bits have no table here.
    const std::size_t colours = bpp <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << bpp)) : 0;
    auto colourAt = [&](unsigned index) -> std::uint32_t {
        // An index beyond the colour table gives black, so that bmiColors is not read past its
        // end.
        if (index >= colours) return 0;
        const RGBQUAD& q = info->bmiColors[index];
        return (static_cast<std::uint32_t>(q.rgbRed) << 16) | (static_cast<std::uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
    };
    // The output always has the full height of the header. Rows the caller did not supply, when
    // rowsAvailable is smaller, stay black.
    out->assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(ht), 0);
    const int rows = rowsAvailable < 0 ? ht : std::min(rowsAvailable, ht);
    for (int memRow = 0; memRow < rows; ++memRow) {
        const BYTE* row = base + static_cast<std::size_t>(memRow) * static_cast<std::size_t>(stride);
        // The first row in memory is the lowest one of a bottom-up bitmap: with a height of 10,
        // memory row 0 goes to output row 9.
        const int y = bottomUp ? ht - 1 - memRow : memRow;
        std::uint32_t* dst = out->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
                // The leftmost pixel sits in the highest bit of its byte, and in the 4-bit case
                // below in the upper half.
                case 1: dst[x] = colourAt((row[x / 8] >> (7 - x % 8)) & 1u); break;
                case 4: dst[x] = colourAt((x % 2 == 0) ? (row[x / 2] >> 4) : (row[x / 2] & 0x0F)); break;
                case 8: dst[x] = colourAt(row[x]); break;
                case 16: {
                    const unsigned v = static_cast<unsigned>(row[x * 2]) | (static_cast<unsigned>(row[x * 2 + 1]) << 8);
                    // Five bits for each channel. Repeating the top bits at the bottom stretches 0
                    // to 31 over 0 to 255: 31 gives 248 + 7 = 255 and 16 gives 128 + 4 = 132. A
                    // plain shift would leave white at 248.
                    const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                    dst[x] = (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
                    break;
                }
                case 24:
                    dst[x] = (static_cast<std::uint32_t>(row[x * 3 + 2]) << 16) | (static_cast<std::uint32_t>(row[x * 3 + 1]) << 8) | row[x * 3];
                    break;
                default: {
                    std::uint32_t v;
                    // Copied byte-wise because the caller's buffer need not be aligned for 32-bit
                    // reads. The fourth byte is dropped, since pixel words keep their top byte at
                    // 0 and are compared as whole words.
                    std::memcpy(&v, row + x * 4, 4);
                    dst[x] = v & 0xFFFFFFu;
                }
            }
        }
    }
    *width = w;
    *height = ht;
    return true;
}

// Stretches (nearest pixel) a source rectangle onto a device rectangle;
// negative sizes on either side mirror. read(sx, sy, &p) gives source pixels.
template <class Read>
void StretchDevice(HDC dc, const PixelView& v, int x, int y, int w, int h, int xs, int ys, int ws, int hs, DWORD rop,
                   Read read) {
    // A size of 0 has nothing to draw and would make the scaling below divide by 0.
    if (w == 0 || h == 0 || ws == 0 || hs == 0) return;
    // Mirroring depends on the signs being different: a negative size on both sides cancels out
    // and copies the picture the right way round.
    const bool flipX = (w < 0) != (ws < 0);
    const bool flipY = (h < 0) != (hs < 0);
    const int dw = std::abs(w), dh = std::abs(h);
    const int sw = std::abs(ws), sh = std::abs(hs);
    // With a negative width x names the rightmost column: x = 9 and w = -10 give dx0 = 0 and cover
    // columns 0 to 9. The other three starts follow the same rule.
    const int dx0 = w < 0 ? x + w + 1 : x;
    const int dy0 = h < 0 ? y + h + 1 : y;
    const int sx0 = ws < 0 ? xs + ws + 1 : xs;
    const int sy0 = hs < 0 ? ys + hs + 1 : ys;
    RECT r{dx0, dy0, dx0 + dw, dy0 + dh};
    BlitDevice(dc, v, r, rop, [&](int px, int py, std::uint32_t* out) {
        // Measured from the unclipped corner, so clipping off the left part of a stretch does not
        // change which source pixel the rest shows.
        long long i = px - dx0, j = py - dy0;
        if (flipX) i = dw - 1 - i;
        if (flipY) j = dh - 1 - j;
        // Samples at the centre of each target pixel. Two source pixels stretched over four give
        // 0, 0, 1, 1; four shrunk to two give 1 and 3. The long long arithmetic keeps the product
        // from overflowing for large sizes.
        const int sx = sx0 + static_cast<int>((2 * i + 1) * sw / (2LL * dw));
        const int sy = sy0 + static_cast<int>((2 * j + 1) * sh / (2LL * dh));
        return read(sx, sy, out);
    });
}

}  // namespace

namespace platform::gdi::detail {

PixelView TargetOf(HDC dc) { return Target(dc); }
// Unlike TargetOf, this needs a context that is not null.
POINT DeviceOf(HDC dc, int x, int y) { return ToDevice(dc->st, x, y); }

// Blends one colour over the target through a coverage map with a byte for each pixel of box, 0
// for none to 255 for full. The first byte of alpha belongs to the top-left corner of box, and
// stride is the distance between its rows in bytes. Clipping is applied, but the context's raster
// operation is not.
void BlendCoverage(HDC dc, const RECT& box, const std::uint8_t* alpha, std::ptrdiff_t stride, COLORREF color,
                   bool solid) {
    PixelView v = Target(dc);
    if (!v) return;
    std::uint32_t c = PixelOf(color);
    const bool mono = IsMonochrome(dc);
    if (mono) c = ToMonochrome(c);
    ForSpans(dc, v, box, [&](std::uint32_t* row, int y, int x0, int x1) {
        // Counted from box.top, not from the first visible row, so a box cut off at the top still
        // reads its matching coverage rows.
        const std::uint8_t* a = alpha + (y - box.top) * stride;
        for (int x = x0; x < x1; ++x) {
            unsigned k = a[x - box.left];
            if (k == 0) continue;
            // Where no mixed colours are wanted or possible, coverage is cut at one half: 128 and
            // above paints fully, anything less not at all.
            if (solid || mono) k = k >= 128 ? 255 : 0;
            if (k == 0) continue;
            if (k == 255) {
                row[x] = c;
                continue;
            }
            const std::uint32_t o = row[x];
            auto mix = [&](int shift) {
                const unsigned sc = (c >> shift) & 0xFF, dc_ = (o >> shift) & 0xFF;
                // Adding 127 before the division rounds to the nearest value. White over black at
                // coverage 128 gives (255 * 128 + 127) / 255 = 128.
                return ((sc * k + dc_ * (255 - k) + 127) / 255) << shift;
            };
            row[x] = mix(16) | mix(8) | mix(0);
        }
    });
}

}  // namespace platform::gdi::detail

// ===================================================================
// The plain interface
// ===================================================================

namespace platform::gdi {

PixelView Pixels(HBITMAP b) {
    if (!b || b->width <= 0 || b->height <= 0 || b->pixels.empty()) return {};
    PixelView v;
    v.width = b->width;
    v.height = b->height;
    // A bottom-up bitmap is shown top-down by starting at its last memory row and stepping
    // backwards. With width 4 and height 3 the view starts at word 8 and its stride is -4, so rows
    // 0, 1 and 2 are at words 8, 4 and 0. Drawing code need not know the order.
    if (b->bottomUp) {
        v.pixels = b->pixels.data() + static_cast<std::size_t>(b->height - 1) * static_cast<std::size_t>(b->width);
        v.stride = -static_cast<std::ptrdiff_t>(b->width);
    } else {
        v.pixels = b->pixels.data();
        v.stride = b->width;
    }
    return v;
}

PixelView Pixels(HDC dc) { return Target(dc); }

PixelView WindowSurface(HWND window) {
    if (!window) return {};
    return Pixels(SurfaceFor(window));
}

// Sends WM_PAINT and tells whether the handler called BeginPaint for this window. A window without
// a CWnd object gives false.
bool PaintWindow(HWND window) {
    CWnd* w = CWnd::FromHandle(window);
    if (!w) return false;
    Surfaces& s = TheSurfaces();
    // The outer values are kept and put back because a paint handler may itself call PaintWindow
    // for another window.
    HWND before = s.painting;
    bool paintedBefore = s.painted;
    s.painting = window;
    s.painted = false;
    w->SendMessage(WM_PAINT);
    // Read before the outer value is restored, or the answer would be that of the outer paint.
    const bool painted = s.painted;
    s.painting = before;
    s.painted = paintedBefore;
    return painted;
}

void SetSurfaceObserver(std::function<void(HWND)> observer) {
    Surfaces& s = TheSurfaces();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.observer = std::move(observer);
}

void DropWindowSurface(HWND window) {
    Surfaces& s = TheSurfaces();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.byWindow.find(window);
    if (it == s.byWindow.end()) return;
    HBITMAP b = it->second;
    s.byWindow.erase(it);
    // The flag kept DeleteObject from freeing the surface while the window lived. It is cleared
    // now so that the bitmap can go: at once when no context has it selected, otherwise when
    // SelectObject drops the last selection.
    b->stock = false;
    if (b->selections == 0) delete b;
    else b->deletePending = true;
}

// Asks the dialog for a control's colours the way Windows does, by sending it WM_CTLCOLOR with a
// context to set colours on. Without a live window or a dialog object the answer is the button
// face colour with black text.
ControlColors ColorsOf(HWND window) {
    ControlColors colors;
    colors.background = GetSysColor(COLOR_BTNFACE);
    colors.text = RGB(0, 0, 0);
    HWND dialog;
    UINT type;
    {
        // The lock ends with this block, before the message is sent, so the dialog's handler does
        // not run under this hold of the model mutex.
        platform::ModelLock lock(platform::ModelMutex());
        if (!window || !platform::IsLiveWindow(window)) return colors;
        // A dialog answers for itself; a control's colours come from its parent.
        dialog = window->kind == platform::ControlKind::Dialog ? window : window->parent;
        switch (window->kind) {
            case platform::ControlKind::Dialog: type = CTLCOLOR_DLG; break;
            case platform::ControlKind::Edit:
            case platform::ControlKind::ComboBox: type = CTLCOLOR_EDIT; break;
            case platform::ControlKind::PushButton:
            case platform::ControlKind::CheckBox:
            case platform::ControlKind::RadioButton:
            case platform::ControlKind::GroupBox: type = CTLCOLOR_BTN; break;
            default: type = CTLCOLOR_STATIC; break;
        }
    }
    CWnd* d = CWnd::FromHandle(dialog);
    if (!d) return colors;
    CDC dc;
    // A context without a window has no pixels; it serves only to carry the colours the handler
    // sets. The CDC owns it and deletes it on return.
    dc.Attach(NewWindowDC(nullptr));
    const COLORREF before = dc.GetTextColor();
    platform::CtlColorArgs args{&dc, window, type};
    auto brush = reinterpret_cast<HBRUSH>(d->SendMessage(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&args)));
    // Of the returned brush just the colour is taken. A null brush leaves the default background.
    if (brush) colors.background = brush->color;
    // The text colour counts as chosen only if the handler changed it from the context's initial
    // one. A handler that sets that same colour leaves textChosen as it was.
    if (dc.GetTextColor() != before) {
        colors.text = dc.GetTextColor();
        colors.textChosen = true;
    }
    return colors;
}

HDC CreateBitmapDC(int width, int height, COLORREF fill) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The context owns this bitmap, and DeleteDC frees it together with the 1 x 1 default bitmap.
    // The bitmap must stay valid as long as the context is in use.
    dc->ownBitmap = NewBitmap(width, height, 32, PixelOf(fill));
    ::SelectObject(dc, dc->ownBitmap);
    return dc;
}

HDC CreatePrinterDC(int width, int height) {
    HDC dc = CreateBitmapDC(width, height);
    // The flag changes what GetDeviceCaps reports for TECHNOLOGY; drawing still goes to an
    // ordinary 32-bit bitmap.
    dc->printer = true;
    return dc;
}

}  // namespace platform::gdi

HGDIOBJ GetStockObject(int index) {
    // Rejects indexes outside the array. The object returned is shared and not the caller's to
    // free.
    if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
    return Stocks().objects[index];
}

HDC CreateCompatibleDC(HDC) {
    auto* dc = new HDC__;
    dc->kind = DcKind::Memory;
    // As in Windows, a new memory context holds a monochrome bitmap of 1 x 1.
    // CreateCompatibleBitmap called on such a context therefore gives a monochrome bitmap; for a
    // colour one, pass the window's context.
    dc->defaultBitmap = NewBitmap(1, 1, 1, 0);
    dc->st.bitmap = dc->defaultBitmap;
    // Counts the default bitmap as selected, to balance the release in ReleaseState when the
    // context is deleted.
    Retain(dc->st.bitmap);
    dc->st.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    dc->st.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    dc->st.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    return dc;
}

namespace {
HDC NewWindowDC(HWND window) {
    auto* dc = new HDC__;
    dc->kind = DcKind::Window;
    dc->window = window;
    dc->st.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    dc->st.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    dc->st.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // Makes or refits the surface now, so that it exists even if nothing is drawn through this
    // context.
    if (window) SurfaceFor(window);
    return dc;
}

// Gives up the selections a state holds. The handles are cleared so that the same state cannot
// give up a selection twice.
void ReleaseState(DcState& st) {
    Release(st.pen);
    Release(st.brush);
    Release(st.font);
    Release(st.bitmap);
    st.pen = nullptr;
    st.brush = nullptr;
    st.font = nullptr;
    st.bitmap = nullptr;
}

// To be called for each copy of a state that is kept, since each copy is later released on its
// own.
void RetainState(const DcState& st) {
    Retain(st.pen);
    Retain(st.brush);
    Retain(st.font);
    Retain(st.bitmap);
}

void SurfaceShown(HWND window) {
    Surfaces& s = TheSurfaces();
    std::function<void(HWND)> observer;
    {
        // The observer is copied under the lock and called after it is let go. The mutex is not
        // recursive, so an observer that reads the window's surface would otherwise block on it.
        std::lock_guard<std::mutex> lock(s.mutex);
        observer = s.observer;
    }
    if (observer && window) observer(window);
}
}  // namespace

BOOL DeleteDC(HDC dc) {
    if (!dc) return FALSE;
    // The selections of the current state and of those still saved go first, so that the context's
    // own bitmaps are no longer selected when DeleteObject gets them below.
    ReleaseState(dc->st);
    for (DcState& s : dc->saved) ReleaseState(s);
    if (dc->defaultBitmap) ::DeleteObject(dc->defaultBitmap);
    if (dc->ownBitmap) ::DeleteObject(dc->ownBitmap);
    // An attached CDC outlives the handle, so its pointers are cleared and it cannot delete the
    // context a second time.
    if (dc->owner) {
        dc->owner->m_hDC = nullptr;
        if (dc->owner->m_hAttribDC == dc) dc->owner->m_hAttribDC = nullptr;
    }
    if (dc->wrapper) {
        // The wrapper belongs to the context. It is emptied before it is deleted, so that its
        // destructor finds no handle to act on.
        dc->wrapper->m_hDC = nullptr;
        dc->wrapper->m_hAttribDC = nullptr;
        delete dc->wrapper;
    }
    delete dc;
    return TRUE;
}

// Both calls give a context on the same client-sized surface, so (0,0) is the client corner for
// either.
HDC GetDC(HWND window) { return NewWindowDC(window); }
HDC GetWindowDC(HWND window) { return NewWindowDC(window); }

// Drawing went straight to the surface, so nothing is copied here. The release is the moment the
// observer hears that the window has a new picture.
int ReleaseDC(HWND window, HDC dc) {
    if (!dc) return 0;
    DeleteDC(dc);
    SurfaceShown(window);
    return 1;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    HDC dc = NewWindowDC(window);
    Surfaces& s = TheSurfaces();
    // This is the sign PaintWindow waits for: its window's handler has really begun to paint.
    if (s.painting == window) s.painted = true;
    if (paint) {
        std::memset(paint, 0, sizeof *paint);
        paint->hdc = dc;
        // The whole client area is reported as needing paint; no smaller update region is kept.
        paint->rcPaint = ClientRectOf(window);
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    // The context is deleted before the observer is told, so the painting is over when it looks at
    // the surface.
    if (paint && paint->hdc) DeleteDC(paint->hdc);
    SurfaceShown(window);
    return TRUE;
}

// Puts an object in place of the selected one of its kind and returns that one, so the caller can
// put it back later. Callers should restore the old object before they delete the new one.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!dc || !object) return nullptr;
    DcState& st = dc->st;
    HGDIOBJ old = nullptr;
    switch (object->type) {
        case OBJ_PEN: old = st.pen; st.pen = static_cast<HPEN>(object); break;
        case OBJ_BRUSH: old = st.brush; st.brush = static_cast<HBRUSH>(object); break;
        case OBJ_FONT: old = st.font; st.font = static_cast<HFONT>(object); break;
        case OBJ_BITMAP:
            // A window context draws on the window's surface and holds no bitmap that could be
            // exchanged.
            if (dc->kind != DcKind::Memory) return nullptr;
            old = st.bitmap;
            st.bitmap = static_cast<HBITMAP>(object);
            break;
        // A region is copied into the clip list, not held. As in Windows, the result is then the
        // kind of region and not an old object, so it must not be selected back.
        case OBJ_REGION: return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
        default: return nullptr;
    }
    // Counted before the old object is let go. When the same object is selected again its count
    // goes from 1 to 2 and back to 1, without passing through 0, where it might be freed.
    Retain(object);
    // The old object is handed back to the caller: it stays alive until the
    // caller deletes it, so only the selection count drops here.
    if (old && old->selections > 0) --old->selections;
    // The old object was deleted while still selected and has been waiting for this moment. It is
    // freed now, and null is returned because the handle is no longer valid.
    if (old && old->selections == 0 && old->deletePending && !old->stock) {
        delete old;
        return nullptr;
    }
    return old;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_PEN: return dc->st.pen;
        case OBJ_BRUSH: return dc->st.brush;
        case OBJ_FONT: return dc->st.font;
        // For a window context there is no bitmap handle to give out.
        case OBJ_BITMAP: return dc->kind == DcKind::Memory ? dc->st.bitmap : nullptr;
        default: return nullptr;
    }
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (width < 0 || height < 0) return nullptr;
    const int bpp = IsMonochrome(dc) ? 1 : 32;
    return NewBitmap(width, height, bpp, 0);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, void*, DWORD) {
    // Cleared first, so that a caller sees a null pointer when the call fails.
    if (bits) *bits = nullptr;
    if (!info) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Bitmaps keep one 32-bit word for each pixel, so only that layout can be shared directly with
    // the caller.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biBitCount != 32 ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return nullptr;
    HBITMAP b = NewBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, 32, 0);
    b->dibSection = true;
    b->bottomUp = h.biHeight > 0;
    // The caller gets the bitmap's own storage and writes to it without further calls. The pixel
    // vector must therefore not be resized or replaced while the bitmap lives. For a bottom-up
    // section this address is that of the lowest row.
    if (bits) *bits = b->pixels.data();
    return b;
}

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT) {
    if (!header || header->biWidth < 0) return nullptr;
    const int w = header->biWidth;
    const int h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    HBITMAP b = NewBitmap(w, h, 32, 0);
    // Without CBM_INIT, or when the data cannot be read or differs in size from the header, the
    // bitmap is still returned, filled with black.
    if ((init & CBM_INIT) && bits && info) {
        std::vector<std::uint32_t> px;
        int rw = 0, rh = 0;
        if (ReadDib(info, bits, &px, &rw, &rh) && rw == w && rh == h) b->pixels = std::move(px);
    }
    return b;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT) {
    if (!bitmap || !info) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits) {
        // Only the description is asked for.
        h.biWidth = bitmap->width;
        h.biHeight = bitmap->height;
        h.biPlanes = 1;
        // A depth the caller has already chosen is kept, and the buffer size reported below is
        // worked out for it. The usual use is to ask once for the size and then call again with a
        // buffer.
        if (h.biBitCount == 0) h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(DibRowBytes(bitmap->width, h.biBitCount)) * static_cast<DWORD>(bitmap->height);
        return 1;
    }
    // Rows are written in 24 or 32 bits and are not scaled, so the width must be that of the
    // bitmap.
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth != bitmap->width) return 0;
    const int ht = bitmap->height;
    const bool bottomUp = h.biHeight > 0;
    const LONG stride = DibRowBytes(bitmap->width, h.biBitCount);
    auto* out = static_cast<BYTE*>(bits);
    int done = 0;
    for (UINT line = 0; line < scanLines; ++line) {
        const int dibRow = static_cast<int>(startScan + line);  // counted from the bottom when bottom-up
        // Asking for more rows than the bitmap has is allowed; the return value tells how many
        // were written.
        if (dibRow >= ht) break;
        // In a bitmap of height 10 read bottom-up from startScan 2, the first row written is row
        // 10 - 1 - 2 = 7 from the top.
        const int y = bottomUp ? ht - 1 - dibRow : dibRow;
        BYTE* row = out + static_cast<std::size_t>(line) * static_cast<std::size_t>(stride);
        // Clears the padding at the end of the row too, so that no leftover bytes of the buffer
        // pass for picture data.
        std::memset(row, 0, static_cast<std::size_t>(stride));
        const std::uint32_t* in = bitmap->row(y);
        for (int x = 0; x < bitmap->width; ++x) {
            if (h.biBitCount == 32) std::memcpy(row + x * 4, &in[x], 4);
            else {
                row[x * 3] = static_cast<BYTE>(in[x] & 0xFF);
                row[x * 3 + 1] = static_cast<BYTE>((in[x] >> 8) & 0xFF);
                row[x * 3 + 2] = static_cast<BYTE>((in[x] >> 16) & 0xFF);
            }
        }
        ++done;
    }
    return done;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info, UINT) {
    if (!bitmap || !info || !bits) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The header must describe the whole bitmap, even when only some of its rows are given;
    // nothing is scaled or cut.
    if (h.biWidth != bitmap->width) return 0;
    const int ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (ht != bitmap->height) return 0;
    // Read the given lines as a DIB of their own.
    BITMAPINFO copy = *info;
    const bool bottomUp = h.biHeight > 0;
    copy.bmiHeader.biHeight = bottomUp ? static_cast<LONG>(scanLines) : -static_cast<LONG>(scanLines);
    std::vector<std::uint32_t> px;
    int rw = 0, rh = 0;
    if (scanLines == 0 || !ReadDib(info == nullptr ? &copy : info, bits, &px, &rw, &rh, static_cast<int>(scanLines)))
        return 0;
    // ReadDib placed memory rows as for the whole height; move the given ones into the bitmap.
    int done = 0;
    for (UINT line = 0; line < scanLines; ++line) {
        const int dibRow = static_cast<int>(startScan + line);
        if (dibRow >= ht) break;
        // ReadDib has put the first given row at the bottom for a bottom-up bitmap, while
        // startScan says where it belongs. With height 10, startScan 4 and two lines, output rows
        // 9 and 8 go to bitmap rows 5 and 4.
        const int srcY = bottomUp ? ht - 1 - static_cast<int>(line) : static_cast<int>(line);
        const int y = bottomUp ? ht - 1 - dibRow : dibRow;
        std::copy_n(px.data() + static_cast<std::size_t>(srcY) * static_cast<std::size_t>(rw), rw, bitmap->row(y));
        ++done;
    }
    return done;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.textColor;
    // Only the three colour bytes are kept, so a later comparison of two colours is not upset by
    // the top byte.
    dc->st.textColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetTextColor(HDC dc) { return dc ? dc->st.textColor : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.bkColor;
    dc->st.bkColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetBkColor(HDC dc) { return dc ? dc->st.bkColor : CLR_INVALID; }
int SetBkMode(HDC dc, int mode) {
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->st.bkMode;
    dc->st.bkMode = mode;
    return old;
}
int GetBkMode(HDC dc) { return dc ? dc->st.bkMode : 0; }
int SetROP2(HDC dc, int mode) {
    // A mode outside the sixteen binary operations is refused with 0, which is not a mode itself,
    // and the old one stays.
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
    int old = dc->st.rop2;
    dc->st.rop2 = mode;
    return old;
}
int GetROP2(HDC dc) { return dc ? dc->st.rop2 : 0; }
int SetStretchBltMode(HDC dc, int mode) {
    if (!dc) return 0;
    int old = dc->st.stretchMode;
    dc->st.stretchMode = mode;
    return old;
}
UINT SetTextAlign(HDC dc, UINT align) {
    if (!dc) return 0;
    UINT old = dc->st.textAlign;
    dc->st.textAlign = align;
    return old;
}

int SaveDC(HDC dc) {
    if (!dc) return 0;
    // The copy shares the selected objects with the current state, so each must be counted once
    // more. The result is the level to hand to RestoreDC, starting at 1.
    dc->saved.push_back(dc->st);
    RetainState(dc->st);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    if (!dc) return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // A negative number counts back from the newest: with three states saved, -1 means level 3 and
    // -3 level 1. Zero and numbers beyond the stack fail below and change nothing.
    const int level = saved < 0 ? count + saved + 1 : saved;
    if (level < 1 || level > count) return FALSE;
    DcState restored = dc->saved[static_cast<std::size_t>(level - 1)];
    // Each saved state holds its own selections; the current one lets its go.
    RetainState(restored);
    // The restored state was retained just before this. In the other order an object that both
    // states hold could drop to no selections in between and be freed.
    ReleaseState(dc->st);
    // Drops the restored level and everything saved after it. With three states saved, restoring
    // level 2 leaves one.
    for (int i = count; i >= level; --i) {
        ReleaseState(dc->saved[static_cast<std::size_t>(i - 1)]);
        dc->saved.pop_back();
    }
    dc->st = restored;
    return TRUE;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) {
    if (!dc) return FALSE;
    if (old) *old = dc->st.windowOrg;
    dc->st.windowOrg = POINT{x, y};
    return TRUE;
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) {
    if (!dc) return FALSE;
    if (old) *old = dc->st.viewportOrg;
    dc->st.viewportOrg = POINT{x, y};
    return TRUE;
}

namespace {
int ClipKind(const DcState& st) {
    // Without a clip the whole target is visible, which counts as one rectangle.
    if (!st.clipped) return SIMPLEREGION;
    if (st.clip.empty()) return NULLREGION;
    return st.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}  // namespace

// Region coordinates are device coordinates, as a clipping region's are.
int SelectClipRgn(HDC dc, HRGN region) {
    if (!dc) return ERROR;
    // A null region takes the clipping away. That is the opposite of a region without rectangles,
    // which hides everything.
    if (!region) {
        dc->st.clipped = false;
        dc->st.clip.clear();
        return SIMPLEREGION;
    }
    // Empty rectangles are left out below, so a clipped state with an empty list is the sign that
    // nothing is visible.
    dc->st.clipped = true;
    dc->st.clip.clear();
    for (const RECT& r : region->rects)
        if (!Empty(r)) dc->st.clip.push_back(r);
    return ClipKind(dc->st);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return ERROR;
    // The rectangle comes in logical coordinates and is stored in device ones. Later changes of
    // the origin do not move the clip.
    RECT r = ToDevice(dc->st, Normalized(RECT{left, top, right, bottom}));
    if (!dc->st.clipped) {
        dc->st.clipped = true;
        dc->st.clip.assign(1, r);
    } else {
        // Cutting each rectangle separately gives the intersection with the whole union. Parts
        // that fall outside are left out of the list.
        std::vector<RECT> next;
        for (const RECT& c : dc->st.clip) {
            RECT i = Intersect(c, r);
            if (!Empty(i)) next.push_back(i);
        }
        dc->st.clip.swap(next);
    }
    // Covers the first branch, where the new rectangle was stored without a test for being empty.
    if (!dc->st.clip.empty() && Empty(dc->st.clip.front())) dc->st.clip.clear();
    return ClipKind(dc->st);
}

int GetClipBox(HDC dc, LPRECT rect) {
    if (!dc || !rect) return ERROR;
    PixelView v = Target(dc);
    RECT box{0, 0, v.width, v.height};
    if (dc->st.clipped) {
        if (dc->st.clip.empty()) {
            *rect = RECT{0, 0, 0, 0};
            return NULLREGION;
        }
        // The smallest rectangle around the whole clip; for a clip of several parts it also takes
        // in the gaps between them.
        RECT u = dc->st.clip.front();
        for (const RECT& c : dc->st.clip) {
            u.left = std::min(u.left, c.left);
            u.top = std::min(u.top, c.top);
            u.right = std::max(u.right, c.right);
            u.bottom = std::max(u.bottom, c.bottom);
        }
        box = Intersect(box, u);
    }
    // Back to logical coordinates.
    const DcState& st = dc->st;
    *rect = RECT{box.left + st.windowOrg.x - st.viewportOrg.x, box.top + st.windowOrg.y - st.viewportOrg.y,
                 box.right + st.windowOrg.x - st.viewportOrg.x, box.bottom + st.windowOrg.y - st.viewportOrg.y};
    return ClipKind(dc->st);
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old) {
    if (!dc) return FALSE;
    if (old) *old = dc->st.position;
    dc->st.position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    if (!dc) return FALSE;
    POINT from = dc->st.position;
    // The position moves even when nothing can be drawn, so a series of LineTo calls goes on from
    // the right place with a null pen too.
    dc->st.position = POINT{x, y};
    if (!PenVisible(dc)) return TRUE;
    PixelView v = Target(dc);
    if (!v) return TRUE;
    POINT pts[2] = {ToDevice(dc->st, from.x, from.y), ToDevice(dc->st, x, y)};
    Mask m(LineBox(pts, 2, PenWidth(dc)));
    // The end point itself is not drawn. The next LineTo starts there and draws it, so with an XOR
    // pen the joint is not inverted twice.
    MarkLine(m, pts[0], pts[1], PenWidth(dc), dc->st.pen->style);
    ApplyPenMask(dc, v, m);
    return TRUE;
}

namespace {
BOOL PolyOutline(HDC dc, const POINT* points, int count, bool closed, bool fill) {
    if (!dc || !points || count < 2) return FALSE;
    PixelView v = Target(dc);
    if (!v) return TRUE;
    std::vector<POINT> pts;
    // The points are converted once here, because both masks and their boxes work in device
    // coordinates.
    pts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) pts.push_back(ToDevice(dc->st, points[i].x, points[i].y));
    const int width = PenWidth(dc);
    // The inside is painted first and the outline over it, so the pen covers the edge of the fill.
    if (fill) {
        Mask m(LineBox(pts.data(), count, 1));
        MarkPolygon(m, pts);
        ApplyBrushMask(dc, v, m);
    }
    if (PenVisible(dc)) {
        Mask m(LineBox(pts.data(), count, width));
        // A closed shape of four points has four segments, the last one running back to the first
        // point through the remainder below. An open line has three, and its last point stays
        // unpainted with a one-pixel pen.
        const int segments = closed ? count : count - 1;
        for (int i = 0; i < segments; ++i) MarkLine(m, pts[static_cast<std::size_t>(i)], pts[static_cast<std::size_t>((i + 1) % count)], width, dc->st.pen->style);
        ApplyPenMask(dc, v, m);
    }
    return TRUE;
}
}  // namespace

BOOL Polyline(HDC dc, const POINT* points, int count) { return PolyOutline(dc, points, count, false, false); }
BOOL Polygon(HDC dc, const POINT* points, int count) { return PolyOutline(dc, points, count, true, true); }

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return FALSE;
    PixelView v = Target(dc);
    if (!v) return TRUE;
    RECT r = Normalized(ToDevice(dc->st, RECT{left, top, right, bottom}));
    if (Empty(r)) return TRUE;
    if (!PenVisible(dc)) {
        // Without a pen the filled area is one pixel smaller on the right and bottom.
        RECT inner{r.left, r.top, r.right - 1, r.bottom - 1};
        Mask m(inner);
        for (int y = inner.top; y < inner.bottom; ++y)
            for (int x = inner.left; x < inner.right; ++x) m.set(x, y);
        ApplyBrushMask(dc, v, m);
        return TRUE;
    }
    const int w = PenWidth(dc);
    // The pen lies wholly inside the rectangle: a 10 x 10 rectangle with a pen of width 3 has a 4
    // x 4 inside to fill. Fill and frame share no pixel, so each goes through the raster operation
    // once.
    RECT inner{r.left + w, r.top + w, r.right - w, r.bottom - w};
    if (!Empty(inner)) {
        Mask fill(inner);
        for (int y = inner.top; y < inner.bottom; ++y)
            for (int x = inner.left; x < inner.right; ++x) fill.set(x, y);
        ApplyBrushMask(dc, v, fill);
    }
    Mask frame(r);
    // A solid or wide pen gives an even band along the edges, marked directly with square corners.
    // Just the one-pixel styled pens need the line walk for their dashes.
    if (dc->st.pen->style == PS_SOLID || dc->st.pen->style == PS_INSIDEFRAME || w > 1) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (x < r.left + w || x >= r.right - w || y < r.top + w || y >= r.bottom - w) frame.set(x, y);
    } else {
        POINT c[5] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}, {r.left, r.top}};
        for (int i = 0; i < 4; ++i) MarkLine(frame, c[i], c[i + 1], 1, dc->st.pen->style);
        // In a rectangle of one pixel all four lines have no length and mark nothing, so the
        // corner is set by hand.
        if (r.right - r.left == 1 || r.bottom - r.top == 1) frame.set(r.left, r.top, 1);
    }
    ApplyPenMask(dc, v, frame);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return FALSE;
    PixelView v = Target(dc);
    if (!v) return TRUE;
    RECT r = Normalized(ToDevice(dc->st, RECT{left, top, right, bottom}));
    if (Empty(r)) return TRUE;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    // Tests a pixel's centre against the ellipse with both radii made smaller by shrink. Radii
    // that shrink to nothing hold no pixel, so a pen wider than the ellipse covers it all.
    auto inside = [&](int x, int y, double shrink) {
        const double ax = rx - shrink, ay = ry - shrink;
        if (ax <= 0 || ay <= 0) return false;
        const double dx = (x + 0.5 - cx) / ax, dy = (y + 0.5 - cy) / ay;
        return dx * dx + dy * dy <= 1.0;
    };
    const int w = PenVisible(dc) ? PenWidth(dc) : 0;
    Mask fill(r), frame(r);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (!inside(x, y, 0)) continue;
            // A pixel within the outer ellipse but not the one made smaller by the pen width
            // belongs to the outline. Each pixel goes to one of the two masks, so outline and fill
            // do not overlap.
            if (w > 0 && !inside(x, y, w)) frame.set(x, y);
            else fill.set(x, y);
        }
    ApplyBrushMask(dc, v, fill);
    if (w > 0) ApplyPenMask(dc, v, frame);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!dc || !rect || !brush) return 0;
    PixelView v = Target(dc);
    if (!v) return 1;
    // The context's ROP2 mode does not apply here: the brush replaces what was there.
    FillDevice(dc, v, Normalized(ToDevice(dc->st, *rect)), brush, R2_COPYPEN);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!dc || !rect || !brush) return 0;
    PixelView v = Target(dc);
    if (!v) return 1;
    RECT r = Normalized(ToDevice(dc->st, *rect));
    if (Empty(r)) return 1;
    FillDevice(dc, v, RECT{r.left, r.top, r.right, r.top + 1}, brush, R2_COPYPEN);
    // The frame is one pixel wide. In a rectangle of one row the bottom edge is the top edge, so
    // it is not drawn again; the right edge below is handled the same way. The sides leave out the
    // corner rows, which are already painted.
    if (r.bottom - r.top > 1) FillDevice(dc, v, RECT{r.left, r.bottom - 1, r.right, r.bottom}, brush, R2_COPYPEN);
    FillDevice(dc, v, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush, R2_COPYPEN);
    if (r.right - r.left > 1) FillDevice(dc, v, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush, R2_COPYPEN);
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    if (!dc || !rect) return FALSE;
    PixelView v = Target(dc);
    if (!v) return TRUE;
    ForSpans(dc, v, Normalized(ToDevice(dc->st, *rect)), [&](std::uint32_t* row, int, int x0, int x1) {
        // The mask keeps the top byte at 0, as in other pixel words; pixels are compared as whole
        // words elsewhere. Inverting twice restores the picture.
        for (int x = x0; x < x1; ++x) row[x] = ~row[x] & 0xFFFFFFu;
    });
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    if (!dc) return CLR_INVALID;
    PixelView v = Target(dc);
    POINT p = ToDevice(dc->st, x, y);
    if (!v || !Visible(dc, v, p.x, p.y)) return CLR_INVALID;
    std::uint32_t px = PixelOf(color);
    if (IsMonochrome(dc)) px = ToMonochrome(px);
    v.at(p.x, p.y) = px;
    // Returns the colour really stored, which on a monochrome bitmap is black or white and may
    // differ from the one asked for.
    return ColorOf(px);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    if (!dc) return CLR_INVALID;
    PixelView v = Target(dc);
    POINT p = ToDevice(dc->st, x, y);
    if (!v || !Visible(dc, v, p.x, p.y)) return CLR_INVALID;
    return ColorOf(v.at(p.x, p.y));
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    if (!dst) return FALSE;
    // An operation that ignores the source may be called with a null context; one that needs it
    // fails.
    if (UsesSource(rop) && !src) return FALSE;
    PixelView v = Target(dst);
    // Sizes of 0 or less draw nothing here and still count as success. StretchBlt, by contrast,
    // mirrors for negative sizes.
    if (!v || width <= 0 || height <= 0) return TRUE;
    POINT d = ToDevice(dst->st, x, y);
    if (!UsesSource(rop)) {
        BlitDevice(dst, v, RECT{d.x, d.y, d.x + width, d.y + height}, rop, [](int, int, std::uint32_t* out) {
            *out = 0;
            return true;
        });
        return TRUE;
    }
    SourceView s = MakeSource(src, v);
    POINT sp = ToDevice(src->st, xSrc, ySrc);
    // The fixed distance from a target pixel to its source pixel in device coordinates. With the
    // target at 100 and the source at 30 it is -70, and target pixel 105 reads source pixel 35.
    const int ox = sp.x - d.x, oy = sp.y - d.y;
    BlitDevice(dst, v, RECT{d.x, d.y, d.x + width, d.y + height}, rop,
               [&](int px, int py, std::uint32_t* out) { return ReadSource(s, dst, px + ox, py + oy, out); });
    return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc, int heightSrc,
                DWORD rop) {
    if (!dst) return FALSE;
    if (UsesSource(rop) && !src) return FALSE;
    PixelView v = Target(dst);
    if (!v) return TRUE;
    POINT d = ToDevice(dst->st, x, y);
    if (!UsesSource(rop)) {
        RECT r = Normalized(RECT{d.x, d.y, d.x + width, d.y + height});
        BlitDevice(dst, v, r, rop, [](int, int, std::uint32_t* out) {
            *out = 0;
            return true;
        });
        return TRUE;
    }
    // Takes a snapshot when both contexts share a bitmap, so a picture can be stretched onto
    // itself.
    SourceView s = MakeSource(src, v);
    POINT sp = ToDevice(src->st, xSrc, ySrc);
    StretchDevice(dst, v, d.x, d.y, width, height, sp.x, sp.y, widthSrc, heightSrc, rop,
                  [&](int sx, int sy, std::uint32_t* out) { return ReadSource(s, dst, sx, sy, out); });
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (!dc) return FALSE;
    PixelView v = Target(dc);
    if (!v) return TRUE;
    POINT d = ToDevice(dc->st, x, y);
    RECT r = Normalized(RECT{d.x, d.y, d.x + width, d.y + height});
    // No source takes part, so it is given as 0 and the result depends on the brush and the pixels
    // already there.
    BlitDevice(dc, v, r, rop, [](int, int, std::uint32_t* out) {
        *out = 0;
        return true;
    });
    return TRUE;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT, DWORD rop) {
    if (!dc) return 0;
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    if (!ReadDib(info, bits, &px, &w, &h)) return 0;
    PixelView v = Target(dc);
    if (!v) return srcHeight;
    // With a height of 100, ySrc 10 and a source height of 20, the rectangle takes rows 10 to 29
    // from the bottom, so it starts at row 100 - 30 = 70 from the top in the order ReadDib
    // produces.
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    // For a bottom-up DIB the source rectangle's y is counted from the bottom row.
    const int top = bottomUp ? h - (ySrc + std::abs(srcHeight)) : ySrc;
    POINT d = ToDevice(dc->st, xDest, yDest);
    StretchDevice(dc, v, d.x, d.y, destWidth, destHeight, xSrc, top, srcWidth, srcHeight, rop,
                  [&](int sx, int sy, std::uint32_t* out) {
                      // Parts of the source rectangle outside the bitmap leave the target alone.
                      if (sx < 0 || sy < 0 || sx >= w || sy >= h) return false;
                      *out = px[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)];
                      return true;
                  });
    return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT) {
    if (!dc || !info || !bits || scanLines == 0) return 0;
    const BITMAPINFOHEADER& hdr = info->bmiHeader;
    const bool bottomUp = hdr.biHeight > 0;
    const int fullHeight = bottomUp ? hdr.biHeight : -hdr.biHeight;
    // The buffer holds scanLines rows, from DIB row startScan on (rows
    // counted from the bottom for a bottom-up DIB).
    BITMAPINFO part = *info;
    part.bmiHeader.biHeight = bottomUp ? static_cast<LONG>(scanLines) : -static_cast<LONG>(scanLines);
    // BITMAPINFO itself has room for one colour, so a plain copy would lose the colour table that
    // follows it. The buffer has room for the header and 256 entries, and in it the height can be
    // changed without touching the caller's header.
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    std::memcpy(header.data(), info, sizeof(BITMAPINFOHEADER) + (hdr.biBitCount <= 8 ? (hdr.biClrUsed ? hdr.biClrUsed : (1u << hdr.biBitCount)) * sizeof(RGBQUAD) : 0));
    // ReadDib takes the height from the header, so it must name the rows actually in the buffer
    // and not those of the whole bitmap.
    reinterpret_cast<BITMAPINFO*>(header.data())->bmiHeader.biHeight = part.bmiHeader.biHeight;
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    if (!ReadDib(reinterpret_cast<BITMAPINFO*>(header.data()), bits, &px, &w, &h)) return 0;
    PixelView v = Target(dc);
    if (!v) return static_cast<int>(scanLines);
    POINT d = ToDevice(dc->st, xDest, yDest);
    const int ww = static_cast<int>(width), hh = static_cast<int>(height);
    // Source rows in the whole DIB's top-down numbering.
    const int srcTop = bottomUp ? fullHeight - (ySrc + hh) : ySrc;
    // The top row of the buffer within the whole bitmap. With a full height of 10, startScan 4 and
    // two lines of a bottom-up bitmap this is 10 - 6 = 4, so the buffer holds rows 4 and 5 from
    // the top.
    const int partTop = bottomUp ? fullHeight - static_cast<int>(startScan + scanLines) : static_cast<int>(startScan);
    BlitDevice(dc, v, RECT{d.x, d.y, d.x + ww, d.y + hh}, SRCCOPY, [&](int px_, int py_, std::uint32_t* out) {
        const int sx = xSrc + (px_ - d.x);
        // First the row in the whole bitmap, then its place in the buffer. Rows of the rectangle
        // that this call does not supply fall outside and are skipped, so a picture can be sent in
        // bands with one rectangle.
        const int sy = srcTop + (py_ - d.y) - partTop;
        if (sx < 0 || sx >= w || sy < 0 || sy >= h) return false;
        *out = px[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)];
        return true;
    });
    return static_cast<int>(scanLines);
}

BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode) {
    if (!dc || !vertices || !mesh) return FALSE;
    if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) return FALSE;
    PixelView v = Target(dc);
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
        // A wrong vertex index ends the call with failure, but rectangles filled before it stay
        // painted.
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) return FALSE;
        const TRIVERTEX& a = vertices[rects[i].UpperLeft];
        const TRIVERTEX& b = vertices[rects[i].LowerRight];
        // Without pixels the loop still goes on, so that wrong indexes are reported all the same.
        if (!v) continue;
        RECT r = Normalized(ToDevice(dc->st, RECT{a.x, a.y, b.x, b.y}));
        const bool horizontal = mode == GRADIENT_FILL_RECT_H;
        const int extent = horizontal ? r.right - r.left : r.bottom - r.top;
        if (extent <= 0) continue;  // nothing to fill (and nothing to divide by)
        // The vertices may come in either order; the colour at the left or top edge is that of the
        // vertex lying there.
        const TRIVERTEX& first = horizontal ? (a.x <= b.x ? a : b) : (a.y <= b.y ? a : b);
        const TRIVERTEX& last = &first == &a ? b : a;
        ForSpans(dc, v, r, [&](std::uint32_t* row, int y, int x0, int x1) {
            for (int x = x0; x < x1; ++x) {
                const int pos = horizontal ? x - r.left : y - r.top;
                auto channel = [&](COLOR16 c0, COLOR16 c1) {
                    // Channels have 16 bits, of which the upper 8 are shown. From 0 to 0xFF00 over
                    // four pixels, position 3 gives 65280 * 3 / 4 = 48960, shown as 191. The end
                    // colour itself would come one pixel after the last.
                    const long long value = c0 + (static_cast<long long>(c1) - c0) * pos / extent;
                    return static_cast<std::uint32_t>((value >> 8) & 0xFF);
                };
                row[x] = (channel(first.Red, last.Red) << 16) | (channel(first.Green, last.Green) << 8) | channel(first.Blue, last.Blue);
            }
        });
    }
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    if (!dc || !icon) return FALSE;
    int w = 0, h = 0;
    const std::uint32_t* argb = nullptr;
    if (!FindIconResource(IconResourceId(icon), &w, &h, &argb)) return FALSE;
    PixelView v = Target(dc);
    if (!v) return TRUE;
    POINT d = ToDevice(dc->st, x, y);
    ForSpans(dc, v, RECT{d.x, d.y, d.x + w, d.y + h}, [&](std::uint32_t* row, int py, int x0, int x1) {
        for (int px = x0; px < x1; ++px) {
            // Indexed from the icon's own corner, so an icon partly clipped away still shows its
            // matching part.
            const std::uint32_t s = argb[static_cast<std::size_t>(py - d.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px - d.x)];
            // The top byte of an icon word is its opacity: 0 leaves the target alone and 255
            // replaces it. Values between are mixed, rounded to the nearest.
            const unsigned a = s >> 24;
            if (a == 0) continue;
            const std::uint32_t o = row[px];
            auto mix = [&](int shift) {
                const unsigned sc = (s >> shift) & 0xFF, dc_ = (o >> shift) & 0xFF;
                return ((sc * a + dc_ * (255 - a) + 127) / 255) << shift;
            };
            row[px] = mix(16) | mix(8) | mix(0);
        }
    });
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
        // The screen is given a fixed size, the same one GetDeviceCaps falls back to when a
        // context has no pixels.
        case SM_CXSCREEN: return 1920;
        case SM_CYSCREEN: return 1080;
        case SM_CXICON:
        case SM_CYICON: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        default: return 0;
    }
}

int GetDeviceCaps(HDC dc, int index) {
    PixelView v = Target(dc);
    switch (index) {
        // For a context with pixels the resolution is the size of its bitmap or surface, so a
        // printer context reports its page in pixels.
        case HORZRES: return v ? v.width : 1920;
        case VERTRES: return v ? v.height : 1080;
        case BITSPIXEL: return IsMonochrome(dc) ? 1 : 32;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case TECHNOLOGY: return dc && dc->printer ? DT_RASPRINTER : DT_RASDISPLAY;
        case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB | RC_DI_BITMAP;
        default: return 0;
    }
}

// ---- drag rectangles and frames ----
namespace {
// Inverts (through the brush, PATINVERT) the band between rect and rect shrunk by size.
void InvertFrame(HDC dc, const RECT& rect, SIZE size, HBRUSH brush) {
    if (size.cx <= 0 && size.cy <= 0) return;
    PixelView v = Target(dc);
    if (!v) return;
    RECT r = Normalized(ToDevice(dc->st, rect));
    RECT inner{r.left + size.cx, r.top + size.cy, r.right - size.cx, r.bottom - size.cy};
    // When the band is so thick that nothing remains inside, the whole rectangle is inverted.
    const bool hollow = !Empty(inner);
    ForSpans(dc, v, r, [&](std::uint32_t* row, int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            if (hollow && x >= inner.left && x < inner.right && y >= inner.top && y < inner.bottom) continue;
            std::uint32_t p;
            if (!BrushPixel(dc, brush, x, y, &p)) continue;
            // XOR with the brush pixel: a second call with the same rectangle, size and brush
            // brings the old picture back. Black brush pixels change nothing.
            row[x] = (row[x] ^ p) & 0xFFFFFFu;
        }
    });
}

HBRUSH HalftoneBrush() {
    // A checkerboard of black and white, so that a drag frame inverts every other pixel. Made
    // once, shared by later calls and marked as stock.
    static HBRUSH b = [] {
        auto* h = new HBRUSH__;
        h->style = BS_PATTERN;
        h->patternWidth = 8;
        h->patternHeight = 8;
        h->patternMonochrome = false;
        h->pattern.resize(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) h->pattern[static_cast<std::size_t>(y * 8 + x)] = ((x + y) % 2) ? 0xFFFFFFu : 0u;
        h->stock = true;
        return h;
    }();
    return b;
}
}  // namespace

// ===================================================================
// Window contexts for CWnd::GetDC, and the janitor of surfaces
// ===================================================================

namespace {
// Gives CWnd an owning CDC for a new window context. It has to come back through HookReleaseDC,
// which frees both.
CDC* HookGetDC(HWND window, bool) {
    HDC dc = NewWindowDC(window);
    auto* c = new CDC;
    c->Attach(dc);
    return c;
}
int HookReleaseDC(HWND window, CDC* c) {
    if (!c) return 0;
    // Detached before the CDC is deleted; otherwise its destructor would delete the context, and
    // ReleaseDC would be handed a dead handle.
    HDC dc = c->Detach();
    delete c;
    return ReleaseDC(window, dc);
}
struct Installer {
    // The window model is given this member's address, so the installer must live as long as
    // windows can be destroyed. It is made with new and not freed.
    SurfaceJanitor janitor;
    Installer() {
        platform::WindowDcHooks hooks;
        hooks.get = &HookGetDC;
        hooks.release = &HookReleaseDC;
        platform::SetWindowDcHooks(hooks);
        platform::AddModelObserver(&janitor);
    }
};
// Set up during static initialisation, so the hooks are in place without a call from the program.
Installer* const kInstaller = new Installer;
}  // namespace

// ===================================================================
// CDC and its window contexts
// ===================================================================

CDC::~CDC() {
    // Borrowed wrappers made by FromHandle do not own their handle and leave it alone.
    if (m_hDC && !borrowed_) {
        HDC dc = m_hDC;
        // The link back is cut first, so that DeleteDC does not write into an object being
        // destroyed.
        if (dc->owner == this) dc->owner = nullptr;
        m_hDC = nullptr;
        ::DeleteDC(dc);
    }
}

// Gives the CDC that stands for a handle: the attached one if there is one, else a borrowed
// wrapper. The wrapper is made once, kept in the context and freed by DeleteDC, so the pointer is
// valid no longer than the handle.
CDC* CDC::FromHandle(HDC dc) {
    if (!dc) return nullptr;
    if (dc->owner) return dc->owner;
    if (!dc->wrapper) {
        auto* w = new CDC;
        w->m_hDC = dc;
        w->m_hAttribDC = dc;
        w->borrowed_ = true;
        dc->wrapper = w;
    }
    return dc->wrapper;
}

BOOL CDC::Attach(HDC dc) {
    // Fails if a handle is already held, which would otherwise be lost. On failure the caller
    // still owns dc.
    if (m_hDC || !dc) return FALSE;
    m_hDC = dc;
    m_hAttribDC = dc;
    dc->owner = this;
    return TRUE;
}

// Hands the context over to the caller, who must now delete or release it.
HDC CDC::Detach() {
    HDC dc = m_hDC;
    if (dc && dc->owner == this) dc->owner = nullptr;
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    // Detaching first leaves this object empty and ready for another Attach.
    return ::DeleteDC(Detach());
}

int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, index); }

int CDC::SaveDC() {
    int n = ::SaveDC(m_hDC);
    // Output and attribute context can be two different ones. State is then changed on both to
    // keep them in step, while the saved level returned is that of the output context.
    if (m_hAttribDC && m_hAttribDC != m_hDC) ::SaveDC(m_hAttribDC);
    return n;
}

BOOL CDC::RestoreDC(int saved) {
    BOOL ok = ::RestoreDC(m_hDC, saved);
    if (m_hAttribDC && m_hAttribDC != m_hDC) ::RestoreDC(m_hAttribDC, saved);
    return ok;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    HGDIOBJ old = nullptr;
    if (m_hDC) old = ::SelectObject(m_hDC, object);
    // With two contexts the object goes into both, and the old object returned is that of the
    // attribute context.
    if (m_hAttribDC && m_hAttribDC != m_hDC) old = ::SelectObject(m_hAttribDC, object);
    return old;
}

CPen* CDC::SelectObject(CPen* pen) { return CPen::FromHandle(static_cast<HPEN>(SelectObject(pen ? pen->m_hObject : nullptr))); }
CBrush* CDC::SelectObject(CBrush* brush) {
    return CBrush::FromHandle(static_cast<HBRUSH>(SelectObject(brush ? brush->m_hObject : nullptr)));
}
CFont* CDC::SelectObject(CFont* font) { return CFont::FromHandle(static_cast<HFONT>(SelectObject(font ? font->m_hObject : nullptr))); }
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return CBitmap::FromHandle(static_cast<HBITMAP>(SelectObject(bitmap ? bitmap->m_hObject : nullptr)));
}
int CDC::SelectObject(CRgn* region) {
    int kind = ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
    return kind;
}
CGdiObject* CDC::SelectObject(CGdiObject* object) {
    return CGdiObject::FromHandle(SelectObject(object ? object->m_hObject : nullptr));
}
CGdiObject* CDC::SelectStockObject(int index) { return CGdiObject::FromHandle(SelectObject(GetStockObject(index))); }

CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(GetCurrentObject(m_hAttribDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle(static_cast<HBRUSH>(GetCurrentObject(m_hAttribDC, OBJ_BRUSH))); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(GetCurrentObject(m_hAttribDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle(static_cast<HBITMAP>(GetCurrentObject(m_hDC, OBJ_BITMAP))); }

COLORREF CDC::SetTextColor(COLORREF color) {
    COLORREF old = ::SetTextColor(m_hDC, color);
    if (m_hAttribDC && m_hAttribDC != m_hDC) old = ::SetTextColor(m_hAttribDC, color);
    return old;
}
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
COLORREF CDC::SetBkColor(COLORREF color) {
    COLORREF old = ::SetBkColor(m_hDC, color);
    if (m_hAttribDC && m_hAttribDC != m_hDC) old = ::SetBkColor(m_hAttribDC, color);
    return old;
}
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
int CDC::SetBkMode(int mode) {
    int old = ::SetBkMode(m_hDC, mode);
    if (m_hAttribDC && m_hAttribDC != m_hDC) old = ::SetBkMode(m_hAttribDC, mode);
    return old;
}
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
int CDC::SetROP2(int mode) {
    int old = ::SetROP2(m_hDC, mode);
    if (m_hAttribDC && m_hAttribDC != m_hDC) old = ::SetROP2(m_hAttribDC, mode);
    return old;
}
int CDC::GetROP2() const { return ::GetROP2(m_hAttribDC); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
UINT CDC::SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
UINT CDC::GetTextAlign() const { return m_hAttribDC ? m_hAttribDC->st.textAlign : 0; }

int CDC::SetMapMode(int mode) {
    (void)mode;
    // Logical units are always pixels, so the mode asked for is ignored and MM_TEXT is reported as
    // the old one.
    return MM_TEXT;
}
CPoint CDC::SetWindowOrg(int x, int y) {
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    if (m_hAttribDC && m_hAttribDC != m_hDC) ::SetWindowOrgEx(m_hAttribDC, x, y, nullptr);
    return CPoint(old);
}
CPoint CDC::GetWindowOrg() const { return m_hDC ? CPoint(m_hDC->st.windowOrg) : CPoint(); }
CPoint CDC::OffsetWindowOrg(int dx, int dy) {
    // With both contexts shifted by SetWindowOrg, the new origin is worked out from the output
    // context's old one.
    CPoint o = GetWindowOrg();
    return SetWindowOrg(o.x + dx, o.y + dy);
}
CPoint CDC::SetViewportOrg(int x, int y) {
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    if (m_hAttribDC && m_hAttribDC != m_hDC) ::SetViewportOrgEx(m_hAttribDC, x, y, nullptr);
    return CPoint(old);
}
CPoint CDC::GetViewportOrg() const { return m_hDC ? CPoint(m_hDC->st.viewportOrg) : CPoint(); }
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    CPoint o = GetViewportOrg();
    return SetViewportOrg(o.x + dx, o.y + dy);
}
CPoint CDC::SetBrushOrg(int x, int y) {
    if (!m_hDC) return CPoint();
    CPoint old(m_hDC->st.brushOrg);
    m_hDC->st.brushOrg = POINT{x, y};
    return old;
}
CPoint CDC::GetBrushOrg() const { return m_hDC ? CPoint(m_hDC->st.brushOrg) : CPoint(); }

void CDC::LPtoDP(LPPOINT points, int count) const {
    if (!m_hDC || !points) return;
    for (int i = 0; i < count; ++i) points[i] = ToDevice(m_hDC->st, points[i].x, points[i].y);
}
void CDC::LPtoDP(LPRECT rect) const {
    if (m_hDC && rect) *rect = ToDevice(m_hDC->st, *rect);
}
void CDC::DPtoLP(LPPOINT points, int count) const {
    if (!m_hDC || !points) return;
    const DcState& st = m_hDC->st;
    // The reverse of ToDevice: with window origin 10 and viewport origin -50, device x 40 gives 40
    // + 10 + 50 = 100.
    for (int i = 0; i < count; ++i)
        points[i] = POINT{points[i].x + st.windowOrg.x - st.viewportOrg.x, points[i].y + st.windowOrg.y - st.viewportOrg.y};
}
void CDC::DPtoLP(LPRECT rect) const {
    if (!rect) return;
    // A RECT is four consecutive LONGs, laid out like two POINTs, so its corners are converted as
    // a pair of points.
    DPtoLP(reinterpret_cast<LPPOINT>(rect), 2);
}

// A region selected for clipping is in device coordinates.
int CDC::SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr); }
int CDC::IntersectClipRect(int left, int top, int right, int bottom) { return ::IntersectClipRect(m_hDC, left, top, right, bottom); }
int CDC::GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
BOOL CDC::PtVisible(int x, int y) const {
    if (!m_hDC) return FALSE;
    PixelView v = Target(m_hDC);
    POINT p = ToDevice(m_hDC->st, x, y);
    return Visible(m_hDC, v, p.x, p.y) ? TRUE : FALSE;
}
BOOL CDC::RectVisible(LPCRECT rect) const {
    if (!m_hDC || !rect) return FALSE;
    RECT box;
    if (::GetClipBox(m_hDC, &box) == NULLREGION) return FALSE;
    // GetClipBox answers in logical coordinates, so the rectangle is compared without conversion.
    // The test is against the box around the clip, not its separate parts.
    return Empty(Intersect(box, Normalized(*rect))) ? FALSE : TRUE;
}

CPoint CDC::MoveTo(int x, int y) {
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
CPoint CDC::GetCurrentPosition() const { return m_hDC ? CPoint(m_hDC->st.position) : CPoint(); }
BOOL CDC::Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
BOOL CDC::Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
BOOL CDC::Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }
BOOL CDC::Ellipse(int left, int top, int right, int bottom) { return ::Ellipse(m_hDC, left, top, right, bottom); }
void CDC::FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr); }
// As in MFC, the background colour stays set to this colour afterwards, which also affects later
// text and hatches. No brush and no raster operation takes part.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    if (!m_hDC || !rect) return;
    ::SetBkColor(m_hDC, color);
    PixelView v = Target(m_hDC);
    if (!v) return;
    std::uint32_t p = PixelOf(color);
    if (IsMonochrome(m_hDC)) p = ToMonochrome(p);
    ForSpans(m_hDC, v, Normalized(ToDevice(m_hDC->st, *rect)),
             [&](std::uint32_t* row, int, int x0, int x1) { std::fill(row + x0, row + x1, p); });
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}
void CDC::FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr); }
void CDC::InvertRect(LPCRECT rect) { ::InvertRect(m_hDC, rect); }
void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    if (!rect) return;
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    // The top and left lines stop one pixel short, leaving the top-right and bottom-left corners
    // to the second colour.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    // A width of -1 is turned round by FillSolidRect: with x = 0 and cx = 10 it covers column 9,
    // the last one inside. The bottom line works in the same way.
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}
void CDC::DrawFocusRect(LPCRECT rect) {
    if (!m_hDC || !rect) return;
    PixelView v = Target(m_hDC);
    if (!v) return;
    RECT r = Normalized(ToDevice(m_hDC->st, *rect));
    if (Empty(r)) return;
    // Every other pixel of the frame, by XOR.
    ForSpans(m_hDC, v, r, [&](std::uint32_t* row, int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            const bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
            // Drawing the same focus rectangle again removes it. The dots depend on device
            // coordinates, so the second call must use the same origin and the same rectangle.
            if (edge && ((x + y) % 2 == 0)) row[x] ^= 0xFFFFFFu;
        }
    });
}
void CDC::DrawDragRect(LPCRECT rect, SIZE size, LPCRECT lastRect, SIZE sizeLast, CBrush* brush, CBrush* brushLast) {
    if (!m_hDC) return;
    HBRUSH b = brush && brush->m_hObject ? static_cast<HBRUSH>(brush->m_hObject) : HalftoneBrush();
    HBRUSH bl = brushLast && brushLast->m_hObject ? static_cast<HBRUSH>(brushLast->m_hObject) : b;
    // The last frame is inverted again first, which erases it, and then the new one is drawn. For
    // this to work the caller must pass the rectangle, size and brush used last time, and nothing
    // may have painted over the frame in between.
    if (lastRect) InvertFrame(m_hDC, *lastRect, sizeLast, bl);
    if (rect) InvertFrame(m_hDC, *rect, size, b);
}
COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, rop);
}
BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int widthSrc, int heightSrc, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, widthSrc, heightSrc, rop);
}
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }
BOOL CDC::GradientFill(TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode) {
    return ::GradientFill(m_hDC, vertices, vertexCount, mesh, meshCount, mode);
}
BOOL CDC::DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) {
    Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
    // The context is detached and handed to EndPaint, which deletes it and tells the observer. If
    // the caller has already detached it, the handle is null and EndPaint deletes nothing.
    m_ps.hdc = Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
// Detach keeps the base destructor from deleting the context a second time. ReleaseDC deletes it
// and reports the window's new picture.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

// ---- the bitmap members that need a context ----
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    if (m_hObject) return FALSE;
    HBITMAP b = ::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height);
    return b ? Attach(b) : FALSE;
}

BOOL CBitmap::LoadBitmap(UINT resourceId) {
    if (m_hObject) return FALSE;
    int w = 0, h = 0;
    const std::uint32_t* px = nullptr;
    if (!FindBitmapResource(resourceId, &w, &h, &px)) return FALSE;
    HBITMAP b = NewBitmap(w, h, 32, 0);
    // The registered pixels are copied, so drawing on the loaded bitmap does not change the
    // resource.
    std::copy_n(px, static_cast<std::size_t>(w) * static_cast<std::size_t>(h), b->pixels.data());
    return Attach(b);
}

BOOL CGdiObject::CreateStockObject(int index) {
    HGDIOBJ h = GetStockObject(index);
    if (!h || m_hObject) return FALSE;
    m_hObject = h;
    // Marks the object as not owned, since the stock object is shared with the rest of the
    // program.
    borrowed_ = true;
    return TRUE;
}

// ---- resources ----
namespace {
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
struct Resources {
    std::mutex mutex;
    std::map<UINT, Image> bitmaps;
    std::map<UINT, Image> icons;
};
Resources& TheResources() {
    static Resources* r = new Resources;
    return *r;
}
}  // namespace

namespace platform::gdi {

void RegisterBitmapResource(UINT id, int width, int height, const std::uint32_t* pixels) {
    // Null pixels are accepted just for a picture without area, where nothing is copied.
    if (width < 0 || height < 0 || (!pixels && width * height > 0)) return;
    Resources& r = TheResources();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Registering an id again replaces its picture, and pointers handed out earlier by
    // FindBitmapResource must not be used after that.
    Image& i = r.bitmaps[id];
    i.width = width;
    i.height = height;
    i.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

bool FindBitmapResource(UINT id, int* width, int* height, const std::uint32_t** pixels) {
    Resources& r = TheResources();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.bitmaps.find(id);
    if (it == r.bitmaps.end()) return false;
    *width = it->second.width;
    *height = it->second.height;
    *pixels = it->second.pixels.data();
    // The pointer given out leads into the registry's own storage and is used after the lock is
    // let go. Map entries keep their place when others are added, so it holds until the same id is
    // registered again.
    return true;
}

void RegisterIconResource(UINT id, int width, int height, const std::uint32_t* argb) {
    if (width < 0 || height < 0 || (!argb && width * height > 0)) return;
    Resources& r = TheResources();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Icons have a map of their own, so an icon and a bitmap may share an id. Their words keep the
    // opacity in the top byte, which DrawIcon reads.
    Image& i = r.icons[id];
    i.width = width;
    i.height = height;
    i.pixels.assign(argb, argb + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

bool FindIconResource(UINT id, int* width, int* height, const std::uint32_t** argb) {
    Resources& r = TheResources();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.icons.find(id);
    // The output arguments are left untouched when the id is unknown.
    if (it == r.icons.end()) return false;
    *width = it->second.width;
    *height = it->second.height;
    *argb = it->second.pixels.data();
    return true;
}

}  // namespace platform::gdi
