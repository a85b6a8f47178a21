/*
 * Holds images as matrices with a title and a few parameters, and keeps them in a list of
 * pointers. An image owns its matrix from constructor to destructor. The single removals of the
 * list just unlink an image without deleting it, so the caller must see to that, whereas RemoveAll
 * deletes the images still listed.
 */
#include "widgets/draw_image.h"

#include <cstring>
#include <new>

CDrawImage::CDrawImage(RAW_TYPE type, SIZE size) : m_hMatrix(MatrixAlloc(type, size.cx, size.cy)) {}

CDrawImage::~CDrawImage() {
    if (m_hMatrix != nullptr) {
        MatrixFree(m_hMatrix);
        m_hMatrix = nullptr;
    }
}

// The caller owns the returned image. The parameters and the matrix data carry over, the title
// does not.
CDrawImage* CDrawImage::Duplicate() {
    const RAW_TYPE type = MatrixGetType(m_hMatrix);
    SIZE size{0, 0};
    if (type == kMatrixTypeNone || !MatrixGetSize(m_hMatrix, &size)) return nullptr;
    auto* copy = new (std::nothrow) CDrawImage(type, size);
    if (copy == nullptr) return nullptr;
    // The constructor cannot report a failed allocation, so the handle is tested here.
    if (copy->m_hMatrix == nullptr) {
        delete copy;
        return nullptr;
    }
    copy->m_nLow = m_nLow;
    copy->m_nHigh = m_nHigh;
    copy->m_fParam1 = m_fParam1;
    copy->m_fParam2 = m_fParam2;
    copy->m_fParam3 = m_fParam3;
    copy->m_nFlag = m_nFlag;
    const auto lineSize = static_cast<std::size_t>(MatrixDataLineSize(m_hMatrix));
    // Copied row by row through the handle's row pointers. Both matrices have the same type and
    // size, so the source's line size fits the copy.
    for (int y = 0; y < size.cy; ++y) std::memcpy(copy->m_hMatrix[y], m_hMatrix[y], lineSize);
    return copy;
}

void CDrawImage::SetTitle(const char* text) {
    if (text == nullptr || *text == '\0') {
        m_szTitle[0] = '\0';
        return;
    }
    const std::size_t length = std::strlen(text);
    // A title that does not fit together with its terminator is ignored and the old one stays.
    if (length >= sizeof m_szTitle) return;
    std::memcpy(m_szTitle, text, length + 1);
}

void CDrawImage::GetTitle(char* buffer, UINT size) {
    if (buffer == nullptr || size == 0) return;
    const std::size_t length = std::strlen(m_szTitle);
    // A title is not cut: five characters need a size of 6, and a smaller buffer gets an empty
    // string.
    if (length >= size) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, m_szTitle, length + 1);
}

// ---- CDrawImageList ----

CDrawImage* CDrawImageList::GetHead() const { return static_cast<CDrawImage*>(m_list.GetHead()); }
CDrawImage* CDrawImageList::GetTail() const { return static_cast<CDrawImage*>(m_list.GetTail()); }

CDrawImage* CDrawImageList::GetNext(POSITION& position) {
    return static_cast<CDrawImage*>(m_list.GetNext(position));
}

CDrawImage* CDrawImageList::GetPrev(POSITION& position) {
    return static_cast<CDrawImage*>(m_list.GetPrev(position));
}

CDrawImage* CDrawImageList::GetAt(POSITION position) { return static_cast<CDrawImage*>(m_list.GetAt(position)); }

CDrawImage* CDrawImageList::RemoveAt(POSITION position) {
    auto* image = static_cast<CDrawImage*>(m_list.GetAt(position));
    if (image == nullptr) return nullptr;
    m_list.RemoveAt(position);
    return image;
}

CDrawImage* CDrawImageList::GetAt(int index) {
    POSITION position = m_list.FindIndex(index);
    return position ? static_cast<CDrawImage*>(m_list.GetAt(position)) : nullptr;
}

CDrawImage* CDrawImageList::RemoveHead() { return static_cast<CDrawImage*>(m_list.RemoveHead()); }
CDrawImage* CDrawImageList::RemoveTail() { return static_cast<CDrawImage*>(m_list.RemoveTail()); }

CDrawImage* CDrawImageList::RemoveAt(int index) {
    POSITION position = m_list.FindIndex(index);
    // An index that FindIndex cannot resolve gives null and leaves the list unchanged.
    return position ? RemoveAt(position) : nullptr;
}

BOOL CDrawImageList::Remove(CDrawImage* image) {
    if (image == nullptr) return FALSE;
    POSITION position = m_list.Find(image);
    if (position == nullptr) return FALSE;
    m_list.RemoveAt(position);
    return TRUE;
}

void CDrawImageList::RemoveAll() {
    for (POSITION position = m_list.GetHeadPosition(); position != nullptr;) {
        // GetNext moves position on before the image is deleted; the list entries, now dangling,
        // are dropped right after the loop.
        delete static_cast<CDrawImage*>(m_list.GetNext(position));
    }
    m_list.RemoveAll();
}
