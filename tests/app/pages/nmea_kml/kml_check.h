// Reads a KML file back with libkml (when the tests were built with it) and
// walks its placemarks through libkml's DOM: the check a map viewer's
// reader makes of the tracks the "Nema" page writes.
#pragma once

#include <string>
#include <vector>

namespace kmlcheck {

// True when the tests were built with libkml.
bool Available();

struct PlacemarkSeen {
    std::string document;  // name of the Document holding it
    std::string name;      // the placemark's own name ("" when none)
    bool isPoint = false;
    bool isLine = false;
    std::vector<double> coordinates;  // lon, lat, height of each point
    std::string iconHref;
    std::string lineColor;  // aabbggrr
    double lineWidth = 0;
    std::string description;
};

struct KmlSeen {
    bool parsed = false;
    std::string error;
    std::string folderName;
    std::vector<std::string> documents;
    std::vector<PlacemarkSeen> placemarks;
};

// Parses the file; `parsed` false with libkml's error text otherwise.
KmlSeen ReadKml(const std::string& path);

}  // namespace kmlcheck
