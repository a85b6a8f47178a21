// The plain values and records of the drawing layer: colours and raster
// operations, pen, brush, font and bitmap descriptions, device-independent
// bitmaps, text-drawing flags and the handle records behind the drawing
// objects. Handles are plain records of their own (nothing of the graphics
// libraries underneath shows here); device contexts are opaque.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/win_types.h"

class CGdiObject;

// ---- raster operations of BitBlt, StretchBlt and PatBlt (ternary: pattern, source, destination) ----
constexpr DWORD SRCCOPY = 0x00CC0020;      // S
constexpr DWORD SRCPAINT = 0x00EE0086;     // S | D
constexpr DWORD SRCAND = 0x008800C6;       // S & D
constexpr DWORD SRCINVERT = 0x00660046;    // S ^ D
constexpr DWORD SRCERASE = 0x00440328;     // S & ~D
constexpr DWORD NOTSRCCOPY = 0x00330008;   // ~S
constexpr DWORD NOTSRCERASE = 0x001100A6;  // ~(S | D)
constexpr DWORD MERGECOPY = 0x00C000CA;    // P & S
constexpr DWORD MERGEPAINT = 0x00BB0226;   // ~S | D
constexpr DWORD PATCOPY = 0x00F00021;      // P
constexpr DWORD PATPAINT = 0x00FB0A09;     // P | ~S | D
constexpr DWORD PATINVERT = 0x005A0049;    // P ^ D
constexpr DWORD DSTINVERT = 0x00550009;    // ~D
constexpr DWORD BLACKNESS = 0x00000042;    // 0
constexpr DWORD WHITENESS = 0x00FF0062;    // 1
// Every other ternary code works too: its bits 16..23 are the truth table,
// bit (P << 2 | S << 1 | D) giving the result for those inputs.

// ---- binary raster operations of pens (SetROP2) ----
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// ---- background modes, mapping mode, stretch modes ----
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int MM_TEXT = 1;
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;

// ---- pens ----
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_STYLE_MASK = 0x0F;

// ---- brushes ----
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0;   // -----
constexpr int HS_VERTICAL = 1;     // |||||
constexpr int HS_FDIAGONAL = 2;    // \\\\\ (top left to bottom right)
constexpr int HS_BDIAGONAL = 3;    // ///// (bottom left to top right)
constexpr int HS_CROSS = 4;        // +++++
constexpr int HS_DIAGCROSS = 5;    // xxxxx

// ---- stock objects (GetStockObject, CDC::SelectStockObject) ----
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// ---- fonts ----
constexpr int LF_FACESIZE = 32;
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

struct LOGFONTA {
    LONG lfHeight;        // < 0: character height in pixels; > 0: cell height; 0: the default
    LONG lfWidth;
    LONG lfEscapement;    // tenths of a degree, counter-clockwise: 0, 900, -900 (2700), 1800
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTA;
using LPLOGFONT = LOGFONTA*;
using LPLOGFONTA = LOGFONTA*;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;
using LPTEXTMETRIC = TEXTMETRICA*;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // x is the width
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;     // BS_...
    COLORREF lbColor;
    std::uintptr_t lbHatch;  // HS_... for BS_HATCHED
};

// ---- bitmaps and device-independent bitmaps ----
struct BITMAP {
    LONG bmType;        // 0
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;  // bytes of one row (rows padded to 16 bits)
    WORD bmPlanes;      // 1
    WORD bmBitsPixel;   // 1 (monochrome) or 32
    void* bmBits;       // the pixels of a DIB section, else null
};
using LPBITMAP = BITMAP*;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
    DWORD biSize;           // sizeof(BITMAPINFOHEADER)
    LONG biWidth;
    LONG biHeight;          // > 0: bottom-up rows; < 0: top-down rows
    WORD biPlanes;          // 1
    WORD biBitCount;        // 1, 4, 8, 16 (5-5-5), 24 or 32
    DWORD biCompression;    // BI_RGB (BI_BITFIELDS read as BI_RGB for 16 and 32 bits)
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;        // colours of the table; 0: 2^biBitCount for 1, 4 and 8 bits
    DWORD biClrImportant;
};
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

// The header followed by the colour table (1, 4, 8 bits per pixel). A caller
// with a longer table allocates the record with room for it.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

// Rows of a DIB are padded to four bytes.
constexpr LONG DibRowBytes(LONG width, WORD bitCount) {
    return ((width * static_cast<LONG>(bitCount) + 31) / 32) * 4;
}

// ---- gradients (GradientFill) ----
using COLOR16 = unsigned short;
struct TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;    // 0x0000 .. 0xFF00
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};
struct GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
};
constexpr ULONG GRADIENT_FILL_RECT_H = 0;
constexpr ULONG GRADIENT_FILL_RECT_V = 1;

// ---- DrawText flags ----
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;     // with DT_SINGLELINE
constexpr UINT DT_BOTTOM = 0x00000008;      // with DT_SINGLELINE
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;    // measure only: the rectangle gets the text's size
constexpr UINT DT_NOPREFIX = 0x00000800;    // without it "&x" underlines x and "&&" is "&"
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;

// ---- TextOut alignment (SetTextAlign) ----
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// ---- ExtTextOut ----
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// ---- DrawEdge, DrawFocusRect, DrawFrameControl are not provided. ----

// ---- GetDeviceCaps ----
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int TECHNOLOGY = 2;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int RC_BITBLT = 1;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;
constexpr int RC_DI_BITMAP = 0x0080;

// ---- regions ----
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// ---- GetObjectType ----
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_MEMDC = 10;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- handle records ----
// Every drawing object is one of these records, made and freed by its
// CGdiObject (or by the Create.../DeleteObject functions). A record that is
// selected into a device context when it is deleted goes when the last
// context lets it go. Stock records are never freed.
struct HGDIOBJ__ {
    explicit HGDIOBJ__(DWORD type_) : type(type_) {}
    virtual ~HGDIOBJ__();
    HGDIOBJ__(const HGDIOBJ__&) = delete;
    HGDIOBJ__& operator=(const HGDIOBJ__&) = delete;

    const DWORD type;              // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION
    bool stock = false;
    int selections = 0;            // device contexts that hold it selected
    bool deletePending = false;
    CGdiObject* owner = nullptr;   // the object that made it, while that lives
    CGdiObject* wrapper = nullptr; // a borrowed object made by CGdiObject::FromHandle (owned here)
};
using HGDIOBJ = HGDIOBJ__*;

struct HPEN__ : HGDIOBJ__ {
    HPEN__() : HGDIOBJ__(OBJ_PEN) {}
    int style = PS_SOLID;
    int width = 0;                 // 0 and 1: one pixel
    COLORREF color = 0;
};
using HPEN = HPEN__*;

struct HBITMAP__;

struct HBRUSH__ : HGDIOBJ__ {
    HBRUSH__() : HGDIOBJ__(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;            // BS_SOLID, BS_HATCHED (the lines' colour)
    int hatch = 0;                 // BS_HATCHED
    // BS_PATTERN: a copy of the pattern bitmap's pixels (the bitmap may go).
    int patternWidth = 0;
    int patternHeight = 0;
    bool patternMonochrome = false;  // 0 pixels take the text colour, 1 pixels the background colour
    std::vector<std::uint32_t> pattern;  // 0x00RRGGBB, rows top-down
};

struct HFONT__ : HGDIOBJ__ {
    HFONT__() : HGDIOBJ__(OBJ_FONT) {}
    LOGFONTA lf{};
};
using HFONT = HFONT__*;

// Pixels are 32-bit words 0x00RRGGBB, stride = width words, rows top-down
// (a bottom-up 32-bit DIB section keeps its rows bottom-up: row y of the
// picture is memory row height - 1 - y). A monochrome bitmap holds only
// 0x000000 (bit 0) and 0xFFFFFF (bit 1).
struct HBITMAP__ : HGDIOBJ__ {
    HBITMAP__() : HGDIOBJ__(OBJ_BITMAP) {}
    int width = 0;
    int height = 0;
    int bitsPixel = 32;            // 1 or 32
    bool dibSection = false;
    bool bottomUp = false;
    std::vector<std::uint32_t> pixels;
    std::uint32_t* row(int y) {
        return pixels.data() + static_cast<std::size_t>(bottomUp ? height - 1 - y : y) * static_cast<std::size_t>(width);
    }
};
using HBITMAP = HBITMAP__*;

struct HRGN__ : HGDIOBJ__ {
    HRGN__() : HGDIOBJ__(OBJ_REGION) {}
    std::vector<RECT> rects;       // the union of these rectangles (none: empty)
};
using HRGN = HRGN__*;

struct HDC__;  // a device context: opaque
using HDC = HDC__*;
