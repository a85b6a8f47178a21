// How every mode names a log that it opened but could not read whole: the
// one rule of every reader of a log (the extraction engine, the Continue,
// Nema and RangePlot pages). A reading that failed partway and a log that
// changed while it was read are both a loss of the log (5): the tables made
// of it so far are closed and no outside program is run on them.
#pragma once

#include <string>

#include "platform/base/whole_read.h"

namespace pages {

// "The log <path> changed while it was read": cut, grown, written anew in
// place, removed or replaced under its name.
std::string LogChangedText(const std::string& path);

// "Cannot read all of the log <path>: <reason>", the reason in the words of
// the read error `error` (an errno).
std::string CannotReadAllText(const std::string& path, int error);

// The loss a reading that ended `end` gives; "" for a log read whole.
std::string LogReadLoss(const std::string& path, platform::ReadEnd end, int error);

}  // namespace pages
