/* The public header compiled as C: the interface must serve C callers. */
#include <sarnel.h>

int sarnel_header_compiles_as_c(void) {
    GNSSMSG msg = {0, 0, 0};
    char text[SARNEL_MIN_TEXT_BYTES];
    GNSSInit();
    return GNSSGetMsg(&msg, 0) + structDataToStr(&msg, text, 0);
}
