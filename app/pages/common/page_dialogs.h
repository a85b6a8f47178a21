// Questions the pages ask a person through the user-dialog service, and the
// texts they tell once a run is over.
#pragma once

#include <string>
#include <vector>

namespace pages {

// The folder a person picks in the folder browser with an edit box, titled
// `title`; empty when none was picked (or it does not fit 1023 characters).
std::string BrowseForFolder(const char* title);

// What a finished run could not do, one line a problem under
// "The run finished, but:".
std::string RunProblemsText(const std::vector<std::string>& problems);

}  // namespace pages
