// Our small image library: matrices of pixels with row pointers, flips and
// quarter turns, the histogram, the linearity look-up table, 8-bit grey
// display bitmaps, the two saved file forms and the integer filters. Only
// the image classes of the widget library call it.
//
// Results: a non-zero int (or pointer) is success, 0 failure; a function that
// fails leaves what it was given as it was.
//
// Ownership: a matrix from MatrixAlloc or MatrixFlipErect belongs to the
// caller until MatrixFree; a display bitmap from Matrix2MDibAdjustCurve or
// MDibCreateFromBitmap until MDibDestroy. Handles are checked against the
// library's own records, so a NULL, freed or foreign handle is refused
// instead of being read.
//
// Matrix layout: the handle is the array of row pointers, row 0 first;
// rows are MatrixDataLineSize bytes of packed elements (host byte order),
// laid out one after the other at a fixed distance, so that row 0's pointer
// and that distance describe the whole picture.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/win_types.h"

// Element type of a matrix.
using RAW_TYPE = int;
constexpr RAW_TYPE kMatrixTypeNone = 0;   // "no valid matrix"
constexpr RAW_TYPE kMatrixTypeWord = 2;   // 16-bit unsigned, 0..65535 (display images)
constexpr RAW_TYPE kMatrixTypeByte = 8;   // 8-bit unsigned, 0..255 (camera frames)

using MatrixHandle = void**;
struct MDibImage;
using MDibHandle = MDibImage*;

// Largest side of a matrix or bitmap; larger requests are refused.
constexpr int kMatrixMaxSide = 1 << 16;
// Entries of the histogram and of the look-up table the image classes use.
constexpr int kNormalLevels = 65536;

MatrixHandle MatrixAlloc(RAW_TYPE type, int width, int height);
void MatrixFree(MatrixHandle matrix);
RAW_TYPE MatrixGetType(MatrixHandle matrix);
int MatrixGetSize(MatrixHandle matrix, SIZE* size);
int MatrixDataLineSize(MatrixHandle matrix);
void* MatrixGetPtr(MatrixHandle matrix);

// A new matrix (the source stays): transpose swaps rows and columns first; then mirrorX mirrors left-right
// and mirrorY top-bottom, both in the result. (1, 1, 0) turns by 180
// degrees, (1, 0, 1) by 90 clockwise, (0, 1, 1) by 90 anticlockwise.
MatrixHandle MatrixFlipErect(MatrixHandle matrix, int mirrorX, int mirrorY, int transpose);

// Counts every value of the raw matrix (counts[0..bins) zeroed first; bins
// must cover the raw type's values), copies the values into the 16-bit
// matrix *display (made when *display is NULL; else it must be a 16-bit
// matrix of the raw size) and writes the lowest and highest value found.
int Matrix2Histogram(MatrixHandle raw, std::uint32_t* counts, int bins, MatrixHandle* display, int* low,
                     int* high);

// Fills table[0..size) with display levels 0..levels-1 (as floats) for the
// value window low..high. Below low: 0; above high: levels - 1; from low
// to high itself, with t = (v - low) / (high - low): (levels - 1) * min(1, gain * t^gamma)
// * ceiling, then, when invert is non-zero, levels - 1 minus that. low ==
// high (no span for t) is a step at low to levels - 1, whatever the gain
// and ceiling. Refused: low > high, size < 1, levels outside
// 2..256, gamma or ceiling not above 0, gain below 0 or any of them not
// finite.
int MDibLinearityLookupTable(float* table, int size, int low, int high, int levels, float gamma, float gain,
                             float ceiling, int invert);

// Renders the 16-bit matrix through the table into an 8-bit grey display
// bitmap: *dib is reused when it has the matrix's size, else (re)made.
// Values at or past tableSize read the table's last entry. sourceIsByte says
// the matrix holds an 8-bit picture's values (only the first 256 entries
// can be read); it does not change the result.
int Matrix2MDibAdjustCurve(MatrixHandle display, MDibHandle* dib, const float* table, int tableSize,
                           BOOL sourceIsByte);

// A copy of the bitmap's pixels in a block from std::malloc that the caller
// releases with std::free: grey bitmaps give one byte per pixel, colour
// bitmaps four (blue, green, red, unused), rows top-down without padding.
// Returns the byte count; 0 (and *out untouched) on failure.
int MDibCopy(MDibHandle* dib, unsigned char** out);
void MDibDestroy(MDibHandle dib);

// Paint modes of MDibPaint. The rectangle is left, top, right, bottom with
// right and bottom outside it (a 100 x 50 bitmap fills 0, 0, 100, 50).
constexpr int kPaintActualSize = 0;  // one bitmap pixel per device pixel from the top left, cut at the rectangle
constexpr int kPaintStretch = 1;     // the whole bitmap stretched over the rectangle
// Non-zero when painted; an empty or crossed rectangle, no context or an
// unknown mode paints nothing and gives 0.
int MDibPaint(MDibHandle dib, HDC dc, int left, int top, int right, int bottom, int mode);

// A colour bitmap of a picture registered as a bitmap resource of this
// process (the instance is not looked at: there is one resource table);
// NULL when there is none.
MDibHandle MDibCreateFromBitmap(HINSTANCE instance, UINT resourceId);
int MDibits(MDibHandle dib);  // non-zero when the bitmap holds pixels

// Saved file forms. ".raw": the rows one after the other, MatrixDataLineSize
// bytes each, little-endian, nothing else. ".bin": a 16-byte header, then the
// same rows:
//   bytes 0..3  "NBIN"
//   bytes 4..5  element type (little-endian 16-bit: 2 or 8)
//   bytes 6..7  bytes per element (1 or 2)
//   bytes 8..11 width, 12..15 height (little-endian 32-bit)
// The file is written whole or removed again.
int SaveRawToFile(const char* path, MatrixHandle matrix);
int SaveBinToFile(const char* path, MatrixHandle matrix);

// Integer filters, in place, on 8- or 16-bit matrices; results are rounded
// and held to the element type's range. Pixels outside the picture repeat
// its edge. See normal_filters.cpp for each kernel.
int MatrixIntFilter_BlurNormal(MatrixHandle matrix);
int MatrixIntFilter_BlurMore(MatrixHandle matrix);
int MatrixIntFilter_BlurMeanFilter(MatrixHandle matrix);
int MatrixIntFilter_BlurGauss(MatrixHandle matrix, int kernelWidth, int kernelHeight, double sigma);
int MatrixIntFilter_SharpSharpen(MatrixHandle matrix);
int MatrixIntFilter_Laplacian(MatrixHandle matrix, int aperture, int offset, double scale);
int MatrixIntFilter_StylizeMotion(MatrixHandle matrix, int distance);
int MatrixIntFilter_StylizeShake(MatrixHandle matrix);
int MatrixIntFilter_StylizeEmboss(MatrixHandle matrix);
int MatrixIntFilter_StylizeFindEdges(MatrixHandle matrix);
