#include "app/pages/common/log_reading.h"

namespace pages {

std::string LogChangedText(const std::string& path) { return "The log " + path + " changed while it was read"; }

std::string CannotReadAllText(const std::string& path, int error) {
    return "Cannot read all of the log " + path + ": " + platform::readErrorWords(error);
}

std::string LogReadLoss(const std::string& path, platform::ReadEnd end, int error) {
    switch (end) {
        case platform::ReadEnd::Whole: return "";
        case platform::ReadEnd::Changed: return LogChangedText(path);
        case platform::ReadEnd::Failed: return CannotReadAllText(path, error);
    }
    return CannotReadAllText(path, error);
}

}  // namespace pages
