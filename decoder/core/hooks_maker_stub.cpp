// Stand-in until the maker's sentences are decoded: they give no record (their
// ids are still entered into the seen set by the dispatcher). Delete this file
// when adding the real decodeMakerSentence and formatMakerRecord.
#include "decoder/core/framer_hooks.h"

namespace sarnel {

void decodeMakerSentence(StreamDecoder&, NmeaEpochState&, uint32_t, const NmeaFields&, bool) {}

int formatMakerRecord(uint32_t, const void*, TextOut&, bool) { return -1; }

}  // namespace sarnel
