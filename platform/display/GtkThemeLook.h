// The desktop's look as the GTK theme and font settings give it: the system
// colours, the GUI font and the logical resolution a Windows program asks for.
#pragma once

#include "platform/win/DisplayBackend.h"

namespace vesk::display {

// Reads the theme of the default screen (GTK thread, after gtk_init). Colours
// the theme does not name keep their classic values; the 3D shades are made
// from the theme's face colour.
DesktopLook ReadGtkLook();

} // namespace vesk::display
