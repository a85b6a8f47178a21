/*
 * Looks up names by linear search through the constant tables and, for the callers with a char
 * buffer, copies the name found as a NUL-terminated text and returns its length without the NUL.
 */
#include "decoder/core/name_tables.h"

#include <cstring>

#include "decoder/core/framer_hooks.h"

namespace sarnel {

namespace {

// Takes no buffer size: text must hold kNameBytes, as "L5 SPS" needs 6 characters and the NUL.
// Without a name the result is 0 and text stays untouched, not even terminated.
std::uint32_t writeName(std::string_view name, char* text) {
    if (name.empty()) {
        return 0;
    }
    std::memcpy(text, name.data(), name.size());
    text[name.size()] = '\0';
    return static_cast<std::uint32_t>(name.size());
}

}  // namespace

std::string_view systemName(std::int32_t systemId) {
    for (const SystemNameRow& row : kSystemNames) {
        if (row.systemId == systemId) {
            return row.name;
        }
    }
    return "";  // empty, but with storage behind it
}

std::string_view signalName(std::int32_t systemId, std::uint32_t signalId) {
    for (const SignalNameRow& row : kSignalNames) {
        if (row.systemId == systemId && row.signalId == signalId) {
            return row.name;
        }
    }
    return "";
}

std::uint32_t systemIdToName(std::int32_t systemId, char* text) {
    return writeName(systemName(systemId), text);
}

std::uint32_t signalIdToName(std::int32_t systemId, std::uint32_t signalId, char* text) {
    return writeName(signalName(systemId, signalId), text);
}

}  // namespace sarnel
