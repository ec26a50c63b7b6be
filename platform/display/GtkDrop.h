// Files dropped on our windows by other programs (text/uri-list) arrive as
// WM_DROPFILES, posted to the window under the pointer or its nearest
// ancestor with WS_EX_ACCEPTFILES, as on Windows.
#pragma once

#include "platform/base/windef.h"

#include <string>
#include <string_view>
#include <vector>

using GtkWidget = struct _GtkWidget;

namespace vesk::display {

class GtkDisplay;

// Makes a top-level GTK window a drop site for file lists (GTK thread).
void EnableFileDrops(GtkDisplay* display, GtkWidget* win);

// The local paths of a text/uri-list (comments and non-file URIs skipped,
// percent escapes decoded).
std::vector<std::u16string> PathsFromUriList(std::string_view uriList);

// Posts WM_DROPFILES with an HDROP of `paths` to the window accepting files
// at `screenPt`; false (nothing posted) when no window there accepts files or
// the list is empty.
bool DeliverDroppedFiles(POINT screenPt, const std::vector<std::u16string>& paths);

} // namespace vesk::display
