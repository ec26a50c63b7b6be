// What the Customize dialog's command pages share about the program's
// commands: the document types and toolbars they come from, the commands
// no page lists, and a menu item's text as the pages' trees show it.
#pragma once

#include "platform/base/CString.h"
#include "platform/gdi/imagelist.h"

#include <vector>

class CFrameWnd;
class CImageList;
class CMultiDocTemplate;
class CToolBar;

namespace customize {

// The application's multi-document types, in their order.
std::vector<CMultiDocTemplate*> MultiDocTemplates();
// The frame's toolbars that have windows (menu bars included), in the
// frame's order of control bars.
std::vector<CToolBar*> ToolbarsOf(CFrameWnd* pFrame);
bool MainIsMdiFrame();
// Separators, the recent-file commands and, in an MDI frame, the window
// list's commands are never listed.
bool IsSkippedCommand(UINT nID);
// A menu item's text before its tab, without its first '&'.
CString MenuTreeText(CString text);
// Adds an icon to a list of 16x16 pictures, or a blank picture in its
// place when there is none or it cannot be added, so that the pictures
// after it keep their indexes; the index it took.
int AddIconOrBlank(CImageList& list, HICON hIcon);
// Every picture of another list, each keeping its place (see above).
void AppendImages(CImageList& list, HIMAGELIST hFrom);

} // namespace customize
