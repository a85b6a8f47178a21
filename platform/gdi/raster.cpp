// Pixel operations: the raster-operation truth tables and the selection
// counts of handles.
#include "platform/gdi/dc_internal.h"

namespace platform::gdi::detail {

// Retain and Release keep the number of selections of an object, so that one marked deletePending
// is not destroyed while a context still draws with it. A null handle is ignored by both.
void Retain(HGDIOBJ object) {
    if (object) ++object->selections;
}

void Release(HGDIOBJ object) {
    if (!object) return;
    // The count stops at zero. An object marked deletePending goes with its last release, so the
    // caller must not touch the handle afterwards; stock objects are never deleted here.
    if (object->selections > 0) --object->selections;
    if (object->selections == 0 && object->deletePending && !object->stock) delete object;
}

std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r;
    switch (code) {
        case 0x00: r = 0; break;
        case 0xFF: r = 0xFFFFFFu; break;
        case 0xCC: r = s; break;
        case 0xF0: r = p; break;
        case 0xAA: r = d; break;
        case 0x66: r = s ^ d; break;
        case 0x88: r = s & d; break;
        case 0xEE: r = s | d; break;
        case 0x5A: r = p ^ d; break;
        case 0x55: r = ~d; break;
        case 0x33: r = ~s; break;
        case 0x0F: r = ~p; break;
        case 0xC0: r = p & s; break;
        case 0xBB: r = ~s | d; break;
        case 0x44: r = s & ~d; break;
        case 0x11: r = ~(s | d); break;
        case 0xFB: r = p | ~s | d; break;
        default: {
            // Bit (P << 2 | S << 1 | D) of the code is the result for those inputs.
            r = 0;
            for (int i = 0; i < 8; ++i) {
                if (!((code >> i) & 1)) continue;
                // Each set bit adds the pixels whose three inputs match its index. Code 0xCA has
                // bits 1, 3, 6 and 7, which together give (p & s) | (~p & d): the pattern chooses
                // between source and destination.
                r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
            }
        }
    }
    // The complements set the top byte too; the mask brings the result back to a 0x00RRGGBB word.
    return r & 0xFFFFFFu;
}

std::uint32_t Rop2(int mode, std::uint32_t p, std::uint32_t d) {
    std::uint32_t r;
    switch (mode) {
        case R2_COPYPEN: r = p; break;
        case R2_XORPEN: r = p ^ d; break;
        case R2_NOT: r = ~d; break;
        case R2_NOP: r = d; break;
        case R2_BLACK: r = 0; break;
        case R2_WHITE: r = 0xFFFFFFu; break;
        case R2_MASKPEN: r = p & d; break;
        case R2_MERGEPEN: r = p | d; break;
        case R2_MASKNOTPEN: r = ~p & d; break;
        case R2_NOTCOPYPEN: r = ~p; break;
        default: {
            // R2 codes are a four-entry truth table plus one: bit (P << 1 | D) of (mode - 1).
            const int table = (mode - 1) & 0xF;
            r = 0;
            for (int i = 0; i < 4; ++i) {
                if (!((table >> i) & 1)) continue;
                r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
            }
        }
    }
    return r & 0xFFFFFFu;
}

}  // namespace platform::gdi::detail
