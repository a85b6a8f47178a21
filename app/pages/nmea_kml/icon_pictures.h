// The icon pictures a KML track refers to ("KorvanaKML/<name>.png"), copied
// from the program's "KML" folder beside every log a kml run makes a track
// of. Each run copies them again, so a copy an earlier run made must never
// stop a later one.
#pragma once

#include <functional>
#include <string>

namespace nemakml {

// Copies every file and subfolder of `source` into `target` (made when
// missing). A picture already there with the same bytes stays as it is;
// another is replaced, also one of the running user's own that its mode
// keeps from being written (a read-only picture, copied by an earlier run
// with its mode). "" when every picture is there; otherwise the first that
// could not be put there, in full words: the file, the step and the reason.
// Where a picture that was there cannot be replaced and its earlier text
// could not be put back, the words name what the picture holds and where its
// earlier text lies.
std::string CopyIconPictures(const std::string& source, const std::string& target);

// For tests only: called with a folder of pictures found missing, just
// before it is made (another run may make it then). Empty: nothing.
void setPictureFolderHook(std::function<void(const std::string& folder)> hook);

}  // namespace nemakml
