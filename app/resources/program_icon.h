// The program icon (resource 128): a picture of our own, drawn in
// program_icon.cpp and registered with the drawing layer by RegisterResources.
#pragma once

namespace resources {

void RegisterProgramIcon();

}  // namespace resources
