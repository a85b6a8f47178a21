// CDrawViewObject: one picture for display and editing. The list (its base)
// is the stack: position 0 holds the raw picture as the caller handed it in,
// positions 1 and up the 16-bit display images derived from it (the first
// titled "原始图像", the others made by Push), one of which is current. The
// object also keeps the 65536-bin histogram of the raw picture, the
// 65536-entry look-up table and the grey display bitmap rendered from the
// current image through that table.
//
// Every public operation holds the object's lock from start to end, so a
// worker may feed pictures while the window thread paints. Pointers handed
// out (GetLut, GetHistogram, GetImageAddr, GetCurrent) point into the object
// and stay owned by it.
#pragma once

#include <mutex>

#include "platform/normal/normal.h"
#include "platform/ui/gdi_objects.h"
#include "widgets/draw_image.h"

// The filter selector of CDrawViewObject::Filter.
enum FILTER_TYPE {
    FILTER_BLUR_NORMAL = 2,
    FILTER_BLUR_MORE = 3,
    FILTER_BLUR_GAUSS = 4,
    FILTER_BLUR_MEAN = 5,
    FILTER_SHARPEN = 6,
    FILTER_LAPLACIAN = 7,
    FILTER_MOTION = 8,
    FILTER_SHAKE = 9,
    FILTER_EMBOSS = 10,
    FILTER_FIND_EDGES = 11,
};

class CDrawViewObject : public CDrawImageList {
public:
    CDrawViewObject();
    ~CDrawViewObject();
    CDrawViewObject(const CDrawViewObject&) = delete;
    CDrawViewObject& operator=(const CDrawViewObject&) = delete;

    // ---- life and image input ----
    int SetImageData(void** image);
    BOOL Copy(CDrawViewObject* source);

    // ---- reading ----
    CDrawImage* GetCurrent(int lock);
    void** GetImageAddr();
    int GetImageSize(CSize& size);
    BOOL GetImageLinearityParams(float& param1, float& param2, float& param3, int& flag);
    int SetImageTitle(const char* title);
    float* GetLut();
    ULONG* GetHistogram();
    BOOL GetLutInfo(int& low, int& high);
    BOOL IsValidImage();

    // ---- display settings ----
    int SetImageLinearityParams(float param1, float param2, float param3, int flag);
    int SetLutInfo(int low, int high);
    int AutoLinearityLut();

    // ---- editing the current image ----
    int Filter(FILTER_TYPE type, int first, int second, double value);
    int Rotate(double degrees);
    int Flip(int mirrorX, int mirrorY);

    // ---- stack ----
    BOOL Push();
    BOOL Pop();
    BOOL Delete(int position);
    BOOL DeleteFrom(int position);
    BOOL Active(int position);
    BOOL Active(POSITION position);

    // ---- output ----
    int DoPaint(CDC* dc, CRect rect, int mode);
    int DibCopy(unsigned char*& out);
    int SavaImageData(const char* path);

protected:
    int ResetLut(CDrawImage* raw, CDrawImage* shown);
    int Rotate90x(int mirrorX, int mirrorY, int transpose);
    int RotateAny(double degrees);

    MDibHandle m_hDib = nullptr;
    float* m_pLut = nullptr;
    ULONG* m_pHistogram = nullptr;
    std::recursive_mutex m_lock;
    int m_nCurrent = -1;

private:
    bool IsValidLocked();
    int ReRender();
    void DeleteAt(int position);
};
