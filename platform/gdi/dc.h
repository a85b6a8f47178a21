// Device contexts: where drawing happens. A memory context draws into the
// bitmap selected into it; a window's contexts (CPaintDC, CClientDC,
// CWindowDC) draw into that window's surface, which the window backend shows
// (headless, the surface is still there for tests to read).
//
// Everything is done on 32-bit pixels (0x00RRGGBB): fills, lines, blits and
// their raster operations, clipping; shapes and text are rasterised by the
// drawing library underneath. Coordinates are logical: device = logical -
// window origin + viewport origin (MM_TEXT only). Contexts belong to the
// user-interface thread.
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/ui/cstring.h"

class CWnd;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// ---- the plain interface on handles ----
HDC CreateCompatibleDC(HDC dc);        // a memory context holding a 1 x 1 monochrome bitmap
BOOL DeleteDC(HDC dc);
HDC GetDC(HWND window);                // the window's client area (null: a context on no surface)
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // regions: use SelectClipRgn
HGDIOBJ GetCurrentObject(HDC dc, UINT type);   // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A 32-bit top-down DIB section (biHeight < 0) shares its pixels with the
// caller (*bits); other formats are converted once into a new bitmap and
// *bits is null.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
constexpr DWORD CBM_INIT = 4;
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
              UINT usage);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
UINT SetTextAlign(HDC dc, UINT align);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);     // saved < 0: relative to the newest
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, LPRECT rect);

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Polyline(HDC dc, const POINT* points, int count);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the surface or the clip

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                int heightSrc, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// The lines drawn (scans), 0 on failure. Bit depths 1, 4, 8 (colour table),
// 16 (5-5-5), 24, 32; a negative biHeight is a top-down DIB.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);
BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode);

BOOL TextOut(HDC dc, int x, int y, LPCTSTR text, int length);
inline BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) { return TextOut(dc, x, y, text, length); }
int DrawText(HDC dc, LPCTSTR text, int length, LPRECT rect, UINT format);
inline int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
    return DrawText(dc, text, length, rect, format);
}
BOOL GetTextExtentPoint32(HDC dc, LPCTSTR text, int length, SIZE* size);
inline BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
    return GetTextExtentPoint32(dc, text, length, size);
}
BOOL GetTextMetrics(HDC dc, TEXTMETRICA* metrics);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
int GetDeviceCaps(HDC dc, int index);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXICON = 11;   // icons are 32 x 32
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
int GetSystemMetrics(int index);

// A static control that shows the icon its text names ("#128"), drawn by the backend.
constexpr DWORD SS_ICON = 0x3;

// ---- MFC-shaped classes ----
class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;         // where output goes
    HDC m_hAttribDC = nullptr;   // where attributes are read (usually the same)
    BOOL m_bPrinting = FALSE;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // The object bound to a context (a borrowed one kept with the context when none is).
    static CDC* FromHandle(HDC dc);

    BOOL Attach(HDC dc);
    HDC Detach();
    virtual void SetAttribDC(HDC dc) { m_hAttribDC = dc; }
    virtual void SetOutputDC(HDC dc) { m_hDC = dc; }
    virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
    virtual void ReleaseOutputDC() { m_hDC = nullptr; }
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    BOOL IsPrinting() const { return m_bPrinting; }
    int GetDeviceCaps(int index) const;

    int SaveDC();
    BOOL RestoreDC(int saved);

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    virtual CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* region);  // the region's kind (SIMPLEREGION ...), ERROR on failure
    CGdiObject* SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object);
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    virtual COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    virtual COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    int SetStretchBltMode(int mode);
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const;

    int SetMapMode(int mode);  // MM_TEXT only; the previous mode
    int GetMapMode() const { return MM_TEXT; }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const;
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const;
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    CPoint GetBrushOrg() const;
    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;

    // Clipping (logical coordinates in, the region's kind out).
    int SelectClipRgn(CRgn* region);  // null: no clipping
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect) { return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom); }
    int GetClipBox(LPRECT rect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
    BOOL RectVisible(LPCRECT rect) const;

    // Lines and shapes: the pen draws outlines, the brush fills.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);  // the end point itself is not drawn
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(LPCRECT rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
    void FillRect(LPCRECT rect, CBrush* brush);
    void FillSolidRect(LPCRECT rect, COLORREF color);  // sets the background colour, as MFC does
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void InvertRect(LPCRECT rect);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(LPCRECT rect);  // a dotted frame by XOR: drawn twice it is gone
    // Inverts (PATINVERT with the brush, default the 50 % grey pattern) the
    // frame band of thickness size inside rect, and the one of lastRect:
    // the old frame disappears and the new one appears in one step.
    void DrawDragRect(LPCRECT rect, SIZE size, LPCRECT lastRect, SIZE sizeLast, CBrush* brush = nullptr,
                      CBrush* brushLast = nullptr);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    BOOL SetPixelV(int x, int y, COLORREF color) { return SetPixel(x, y, color) != CLR_INVALID; }
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }

    // Blits: any ternary raster operation (SRCCOPY, SRCINVERT, PATINVERT ...).
    // A monochrome source drawn into a colour context: 0 bits take the text
    // colour, 1 bits the background colour; a colour source into a
    // monochrome one: the background colour becomes 1, the rest 0. Sizes
    // of 0 draw nothing; a negative width or height of StretchBlt mirrors.
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int widthSrc, int heightSrc,
                    DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL GradientFill(TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode);

    // Text, in the selected font, the text colour, and (OPAQUE) on the
    // background colour. Rotated fonts (escapement) turn the text about its
    // reference point, the top-left corner of the unturned text.
    BOOL TextOut(int x, int y, LPCTSTR text, int length);
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT length, const int* dx = nullptr);
    // length -1: up to the terminating zero. Returns the text's height;
    // with DT_CALCRECT the rectangle gets the text's extent instead.
    int DrawText(LPCTSTR text, int length, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format) {
        return DrawText(text.GetString(), text.GetLength(), rect, format);
    }
    // The unturned size of one line of text.
    CSize GetTextExtent(LPCTSTR text, int length) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }
    CSize GetOutputTextExtent(LPCTSTR text, int length) const { return GetTextExtent(text, length); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(LPTEXTMETRIC metrics) const;
    BOOL GetOutputTextMetrics(LPTEXTMETRIC metrics) const { return GetTextMetrics(metrics); }
    int GetTextFace(int count, LPTSTR faceName) const;

    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }

private:
    bool borrowed_ = false;  // made by FromHandle: never deletes the context
    friend struct HDC__;
};

// The client area of a window during WM_PAINT: begins painting on
// construction and ends it on destruction (the backend then shows the
// surface).
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd = nullptr;
};

// The client area of a window outside WM_PAINT.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// The whole window (for our windows the same surface as the client area).
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* window);
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;
};
