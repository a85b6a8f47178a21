/*
 * Paints gradients, pipes, bitmaps and text, keeping no state between calls. Gradients, bitmaps
 * and the turned texts each wrap the caller's context in a CExMemDC and give it the rectangle
 * before drawing. A pipe is two gradients side by side. The four turned-text functions differ in
 * the angle, format and target rectangle they hand to one shared helper. The outlined texts draw
 * directly into the caller's context, so they restore its background mode and text colour
 * themselves.
 */
#include "widgets/draw_functions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "widgets/ex_mem_dc.h"

namespace {

// One channel of a gradient band: the low 8 bits of trunc(start + i * step),
// all in single precision.
int BandChannel(BYTE start, int i, float step) {
    return static_cast<int>(static_cast<float>(i) * step + static_cast<float>(start)) & 0xFF;
}

void FillBand(CDC& dc, const RECT& band, COLORREF color) {
    CBrush brush(color);
    dc.FillRect(&band, &brush);
}

// Copies the caller's pixels under the rectangle into the off-screen
// context, turns its font by `escapement` and draws the text into the
// rectangle `place` gives for the measured text.
template <class Place>
void DrawTurnedText(CDC* dc, const CString& text, const RECT& rect, int escapement, bool measure, UINT format,
                    Place place) {
    if (!dc) return;
    CExMemDC memDC(dc);
    CRect area(rect);
    memDC.SetDrawRect(area);
    // The text is laid over the existing picture, so the off-screen context needs the caller's
    // pixels first. The max calls turn a negative extent into an empty copy.
    memDC.BitBlt(area.left, area.top, std::max(0, area.Width()), std::max(0, area.Height()), dc, area.left, area.top,
                 SRCCOPY);

    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    // Escapement counts tenths of a degree counterclockwise, so 900 runs upwards. The other traits
    // come from the current font; with none, the zeroed description leaves the choice to GDI.
    if (CFont* current = memDC.GetCurrentFont()) current->GetLogFont(&lf);
    lf.lfEscapement = escapement;
    lf.lfOrientation = 0;
    CFont turned;
    turned.CreateFontIndirect(&lf);
    CFont* old = memDC.SelectObject(&turned);

    int tw = 0, th = 0;
    if (measure) {
        CRect extent(0, 0, 0, 0);
        memDC.DrawText(text, &extent, DT_CALCRECT);
        tw = extent.Width();
        th = extent.Height();
    }
    RECT target = place(tw, th);
    memDC.DrawText(text, &target, format);

    // The font must be out of the context before it is deleted.
    memDC.SelectObject(old);
    turned.DeleteObject();
}

// ratio x extent as a split position inside [0, extent]: a ratio outside
// 0..1 (or not a number) cannot put the split, and so the drawing, outside
// the rectangle.
int SplitAt(LONG extent, double ratio) {
    double at = static_cast<double>(extent) * ratio;
    // Written as a negation because comparisons with NaN are false, so NaN also gives 0.
    if (!(at > 0)) return 0;
    if (at >= static_cast<double>(extent)) return extent;
    return static_cast<int>(at);
}

}  // namespace

int DrawGradient(CDC* dc, const RECT& rect, COLORREF from, COLORREF to, COLORREF rest, int length,
                 const int& vertical) {
    if (!dc) return 0;
    // A rectangle turned inside out has nothing to paint.
    if (rect.right < rect.left || rect.bottom < rect.top) return 0;
    const long long across = static_cast<long long>(rect.right) - rect.left + 1;
    const long long along = static_cast<long long>(rect.bottom) - rect.top + 1;
    long long n;
    if (vertical) {
        n = std::min<long long>(length, along);
        if (across == 0) return 0;
    } else {
        n = std::min<long long>(length, across);
        if (along == 0) return 0;
    }
    // No bands for a length of 0 or below: nothing to divide by, and the
    // rest colour fills the whole rectangle.
    if (n < 0) n = 0;

    CExMemDC memDC(dc);
    CRect area(rect);
    memDC.SetDrawRect(area);

    float stepR = 0, stepG = 0, stepB = 0;
    // The step divides by the number of bands, so the last band stops one step short of `to`: a
    // channel going from 0 to 255 in 5 bands takes 0, 51, 102, 153 and 204.
    if (n > 0) {
        stepR = static_cast<float>(GetRValue(to) - GetRValue(from)) / static_cast<float>(n);
        stepG = static_cast<float>(GetGValue(to) - GetGValue(from)) / static_cast<float>(n);
        stepB = static_cast<float>(GetBValue(to) - GetBValue(from)) / static_cast<float>(n);
    }
    const int bands = static_cast<int>(n);
    for (int i = 0; i < bands; ++i) {
        RECT band = vertical ? RECT{rect.left, rect.top + i, rect.right, rect.top + i + 1}
                             : RECT{rect.left + i, rect.top, rect.left + i + 1, rect.bottom};
        FillBand(memDC, band,
                 RGB(BandChannel(GetRValue(from), i, stepR), BandChannel(GetGValue(from), i, stepG),
                     BandChannel(GetBValue(from), i, stepB)));
    }
    // The rest starts right after the last band. With top 0 and bottom 10, 3 bands leave 3 to 10
    // for it; with 11 bands the test 10 > 10 fails and nothing is filled.
    if (vertical) {
        if (rect.bottom > rect.top + bands - 1) FillBand(memDC, RECT{rect.left, rect.top + bands, rect.right, rect.bottom}, rest);
    } else {
        if (rect.right > rect.left + bands - 1) FillBand(memDC, RECT{rect.left + bands, rect.top, rect.right, rect.bottom}, rest);
    }
    return 1;
}

// For a width of 200 and a ratio of 0.25, the first gradient gets 50 bands and the second,
// starting at 50, gets 150. A negative width puts the split at 0 and nothing is painted, yet the
// result is 1, as the gradients' return values are not used.
int DrawPipeRect(CDC* dc, CRect& rect, COLORREF outer, COLORREF inner, double ratio, int horizontal) {
    if (!dc) return 0;
    if (horizontal) {
        const int width = rect.right - rect.left;
        const int split = width < 0 ? 0 : SplitAt(width, ratio);
        DrawGradient(dc, RECT{rect.left, rect.top, rect.left + split, rect.bottom}, outer, inner, inner, split, 0);
        DrawGradient(dc, RECT{rect.left + split, rect.top, rect.right, rect.bottom}, inner, outer, outer, width - split,
                     0);
    } else {
        const int height = rect.bottom - rect.top;
        const int split = height < 0 ? 0 : SplitAt(height, ratio);
        DrawGradient(dc, RECT{rect.left, rect.top, rect.right, rect.top + split}, outer, inner, inner, split, 1);
        DrawGradient(dc, RECT{rect.left, rect.top + split, rect.right, rect.bottom}, inner, outer, outer,
                     height - split, 1);
    }
    return 1;
}

int DrawPipe(CDC* dc, CRect& rect, COLORREF outer, BYTE grey, double ratio, int horizontal) {
    return DrawPipeRect(dc, rect, outer, RGB(grey, grey, grey), ratio, horizontal);
}

int DrawBitmap(CDC* dc, CBitmap* bitmap, const RECT& rect, BYTE mode) {
    if (!dc || !bitmap) return 0;
    BITMAP bm;
    if (bitmap->GetBitmap(&bm) != static_cast<int>(sizeof bm)) return 0;
    // A bitmap without pixels has nothing to copy, tile or stretch.
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return 0;

    CExMemDC memDC(dc);
    CRect area(rect);
    memDC.SetDrawRect(area);
    CDC source;
    if (!source.CreateCompatibleDC(&memDC)) return 0;
    // GDI lets a bitmap be selected into one context at a time, so this fails while the caller
    // still has it selected elsewhere.
    CBitmap* old = source.SelectObject(bitmap);
    if (!old) return 0;

    const int width = area.Width(), height = area.Height();
    if (mode == 1) {
        memDC.BitBlt(area.left, area.top, width, height, &source, 0, 0, SRCCOPY);
    } else if (mode == 2) {
        // Rounded up so that the tiles reach the far edge: a width of 100 and a 32-pixel bitmap
        // give 131 / 32 = 4 columns, the last starting at 96.
        const int columns = width > 0 ? (width + bm.bmWidth - 1) / bm.bmWidth : 0;
        const int rows = height > 0 ? (height + bm.bmHeight - 1) / bm.bmHeight : 0;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                memDC.BitBlt(area.left + column * bm.bmWidth, area.top + row * bm.bmHeight, bm.bmWidth, bm.bmHeight,
                             &source, 0, 0, SRCCOPY);
    } else {
        memDC.StretchBlt(area.left, area.top, width, height, &source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    }
    source.SelectObject(old);
    return 1;
}

namespace lunvar {

// DrawText centres the text as if it were not turned, and GDI turns it about its starting point.
// The edges are therefore moved until that start falls where the turned text needs it. Left and
// right follow the text's own reading direction, so an upside-down text with DT_RIGHT ends at the
// left edge. DT_RIGHT wins over DT_CENTER.
RECT TurnedTextRect(TextTurn turn, const RECT& rect, UINT format, int tw, int th) {
    RECT r = rect;
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    const bool right = (format & DT_RIGHT) != 0;
    const bool center = !right && (format & DT_CENTER) != 0;
    switch (turn) {
        case TextTurn::UpsideDown:
            // With w = 100 and tw = 40, centring starts the text at (100 + 80 - 40) / 2 = 70 and
            // it runs back to 30. DT_RIGHT starts it at 40, ending at 0; otherwise it starts at
            // 100.
            r.right += right ? 3 * tw - w : center ? 2 * tw : tw + w;
            r.bottom += 2 * th;
            break;
        case TextTurn::Up:
            r.right += tw - th;
            // The start is (h + growth - th) / 2. For h = 100, tw = 40 and th = 10, centring adds
            // 50 and starts at 70, running up to 30; DT_RIGHT starts at 40 and ends at the top.
            r.bottom += right ? 2 * tw - h + th : center ? th + tw : th + h;
            break;
        case TextTurn::Down:
            r.right += th + tw;
            // DrawYFText passes no DT_VCENTER, so the top edge itself is the start: h = 100 and tw
            // = 40 give an offset of 60 for DT_RIGHT, 30 for centre, else 0.
            r.top += right ? h - tw : center ? (h - tw) / 2 : 0;
            break;
    }
    return r;
}

}  // namespace lunvar

// Here the caller's format reaches DrawText, with centring and single line added; the turned
// variants use it just to choose a rectangle.
void DrawXText(CDC* dc, const CString& text, const RECT& rect, UINT format) {
    DrawTurnedText(dc, text, rect, 0, false, format | DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                   [&](int, int) { return rect; });
}

void DrawXFText(CDC* dc, const CString& text, const RECT& rect, UINT format) {
    DrawTurnedText(dc, text, rect, 1800, true, DT_CENTER | DT_VCENTER | DT_SINGLELINE, [&](int tw, int th) {
        return lunvar::TurnedTextRect(lunvar::TextTurn::UpsideDown, rect, format, tw, th);
    });
}

void DrawYText(CDC* dc, const CString& text, const RECT& rect, UINT format) {
    DrawTurnedText(dc, text, rect, 900, true, DT_CENTER | DT_VCENTER | DT_SINGLELINE, [&](int tw, int th) {
        return lunvar::TurnedTextRect(lunvar::TextTurn::Up, rect, format, tw, th);
    });
}

void DrawYFText(CDC* dc, const CString& text, const RECT& rect, UINT format) {
    DrawTurnedText(dc, text, rect, -900, true, DT_CENTER | DT_SINGLELINE, [&](int tw, int th) {
        return lunvar::TurnedTextRect(lunvar::TextTurn::Down, rect, format, tw, th);
    });
}

namespace {
// The eight one-pixel shifts of the outline, in drawing order.
constexpr POINT kOutlineShifts[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
}  // namespace

// The outline has to come first: eight shifted copies in its colour, then the text on top, which
// leaves the one-pixel border visible. A null text counts as empty.
void TransTextOut(CDC* dc, int x, int y, const char* text, COLORREF outline, COLORREF color) {
    if (!dc) return;
    if (!text) text = "";
    const int length = static_cast<int>(std::strlen(text));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(outline);
    for (const POINT& shift : kOutlineShifts) dc->TextOut(x + shift.x, y + shift.y, text, length);
    dc->SetTextColor(color);
    dc->TextOut(x, y, text, length);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
}

void TransDrawText(CDC* dc, const RECT& rect, const char* text, COLORREF outline, COLORREF color, UINT format) {
    if (!dc) return;
    if (!text) text = "";
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(outline);
    for (const POINT& shift : kOutlineShifts) {
        // Each pass takes a fresh copy, so neither the shifts nor a format that makes DrawText
        // alter its rectangle add up.
        CRect moved(rect);
        moved.OffsetRect(shift.x, shift.y);
        dc->DrawText(text, -1, &moved, format);
    }
    dc->SetTextColor(color);
    CRect place(rect);
    dc->DrawText(text, -1, &place, format);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
}
