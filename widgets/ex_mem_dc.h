// CExMemDC: drawing without flicker. Made over a target device context, it
// is a memory context that starts with the target's pen, brush, font and
// colours; the caller sets the rectangle to paint (SetDrawRect), draws into
// it at the rectangle's own coordinates, and destroying the object copies
// that rectangle to the target in one block, leaving the rest of the target
// as it was. Over a printer context no memory context is made: drawing goes
// straight to the printer.
//
// Ownership: the target belongs to the caller and must outlive the object.
#pragma once

#include "platform/gdi/dc.h"

class CExMemDC : public CDC {
public:
    explicit CExMemDC(CDC* dc);
    ~CExMemDC() override;

    // 0 without a target, else 1. A rectangle with a negative width or height
    // paints nothing (it is taken as empty).
    int SetDrawRect(CRect& rect);

    operator CExMemDC*() { return this; }
    CExMemDC* operator->() { return this; }

private:
    CBitmap m_bitmap;                  // the off-screen picture (none until SetDrawRect)
    CBitmap* m_pOldBitmap = nullptr;   // what the picture replaced in the memory context
    CDC* m_pDC = nullptr;              // the target (not owned)
    CRect m_rect;                      // in the target's logical coordinates
    BOOL m_bMemDC = FALSE;             // TRUE: not a printer, a memory context is used
    CPen* m_pOldPen = nullptr;
    CBrush* m_pOldBrush = nullptr;
    CFont* m_pOldFont = nullptr;
};
