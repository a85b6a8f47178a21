// The example receiver log the project ships in examples/ (the README's run
// command processes it): a static receiver's Novatel ASCII log, one epoch a
// second of BESTPOSA, PSRPOSA and GPGGA around a fixed point, with small
// reproducible noise. Built here from fields with the fixture writer, so its
// check values are right; a test keeps the shipped file equal to it.
#pragma once

#include <string>

namespace testsupport {

struct ExampleLogPoint {
    double latitude = 30.527946213;   // degrees
    double longitude = 114.357127834; // degrees
    double height = 25.1234;          // metres above the ellipsoid
};

inline constexpr int kExampleLogEpochs = 120;

// The bytes of the example log (CR LF line ends).
std::string ExampleStaticLog(const ExampleLogPoint& point = {}, int epochs = kExampleLogEpochs);

// The project's source folder (where examples/ is), as configured.
std::string SourceDir();

}  // namespace testsupport
