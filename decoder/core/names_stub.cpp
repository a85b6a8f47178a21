// Stand-in until the system and signal name tables exist: no names. Delete this
// file when adding the real systemIdToName and signalIdToName.
#include "decoder/core/framer_hooks.h"

namespace sarnel {

uint32_t systemIdToName(int32_t, char*) { return 0; }

uint32_t signalIdToName(int32_t, uint32_t, char*) { return 0; }

}  // namespace sarnel
