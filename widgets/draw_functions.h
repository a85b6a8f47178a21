// Lunvar's drawing functions: colour gradients and a three-dimensional pipe
// made of two gradients, a bitmap copied, tiled or stretched into a
// rectangle, text horizontal, upside down or at plus and minus 90 degrees,
// and outlined text. The gradient, bitmap and the four rotated-text
// functions draw through an off-screen context (CExMemDC) over the given
// rectangle, so nothing outside the rectangle changes; the outlined text
// goes straight into the caller's context.
//
// Colours are COLORREF values: red in the low byte, then green, then blue.
// The context, rectangle and bitmap stay the caller's.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/ui/cstring.h"

// Bands of one pixel from `from` towards `to` (top down when vertical is
// non-zero, else left to right), at most `length` of them and at most the
// rectangle's extent + 1; the rest of the rectangle takes `rest`.
// 0 for a degenerate rectangle, else 1.
int DrawGradient(CDC* dc, const RECT& rect, COLORREF from, COLORREF to, COLORREF rest, int length,
                 const int& vertical);
// Two gradients, outer to inner and back, meeting at `ratio` of the width
// (horizontal non-zero) or height. 0 for a null context, else 1.
int DrawPipeRect(CDC* dc, CRect& rect, COLORREF outer, COLORREF inner, double ratio, int horizontal);
int DrawPipe(CDC* dc, CRect& rect, COLORREF outer, BYTE grey, double ratio, int horizontal);
// Mode 1: the bitmap's top-left part unscaled; 2: tiled; others: stretched.
// 1 drawn, 0 on failure.
int DrawBitmap(CDC* dc, CBitmap* bitmap, const RECT& rect, BYTE mode);

// Text in the context's font, on the pixels already there: horizontal
// (DrawXText), upside down (DrawXFText), turned up (DrawYText) and turned
// down (DrawYFText). Of the format, DT_RIGHT and DT_CENTER place the
// rotated texts.
void DrawXText(CDC* dc, const CString& text, const RECT& rect, UINT format);
void DrawXFText(CDC* dc, const CString& text, const RECT& rect, UINT format);
void DrawYText(CDC* dc, const CString& text, const RECT& rect, UINT format);
void DrawYFText(CDC* dc, const CString& text, const RECT& rect, UINT format);

// Text with a one-pixel outline, on a transparent background.
void TransTextOut(CDC* dc, int x, int y, const char* text, COLORREF outline, COLORREF color);
void TransDrawText(CDC* dc, const RECT& rect, const char* text, COLORREF outline, COLORREF color, UINT format);

namespace lunvar {
// Where a rotated text function draws: the rectangle as it is changed for
// a text measured tw wide and th high (DrawXFText: escapement 1800,
// DrawYText: 900, DrawYFText: -900).
enum class TextTurn { UpsideDown, Up, Down };
RECT TurnedTextRect(TextTurn turn, const RECT& rect, UINT format, int tw, int th);
}  // namespace lunvar
