// CDockState: where a frame's control bars are, as SaveBarState writes it
// to the profile and LoadBarState reads it back.
//
// The profile holds a section "<name>-Summary" (Bars: how many bar
// sections follow; ScreenCX/ScreenCY: the screen the positions were taken
// on) and one section "<name>-Bar<n>" per bar: BarID, and only where they
// differ from the defaults Visible (1), Floating (0), Horz (1), XPos/YPos,
// MRUWidth (32767), the docking memory (Docking, MRUDockID,
// MRUDockLeftPos/TopPos/RightPos/BottomPos, MRUFloatStyle,
// MRUFloatXPos/YPos) and, for a dock bar, Bars with the ids of its bars in
// order as Bar#0, Bar#1... (0 ends a row). A floating frame is saved as
// its dock bar, with the frame's position.
//
// Serialize writes the same state into an archive (a workspace file keeps
// the bars with the rest of its layout): a version WORD (1), the screen size,
// the count of bars and per bar its fields in the order of CControlBarInfo,
// the dock bar's ids as a count and DWORDs. Loading replaces the state, and
// a damaged archive raises CArchiveException. It is a serialisable class
// (schema 0), so an archive can hold it as an object among others.
#pragma once

#include "platform/base/CObject.h"
#include "platform/mfc/atltypes.h"

#include <memory>
#include <vector>

class CArchive;
class CControlBar;

struct CControlBarInfo {
    UINT m_nBarID = 0;
    BOOL m_bVisible = TRUE;
    BOOL m_bFloating = FALSE;
    BOOL m_bHorz = TRUE;
    BOOL m_bDockBar = FALSE;
    CPoint m_pointPos{-1, -1};
    int m_nMRUWidth = 32767;
    BOOL m_bDocking = FALSE;
    UINT m_uMRUDockID = 0;
    CRect m_rectMRUDockPos;
    DWORD m_dwMRUFloatStyle = 0;
    CPoint m_ptMRUFloatPos;
    std::vector<UINT> m_arrBarID;
    CControlBar* m_pBar = nullptr;  // while a state is applied

    // FALSE when there is nothing worth saving (an empty docked dock bar).
    BOOL SaveState(LPCTSTR lpszProfileName, int nIndex);
    BOOL LoadState(LPCTSTR lpszProfileName, int nIndex);
    void Serialize(CArchive& ar);
};

class CDockState : public CObject {
    DECLARE_SERIAL(CDockState)
public:
    CDockState() = default;
    CDockState(const CDockState&) = delete;
    CDockState& operator=(const CDockState&) = delete;

    void LoadState(LPCTSTR lpszProfileName);
    void SaveState(LPCTSTR lpszProfileName);
    void Serialize(CArchive& ar) override;
    void Clear() { m_arrBarInfo.clear(); }
    // Positions taken on a screen of another size are scaled to this one.
    void ScalePoints();
    static CSize GetScreenSize();

    std::vector<std::unique_ptr<CControlBarInfo>> m_arrBarInfo;
    CSize m_sizeScreen;  // of the screen the state was saved on
};
