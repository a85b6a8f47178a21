// The icon pictures the project ships for the "Nema" page's KML tracks
// (examples/KML/, copied by the page into "KorvanaKML/" beside each log):
// small PNG files made here, so they are ours. Each status icon is a disc
// in the track colour with the status digit in its middle ("green04.png",
// "red06.png", "green0.png" ... for statuses 0 to 9); the PosT icons are
// plain discs ("yellow.png"). A test keeps the shipped files equal to these.
#pragma once

#include <map>
#include <string>

namespace testsupport {

// File name -> PNG bytes of every icon.
std::map<std::string, std::string> KmlIconFiles();

}  // namespace testsupport
