// Questions the accuracy pages ask a person through the user-dialog service.
#pragma once

#include <string>

namespace accuracy {

// The folder a person picks in the folder browser with an edit box, titled
// `title`; empty when none was picked (or it does not fit 1023 characters).
std::string BrowseForFolder(const char* title);

}  // namespace accuracy
