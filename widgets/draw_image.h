// CDrawImage: one picture of the image classes, a matrix of the image
// library together with its display settings (value window, three linearity
// parameters, linearity flag) and a title. CDrawImageList: the typed list of
// image pointers the image stack is built on.
//
// Ownership: an image owns its matrix. The list holds pointers only; it
// deletes images in RemoveAll and nowhere else (its destructor frees the
// nodes and leaves the images alive).
#pragma once

#include "platform/normal/normal.h"
#include "platform/ui/cobject.h"

class CDrawImage : public CObject {
public:
    static constexpr int kTitleSize = 260;  // with the terminator

    CDrawImage(RAW_TYPE type, SIZE size);
    ~CDrawImage() override;
    CDrawImage(const CDrawImage&) = delete;
    CDrawImage& operator=(const CDrawImage&) = delete;

    // A new image of the same type, size, pixels, window, parameters and
    // flag, with an empty title; NULL when this one holds no matrix or the
    // copy cannot be made.
    CDrawImage* Duplicate();
    // NULL or "" empties the title; a text of more than 259 characters is
    // refused and the title stays.
    void SetTitle(const char* text);
    // Copies the title with its terminator when size holds the whole of it;
    // a smaller buffer (size 1 or more) gets an empty string; NULL or size 0
    // gets nothing.
    void GetTitle(char* buffer, UINT size);

    // Read and written directly by the image stack. The matrix is NULL when
    // the library could not make it; every operation then refuses the image.
    MatrixHandle m_hMatrix = nullptr;
    int m_nLow = 0;
    int m_nHigh = 65535;
    float m_fParam1 = 1.0f;
    float m_fParam2 = 1.0f;
    float m_fParam3 = 1.0f;
    int m_nFlag = 0;
    char m_szTitle[kTitleSize] = {};
};

class CDrawImageList {
public:
    CDrawImageList() : m_list(10) {}
    ~CDrawImageList() = default;
    CDrawImageList(const CDrawImageList&) = delete;
    CDrawImageList& operator=(const CDrawImageList&) = delete;

    int GetCount() const { return static_cast<int>(m_list.GetCount()); }
    BOOL IsEmpty() const { return m_list.IsEmpty(); }
    CDrawImage* GetHead() const;
    CDrawImage* GetTail() const;
    POSITION GetHeadPosition() const { return m_list.GetHeadPosition(); }
    POSITION GetTailPosition() const { return m_list.GetTailPosition(); }
    // These four throw CInvalidArgException for a NULL position.
    CDrawImage* GetNext(POSITION& position);
    CDrawImage* GetPrev(POSITION& position);
    CDrawImage* GetAt(POSITION position);
    CDrawImage* RemoveAt(POSITION position);  // a node holding NULL stays; NULL is returned

    CDrawImage* GetAt(int index);  // NULL when there is none
    POSITION AddHead(CDrawImage* image) { return m_list.AddHead(image); }
    POSITION AddTail(CDrawImage* image) { return m_list.AddTail(image); }
    CDrawImage* RemoveHead();  // NULL on an empty list
    CDrawImage* RemoveTail();
    CDrawImage* RemoveAt(int index);  // NULL and nothing removed when out of range or NULL
    BOOL Remove(CDrawImage* image);
    void RemoveAll();  // deletes every image, front to back, then empties the list
    POSITION Find(CDrawImage* image, POSITION after = nullptr) const { return m_list.Find(image, after); }
    POSITION FindIndex(int index) const { return m_list.FindIndex(index); }

protected:
    CObList m_list;
};
