// Files dragged from another program onto a page are the program's, not the
// engine's: the engine would open the file in place of the page. The drop
// goes to the control's window like a drop on any other window
// (WM_DROPFILES to the nearest window that accepts files).
#pragma once

using GtkWidget = struct _GtkWidget;

namespace vesk::html {

// Makes the engine's view hand file drops to the windows (GTK thread).
void HandFileDropsToWindows(GtkWidget* view);

} // namespace vesk::html
