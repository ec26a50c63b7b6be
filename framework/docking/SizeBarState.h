// The saved sizes of sizeable bars next to a frame's dock state: shared by
// the single-document and the MDI size-dock frames.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/mfc/atltypes.h"

class CFrameWnd;
class CControlBar;

class COXSizeControlBar;

namespace sizebarstate {

struct BarSizes {
    CSize sizeFloat, sizeHorz, sizeVert;
    int mdiFloat = 0;
};

// "BarSize_<id>".
CString EntryName(UINT nID);
// Writes the sizes of every sizeable bar of the frame and "Version" 2.
void WriteSizes(CFrameWnd* pFrame, LPCTSTR lpszSection);
// Checks the whole section before anything is applied: the version, the
// dock state (every bar it names exists in the frame) and every size entry
// (28 bytes of two letters a byte, sizes 0..32767, flag 0 or 1). On a
// wrong version the section is deleted. FALSE (with a log line) when the
// section is refused.
BOOL CheckSection(CFrameWnd* pFrame, LPCTSTR lpszSection);
// The sizes saved for a bar; FALSE when there are none.
BOOL ReadSizes(LPCTSTR lpszSection, UINT nID, BarSizes& sizes);
// Destroys the windows of the frame's bars registered for automatic
// deletion, the last in the frame's bar list first: they are not part of
// what a frame keeps.
void DestroyAutoDeleteBarWindows(CFrameWnd* pFrame);
// Gives a bar its saved three sizes and sizes its window to its current
// orientation (no move, no redraw). FALSE, bar untouched, when none are saved.
BOOL ApplySavedSizes(COXSizeControlBar* pBar, LPCTSTR lpszSection, BarSizes& sizes);
// Empties the hidden-bar lists of the frame's four dock bars.
void ForgetHiddenBars(CFrameWnd* pFrame);
// Places floating frames of visible floating bars in the area (client
// coordinates of pArea), packed from the corner the alignment names.
// Returns the windows arranged, in order.
void ArrangeFloating(CFrameWnd* pFrame, CWnd* pArea, DWORD dwAlignment, CPtrArray* pArranged);

} // namespace sizebarstate

// Sizeable dock bars on the asked sides of a frame (top, bottom, left,
// right), with sizeable floating frames.
void SizeDockEnableDocking(CFrameWnd* pFrame, DWORD dwDockStyle);
