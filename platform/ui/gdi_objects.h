// The drawing objects the window model itself needs: solid brushes (a
// dialog's background colour), font descriptions (a control's font) and the
// device context type that colour handlers receive. They are the drawing
// layer's own (platform/gdi), complete in their header.
#pragma once

#include "platform/gdi/gdi_objects.h"

class CDC;  // drawing surface (platform/gdi/dc.h); colour handlers may get a null one
