/*
 * Keeps a raw picture and a stack of 16-bit display images made from it, and turns the current one
 * into a grey bitmap for painting. SetImageData builds the first pair; filters, turns, setting
 * changes and Active then end in ResetLut, which rebuilds the look-up table and the bitmap that
 * DoPaint and DibCopy read. ResetLut, Rotate90x and DeleteAt take no lock and rely on the
 * caller's. The mutex is recursive because public operations call one another, as Copy calls
 * SetImageData.
 */
#include "widgets/draw_view_object.h"

#include "platform/gdi/dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr int kLevels = kNormalLevels;  // table and histogram entries
constexpr int kDisplayLevels = 256;     // grey levels of the display bitmap
constexpr char kOriginalTitle[] = "原始图像";

// AutoLinearityLut: each tail cut off holds 3 % of the counts, and the
// window is never narrower than 40 % .. 60 % of the 16-bit range when the
// raw range reaches past it.
constexpr double kTailShare = 0.03;
constexpr int kMinimumWindowLow = 26214;
constexpr int kMinimumWindowHigh = 39321;

// Angles closer than this to a multiple of 90 degrees count as one.
constexpr double kAngleTolerance = 1e-7;

// The Normal function behind each FILTER_TYPE and the arguments it takes.
struct FilterRow {
    FILTER_TYPE type;
    // Lambdas without captures convert to this plain pointer, so functions with different argument
    // lists share one signature. Gauss and Laplacian use all three arguments, motion the first.
    int (*apply)(MatrixHandle, int, int, double);
};
constexpr FilterRow kFilters[] = {
    {FILTER_BLUR_NORMAL, [](MatrixHandle m, int, int, double) { return MatrixIntFilter_BlurNormal(m); }},
    {FILTER_BLUR_MORE, [](MatrixHandle m, int, int, double) { return MatrixIntFilter_BlurMore(m); }},
    {FILTER_BLUR_GAUSS, [](MatrixHandle m, int a, int b, double d) { return MatrixIntFilter_BlurGauss(m, a, b, d); }},
    {FILTER_BLUR_MEAN, [](MatrixHandle m, int, int, double) { return MatrixIntFilter_BlurMeanFilter(m); }},
    {FILTER_SHARPEN, [](MatrixHandle m, int, int, double) { return MatrixIntFilter_SharpSharpen(m); }},
    {FILTER_LAPLACIAN, [](MatrixHandle m, int a, int b, double d) { return MatrixIntFilter_Laplacian(m, a, b, d); }},
    {FILTER_MOTION, [](MatrixHandle m, int a, int, double) { return MatrixIntFilter_StylizeMotion(m, a); }},
    {FILTER_SHAKE, [](MatrixHandle m, int, int, double) { return MatrixIntFilter_StylizeShake(m); }},
    {FILTER_EMBOSS, [](MatrixHandle m, int, int, double) { return MatrixIntFilter_StylizeEmboss(m); }},
    {FILTER_FIND_EDGES, [](MatrixHandle m, int, int, double) { return MatrixIntFilter_StylizeFindEdges(m); }},
};

}  // namespace

// Both arrays are allocated once and refilled in place. They start unfilled; GetLut and
// GetHistogram return NULL while the list is empty.
CDrawViewObject::CDrawViewObject() : m_pLut(new float[kLevels]), m_pHistogram(new ULONG[kLevels]) {}

CDrawViewObject::~CDrawViewObject() {
    Guard guard(m_lock);
    delete[] m_pLut;
    m_pLut = nullptr;
    delete[] m_pHistogram;
    m_pHistogram = nullptr;
    if (m_hDib != nullptr) {
        MDibDestroy(m_hDib);
        m_hDib = nullptr;
    }
    RemoveAll();
}

// ---- helpers (under the caller's lock) ----

bool CDrawViewObject::IsValidLocked() { return GetCount() >= 2 && GetCurrent(0) != nullptr; }

// Returns 0 when nothing could be rendered. Pop, Delete, DeleteFrom and Active ignore that result,
// so their TRUE speaks of the stack and not of the bitmap.
int CDrawViewObject::ReRender() { return ResetLut(GetHead(), GetCurrent(0)); }

void CDrawViewObject::DeleteAt(int position) { delete CDrawImageList::RemoveAt(position); }

// Builds the table over the overlap of both windows: raw 100..4000 and shown 0..3000 give
// 100..3000. The images are parameters because SetImageData renders a pair before it is in the
// list.
int CDrawViewObject::ResetLut(CDrawImage* raw, CDrawImage* shown) {
    if (raw == nullptr || shown == nullptr) return 0;
    const int low = std::max(raw->m_nLow, shown->m_nLow);
    const int high = std::min(raw->m_nHigh, shown->m_nHigh);
    if (!MDibLinearityLookupTable(m_pLut, kLevels, low, high, kDisplayLevels, shown->m_fParam1, shown->m_fParam2,
                                  shown->m_fParam3, shown->m_nFlag)) {
        return 0;
    }
    return Matrix2MDibAdjustCurve(shown->m_hMatrix, &m_hDib, m_pLut, kLevels,
                                  MatrixGetType(raw->m_hMatrix) == kMatrixTypeByte ? TRUE : FALSE);
}

// ---- life and image input ----

int CDrawViewObject::SetImageData(void** image) {
    Guard guard(m_lock);
    const RAW_TYPE type = MatrixGetType(image);
    SIZE size{0, 0};
    if (type == kMatrixTypeNone || !MatrixGetSize(image, &size)) return 0;
    auto* raw = new (std::nothrow) CDrawImage(type, size);
    auto* shown = new (std::nothrow) CDrawImage(kMatrixTypeWord, size);
    // An image whose matrix the library could not make counts as not made.
    if (raw == nullptr || shown == nullptr || raw->m_hMatrix == nullptr || shown->m_hMatrix == nullptr) {
        delete raw;
        delete shown;
        return 0;
    }
    const auto lineSize = static_cast<std::size_t>(MatrixDataLineSize(raw->m_hMatrix));
    for (int y = 0; y < size.cy; ++y) std::memcpy(raw->m_hMatrix[y], image[y], lineSize);
    // One call fills the histogram, the 16-bit pixels of shown and the raw value range, which then
    // becomes the first window of shown.
    if (!Matrix2Histogram(raw->m_hMatrix, m_pHistogram, kLevels, &shown->m_hMatrix, &raw->m_nLow, &raw->m_nHigh)) {
        delete raw;
        delete shown;
        return 0;
    }
    shown->m_nLow = raw->m_nLow;
    shown->m_nHigh = raw->m_nHigh;
    const int result = ResetLut(raw, shown);
    if (result == 0) {
        delete raw;
        delete shown;
        return 0;
    }
    // The old images go only after the new pair has rendered. The raw image must be added first,
    // because the other methods take the head as the raw picture.
    RemoveAll();
    AddTail(raw);
    shown->SetTitle(kOriginalTitle);
    AddTail(shown);
    m_nCurrent = GetCount() - 1;
    return result;
}

// Rebuilds the picture from the source's raw pixels, then applies the window and parameters of its
// current image; filtered pixels are not carried over. The two locks are held one after the other,
// never together, so two objects copying from each other cannot deadlock.
BOOL CDrawViewObject::Copy(CDrawViewObject* source) {
    if (source == nullptr || source == this) return FALSE;
    // The source's pixels are copied while its lock is held: once it is let
    // go, its own thread may turn or replace them.
    CDrawImage* rawCopy = nullptr;
    int low = 0, high = 0, flag = 0;
    float param1 = 0, param2 = 0, param3 = 0;
    {
        Guard sourceGuard(source->m_lock);
        CDrawImage* raw = source->GetHead();
        CDrawImage* current = source->GetCurrent(0);
        if (raw == nullptr || current == nullptr) return FALSE;
        rawCopy = raw->Duplicate();
        low = current->m_nLow;
        high = current->m_nHigh;
        param1 = current->m_fParam1;
        param2 = current->m_fParam2;
        param3 = current->m_fParam3;
        flag = current->m_nFlag;
    }
    if (rawCopy == nullptr) return FALSE;
    Guard guard(m_lock);
    const int taken = SetImageData(rawCopy->m_hMatrix);
    delete rawCopy;
    if (!taken) return FALSE;
    // The new picture is already in place here, so FALSE from now on means only that its settings
    // were not all applied.
    if (!SetLutInfo(low, high)) return FALSE;
    if (!SetImageLinearityParams(param1, param2, param3, flag)) return FALSE;
    return TRUE;
}

// ---- reading ----

CDrawImage* CDrawViewObject::GetCurrent(int lock) {
    std::unique_lock<std::recursive_mutex> guard(m_lock, std::defer_lock);
    if (lock) guard.lock();
    if (IsEmpty()) return nullptr;
    // A number outside 1..count-1 falls back to the last image: with four images, -1 becomes 3.
    // With the raw image alone it becomes 0, which is why IsValidLocked also asks for two images.
    if (m_nCurrent < 1 || m_nCurrent >= GetCount()) m_nCurrent = GetCount() - 1;
    return GetAt(m_nCurrent);
}

// Gives the rows of the raw matrix. Rotate, Flip and SetImageData can replace and free that
// matrix, so a kept pointer may go stale.
void** CDrawViewObject::GetImageAddr() {
    Guard guard(m_lock);
    return IsEmpty() ? nullptr : GetHead()->m_hMatrix;
}

int CDrawViewObject::GetImageSize(CSize& size) {
    Guard guard(m_lock);
    if (IsEmpty()) return 0;
    return MatrixGetSize(GetTail()->m_hMatrix, &size);
}

BOOL CDrawViewObject::GetImageLinearityParams(float& param1, float& param2, float& param3, int& flag) {
    Guard guard(m_lock);
    if (IsEmpty()) return FALSE;
    const CDrawImage* last = GetTail();
    param1 = last->m_fParam1;
    param2 = last->m_fParam2;
    param3 = last->m_fParam3;
    flag = last->m_nFlag;
    return TRUE;
}

int CDrawViewObject::SetImageTitle(const char* title) {
    Guard guard(m_lock);
    if (!IsEmpty()) GetTail()->SetTitle(title);
    return 0;
}

float* CDrawViewObject::GetLut() {
    Guard guard(m_lock);
    return IsEmpty() ? nullptr : m_pLut;
}

ULONG* CDrawViewObject::GetHistogram() {
    Guard guard(m_lock);
    return IsEmpty() ? nullptr : m_pHistogram;
}

BOOL CDrawViewObject::GetLutInfo(int& low, int& high) {
    Guard guard(m_lock);
    if (!IsValidLocked()) return FALSE;
    const CDrawImage* current = GetCurrent(0);
    low = current->m_nLow;
    high = current->m_nHigh;
    return TRUE;
}

BOOL CDrawViewObject::IsValidImage() {
    Guard guard(m_lock);
    return IsValidLocked() ? TRUE : FALSE;
}

// ---- display settings ----

int CDrawViewObject::SetImageLinearityParams(float param1, float param2, float param3, int flag) {
    Guard guard(m_lock);
    CDrawImage* raw = GetHead();
    CDrawImage* current = GetCurrent(0);
    if (raw == nullptr || current == nullptr) return 0;
    if (param1 == current->m_fParam1 && param2 == current->m_fParam2 && param3 == current->m_fParam3 &&
        flag == current->m_nFlag) {
        return 1;
    }
    // ResetLut reads the values from the image, so they are stored first and put back if rendering
    // fails.
    const float old1 = current->m_fParam1, old2 = current->m_fParam2, old3 = current->m_fParam3;
    const int oldFlag = current->m_nFlag;
    current->m_fParam1 = param1;
    current->m_fParam2 = param2;
    current->m_fParam3 = param3;
    current->m_nFlag = flag;
    const int result = ResetLut(raw, current);
    if (result == 0) {
        current->m_fParam1 = old1;
        current->m_fParam2 = old2;
        current->m_fParam3 = old3;
        current->m_nFlag = oldFlag;
    }
    return result;
}

int CDrawViewObject::SetLutInfo(int low, int high) {
    Guard guard(m_lock);
    CDrawImage* raw = GetHead();
    CDrawImage* current = GetCurrent(0);
    if (raw == nullptr || current == nullptr) return 0;
    // The request is cut to the raw range. With raw 100..4000, 0..5000 becomes 100..4000, while
    // 4500..5000 becomes 4500..4000 and is refused.
    const int newLow = std::max(low, raw->m_nLow);
    const int newHigh = std::min(high, raw->m_nHigh);
    // A window whose low end lies above its high end shows nothing sensible:
    // it is refused and the window stays.
    if (newLow > newHigh) return 0;
    const int oldLow = current->m_nLow, oldHigh = current->m_nHigh;
    current->m_nLow = newLow;
    current->m_nHigh = newHigh;
    const int result = ResetLut(raw, current);
    if (result == 0) {
        current->m_nLow = oldLow;
        current->m_nHigh = oldHigh;
    }
    return result;
}

// Walks in from both ends of the raw range until each tail exceeds its share, then widens a window
// that is too narrow. The histogram describes the raw pixels; filters do not change it.
int CDrawViewObject::AutoLinearityLut() {
    Guard guard(m_lock);
    CDrawImage* raw = GetHead();
    CDrawImage* current = GetCurrent(0);
    if (raw == nullptr || current == nullptr) return 0;
    const int rawLow = std::clamp(raw->m_nLow, 0, kLevels - 1);
    const int rawHigh = std::clamp(raw->m_nHigh, 0, kLevels - 1);
    current->m_nLow = rawLow;
    current->m_nHigh = rawHigh;

    std::uint32_t total = 0;
    for (int bin = rawLow; bin <= rawHigh; ++bin) total += m_pHistogram[bin];
    // A total of 1000 gives 30. If the lowest bins hold 20 and 15, the sum runs 20, 35 and the
    // second bin becomes low. With no counts, no sum exceeds 0 and the raw range stays.
    const auto threshold = static_cast<std::uint32_t>(static_cast<double>(total) * kTailShare);

    int low = rawLow;
    std::uint32_t sum = 0;
    for (int bin = rawLow; bin <= rawHigh; ++bin) {
        sum += m_pHistogram[bin];
        if (sum > threshold) {
            low = bin;
            break;
        }
    }
    int high = rawHigh;
    sum = 0;
    for (int bin = rawHigh; bin >= low; --bin) {
        sum += m_pHistogram[bin];
        if (sum > threshold) {
            high = bin;
            break;
        }
    }
    // Each end moves outward only if the raw range reaches past the limit. With raw 0..65535,
    // 30000..35000 becomes 26214..39321; with raw 28000..36000 it stays.
    if (rawLow < kMinimumWindowLow && low > kMinimumWindowLow) low = kMinimumWindowLow;
    if (rawHigh > kMinimumWindowHigh && high < kMinimumWindowHigh) high = kMinimumWindowHigh;
    current->m_nLow = low;
    current->m_nHigh = high;
    return ReRender();
}

// ---- editing the current image ----

int CDrawViewObject::Filter(FILTER_TYPE type, int first, int second, double value) {
    // Works on the pixels of the current image itself, so a Push beforehand is what keeps the
    // earlier state. An unknown type or a failed filter gives 0 without rendering.
    Guard guard(m_lock);
    if (!IsValidLocked()) return 0;
    for (const FilterRow& row : kFilters) {
        if (row.type != type) continue;
        if (!row.apply(GetCurrent(0)->m_hMatrix, first, second, value)) return 0;
        return ReRender();
    }
    return 0;
}

// Whole turns are removed and negative angles raised by 360, so 450 gives 90 and -90 gives 270. A
// reduced angle within the tolerance of 0 returns 1 even when there is no picture.
int CDrawViewObject::Rotate(double degrees) {
    const double turns = std::trunc(degrees / 360.0);
    double angle = degrees - 360.0 * turns;
    if (angle < 0) angle += 360.0;
    if (angle > -kAngleTolerance && angle < kAngleTolerance) return 1;
    Guard guard(m_lock);
    if (!IsValidLocked()) return 0;
    const auto near = [angle](double target) {
        return angle - target > -kAngleTolerance && angle - target < kAngleTolerance;
    };
    int result;
    // A quarter turn is a transpose with one mirror, and the choice of mirror sets its direction.
    // A half turn is both mirrors without a transpose.
    if (near(90.0)) {
        result = Rotate90x(1, 0, 1);
    } else if (near(180.0)) {
        result = Rotate90x(1, 1, 0);
    } else if (near(270.0)) {
        result = Rotate90x(0, 1, 1);
    } else {
        result = RotateAny(angle);
    }
    return result ? ReRender() : 0;
}

int CDrawViewObject::Flip(int mirrorX, int mirrorY) {
    Guard guard(m_lock);
    if (!IsValidLocked()) return 0;
    return Rotate90x(mirrorX, mirrorY, 0) ? ReRender() : 0;
}

// Turns the raw and the current image together so that their orientation stays the same. Rendering
// is left to the caller.
int CDrawViewObject::Rotate90x(int mirrorX, int mirrorY, int transpose) {
    CDrawImage* raw = GetHead();
    CDrawImage* current = GetCurrent(0);
    if (raw == nullptr || current == nullptr || raw == current) return 0;
    MatrixHandle turnedRaw = MatrixFlipErect(raw->m_hMatrix, mirrorX, mirrorY, transpose);
    MatrixHandle turnedCurrent = MatrixFlipErect(current->m_hMatrix, mirrorX, mirrorY, transpose);
    // Both results must exist before an old matrix is freed; otherwise one image could end up
    // turned without the other.
    if (MatrixGetPtr(turnedRaw) != nullptr && MatrixGetPtr(turnedCurrent) != nullptr) {
        MatrixFree(raw->m_hMatrix);
        raw->m_hMatrix = turnedRaw;
        MatrixFree(current->m_hMatrix);
        current->m_hMatrix = turnedCurrent;
        return 1;
    }
    MatrixFree(turnedRaw);
    MatrixFree(turnedCurrent);
    return 0;
}

int CDrawViewObject::RotateAny(double /*degrees*/) { return 0; }

// ---- stack ----

BOOL CDrawViewObject::Push() {
    Guard guard(m_lock);
    if (!IsValidLocked()) return FALSE;
    CDrawImage* copy = GetCurrent(0)->Duplicate();
    if (copy == nullptr) return FALSE;
    // Images above the current one are dropped, as in an undo history: with positions 0..4 and
    // current 2, images 3 and 4 go and the copy becomes 3.
    if (m_nCurrent > 0 && m_nCurrent < GetCount() - 1) {
        while (GetCount() - 1 > m_nCurrent) DeleteAt(GetCount() - 1);
    }
    try {
        AddTail(copy);
    } catch (const std::bad_alloc&) {
        delete copy;
        return FALSE;
    }
    m_nCurrent = GetCount() - 1;
    return TRUE;
}

// Removes the current image, which need not be the last, and makes the last remaining one current.
// Asking for three images leaves the raw and one display image.
BOOL CDrawViewObject::Pop() {
    Guard guard(m_lock);
    if (GetCount() < 3) return FALSE;
    GetCurrent(0);
    DeleteAt(m_nCurrent);
    m_nCurrent = GetCount() - 1;
    ReRender();
    return TRUE;
}

BOOL CDrawViewObject::Delete(int position) {
    Guard guard(m_lock);
    if (GetCount() < 3 || position < 2 || GetAt(position) == nullptr) return FALSE;
    DeleteAt(position);
    if (position == m_nCurrent) {
        m_nCurrent = GetCount() - 1;
        ReRender();
    }
    return TRUE;
}

BOOL CDrawViewObject::DeleteFrom(int position) {
    Guard guard(m_lock);
    if (GetCount() < 2 || position < 2) return FALSE;
    GetCurrent(0);
    // Deleting back to front keeps the remaining positions from shifting. With five images,
    // position 3 and current 4, images 4 and 3 go and 2 becomes current.
    for (int at = GetCount() - 1; at >= position; --at) DeleteAt(at);
    if (m_nCurrent >= position) {
        m_nCurrent = position - 1;
        ReRender();
    }
    return TRUE;
}

// FALSE also comes back when the position is already current, so it does not always mean a bad
// position.
BOOL CDrawViewObject::Active(int position) {
    Guard guard(m_lock);
    if (GetCount() < 2 || position < 1 || GetAt(position) == nullptr) return FALSE;
    GetCurrent(0);
    if (position == m_nCurrent) return FALSE;
    m_nCurrent = position;
    ReRender();
    return TRUE;
}

BOOL CDrawViewObject::Active(POSITION position) {
    {
        Guard guard(m_lock);
        if (position != nullptr) {
            if (GetCount() < 2) return FALSE;
            CDrawImage* image = GetAt(position);
            CDrawImage* current = GetCurrent(0);
            if (image == nullptr || image == GetHead() || image == current) return FALSE;
            // m_nCurrent is a number, so the node is counted off from position 1 until it is
            // found.
            int number = 1;
            POSITION at = FindIndex(1);
            while (at != nullptr && at != position) {
                GetNext(at);
                ++number;
            }
            if (at == nullptr) return FALSE;
            m_nCurrent = number;
            ReRender();
            return TRUE;
        }
    }
    // Reached only for a NULL position, after the block above has released the lock.
    AfxThrowInvalidArgException();
}

// ---- output ----

int CDrawViewObject::DoPaint(CDC* dc, CRect rect, int mode) {
    Guard guard(m_lock);
    if (!IsValidLocked() || m_hDib == nullptr) return 0;
    return MDibPaint(m_hDib, dc ? dc->GetSafeHdc() : nullptr, rect.left, rect.top, rect.right, rect.bottom, mode);
}

int CDrawViewObject::DibCopy(unsigned char*& out) {
    Guard guard(m_lock);
    if (!IsValidLocked() || m_hDib == nullptr) return 0;
    return MDibCopy(&m_hDib, &out);
}

// Writes the raw matrix: turns and flips reach the file, filters and display settings do not.
int CDrawViewObject::SavaImageData(const char* path) {
    Guard guard(m_lock);
    CDrawImage* raw = GetHead();
    if (raw == nullptr || GetCurrent(0) == nullptr || path == nullptr) return 0;
    // The extension is sought after the last slash only, so scans.bin/first has none and goes to
    // SaveRawToFile. Case is ignored: .BIN counts as .bin.
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    const char* dot = std::strrchr(name, '.');
    if (dot != nullptr && strcasecmp(dot, ".bin") == 0) return SaveBinToFile(path, raw->m_hMatrix);
    return SaveRawToFile(path, raw->m_hMatrix);
}
