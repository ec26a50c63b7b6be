/*
 * Keeps the sizes of a frame's sizeable bars in the profile, and arranges or removes bar windows.
 * WriteSizes stores one fixed-size entry per bar and a version number; CheckSection judges a
 * stored section without changing any bar; ApplySavedSizes reads one entry through ReadSizes and
 * resizes the bar. ReadSizes tests only an entry's length, so values are known to be in range only
 * after CheckSection has accepted the section.
 */
#include "framework/docking/SizeBarState.h"

#include "app/shared/SharedUtilities.h"
#include "app/shell/CEditorsModule.h"
#include "framework/docking/COXMDIFloatWnd.h"
#include "framework/docking/COXSizeControlBar.h"
#include "framework/docking/COXSizeDockBar.h"
#include "framework/docking/DockRowModel.h"

#include "platform/mfc/CDockState.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sizebarstate {

namespace {

// Seven 32-bit values: the floating, horizontal and vertical sizes as cx, cy pairs at offsets 0, 8
// and 16, and the MDI float flag at 24.
constexpr UINT kSizeBytes = 28;

void Refuse(LPCTSTR lpszSection, const CString& why)
{
    CString line;
    line.Format(u"Saved bar layout \"%s\" refused: %s\r\n", lpszSection, static_cast<LPCTSTR>(why));
    AppendToLogFile(line);
}

// A binary entry as the profile holds it when there is no registry: two
// letters a byte, 'A' + low nibble then 'A' + high nibble.
bool WellFormedLetters(const CString& text)
{
    // A byte takes two letters, so an odd length cannot be whole, and the sixteen letters A to P
    // stand for the nibble values 0 to 15. Empty text passes here; CheckSection has skipped it
    // before.
    if (text.GetLength() % 2) return false;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < u'A' || text[i] > u'P') return false;
    return true;
}

int32_t ReadInt(const BYTE* p)
{
    // Lowest byte first, whatever the machine's own order: 44 01 00 00 in hex is 324. The bytes
    // are widened to unsigned before shifting, so that the top one cannot shift into a sign bit.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void WriteInt(BYTE* p, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<BYTE>(u);
    p[1] = static_cast<BYTE>(u >> 8);
    p[2] = static_cast<BYTE>(u >> 16);
    p[3] = static_cast<BYTE>(u >> 24);
}

std::vector<COXSizeControlBar*> SizeBars(CFrameWnd* pFrame)
{
    std::vector<COXSizeControlBar*> bars;
    for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
        auto* p = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
        // Bars without a window are left out, since their control id, which names the profile
        // entry, is asked of the window.
        if (p->IsKindOf(RUNTIME_CLASS(COXSizeControlBar)) && p->m_hWnd)
            bars.push_back(static_cast<COXSizeControlBar*>(p));
    }
    return bars;
}

} // namespace

CString EntryName(UINT nID)
{
    CString name;
    name.Format(u"BarSize_%u", nID);
    return name;
}

void WriteSizes(CFrameWnd* pFrame, LPCTSTR lpszSection)
{
    CWinApp* app = AfxGetApp();
    if (!app || !pFrame) return;
    for (COXSizeControlBar* pBar : SizeBars(pFrame)) {
        BYTE data[kSizeBytes];
        // This order is the stored format: ReadSizes and CheckSection use the same offsets, so a
        // change here needs the same change there.
        const int32_t values[7] = {pBar->m_sizeFloat.cx, pBar->m_sizeFloat.cy, pBar->m_sizeHorz.cx,
                                   pBar->m_sizeHorz.cy,  pBar->m_sizeVert.cx,  pBar->m_sizeVert.cy,
                                   pBar->GetParentFrame() &&
                                           pBar->GetParentFrame()->IsKindOf(RUNTIME_CLASS(COXMDIFloatWnd))
                                       ? 1
                                       : 0};
        for (int i = 0; i < 7; ++i) WriteInt(data + 4 * i, values[i]);
        app->WriteProfileBinary(lpszSection, EntryName(static_cast<UINT>(pBar->GetDlgCtrlID())), data, kSizeBytes);
    }
    // Written even when the frame has no sizeable bar, because CheckSection deletes a section
    // whose version is not 2.
    app->WriteProfileInt(lpszSection, u"Version", 2);
}

BOOL ReadSizes(LPCTSTR lpszSection, UINT nID, BarSizes& sizes)
{
    LPBYTE data = nullptr;
    UINT bytes = 0;
    // On success the buffer belongs to this function, which frees it below whether or not the
    // length fits. When the result is FALSE, sizes is left as it was.
    if (!ReadProfileBinary(lpszSection, EntryName(nID), &data, &bytes)) return FALSE;
    // A short entry is never read past its end.
    const bool whole = bytes == kSizeBytes;
    if (whole) {
        sizes.sizeFloat = CSize(ReadInt(data), ReadInt(data + 4));
        sizes.sizeHorz = CSize(ReadInt(data + 8), ReadInt(data + 12));
        sizes.sizeVert = CSize(ReadInt(data + 16), ReadInt(data + 20));
        sizes.mdiFloat = ReadInt(data + 24);
    }
    delete[] data;
    return whole;
}

// Checks the version, then the size entries, then the dock state, and stops at the first failure
// with a line in the log. A missing frame, application or section name gives FALSE without one.
// Only a wrong version deletes the section; the other refusals leave it in place.
BOOL CheckSection(CFrameWnd* pFrame, LPCTSTR lpszSection)
{
    CWinApp* app = AfxGetApp();
    if (!app || !pFrame || !lpszSection || !*lpszSection) return FALSE;
    // A section without a version reads as 0 and is refused like an old one.
    const int version = static_cast<int>(app->GetProfileInt(lpszSection, u"Version", 0));
    if (version != 2) {
        app->WriteProfileString(lpszSection, nullptr, nullptr);
        CString why;
        why.Format(u"version %d, not 2; the section is deleted", version);
        Refuse(lpszSection, why);
        return FALSE;
    }
    // Every size entry of a bar of the frame, whole and in range.
    for (COXSizeControlBar* pBar : SizeBars(pFrame)) {
        const CString entry = EntryName(static_cast<UINT>(pBar->GetDlgCtrlID()));
        // Without a registry key the profile holds text, so the letters are checked before
        // ReadProfileBinary is asked to decode them.
        if (!app->m_pszRegistryKey) {
            const CString text = app->GetProfileString(lpszSection, entry, nullptr);
            if (text.IsEmpty()) continue; // a bar without saved sizes keeps its own
            if (!WellFormedLetters(text)) {
                Refuse(lpszSection, entry + u" is not binary data");
                return FALSE;
            }
        }
        LPBYTE data = nullptr;
        UINT bytes = 0;
        if (!ReadProfileBinary(lpszSection, entry, &data, &bytes)) continue;
        bool good = bytes == kSizeBytes;
        if (good) {
            // The six sizes must lie between 0 and 32767; the seventh value is a flag and is
            // tested on its own. One bad value refuses the whole section.
            for (int i = 0; i < 6; ++i) {
                const int32_t v = ReadInt(data + 4 * i);
                if (v < 0 || v > 32767) good = false;
            }
            const int32_t flag = ReadInt(data + 24);
            if (flag != 0 && flag != 1) good = false;
        }
        // Freed before the refusal returns, so both outcomes release the buffer.
        delete[] data;
        if (!good) {
            CString why;
            why.Format(u"%s has %u bytes or a value out of range", static_cast<LPCTSTR>(entry), bytes);
            Refuse(lpszSection, why);
            return FALSE;
        }
    }
    // The dock state names only bars the frame has.
    CDockState state;
    state.LoadState(lpszSection);
    for (const auto& info : state.m_arrBarInfo) {
        if (!info) continue;
        auto known = [&](UINT id) {
            if (id == 0) return true;
            // Floating frames' dock bars get new ids of their own.
            if (id >= AFX_IDW_DOCKBAR_FLOAT && info->m_bFloating && info->m_bDockBar) return true;
            return pFrame->GetControlBar(id) != nullptr;
        };
        if (!known(info->m_nBarID)) {
            CString why;
            why.Format(u"the dock state names bar %u, which does not exist", info->m_nBarID);
            Refuse(lpszSection, why);
            return FALSE;
        }
        for (UINT id : info->m_arrBarID) {
            // 0 marks a row break in a dock bar's list, not a bar.
            if (id == 0 || pFrame->GetControlBar(id)) continue;
            CString why;
            why.Format(u"a dock bar lists bar %u, which does not exist", id);
            Refuse(lpszSection, why);
            return FALSE;
        }
    }
    return TRUE;
}

void ForgetHiddenBars(CFrameWnd* pFrame)
{
    for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT}) {
        CControlBar* p = pFrame->GetControlBar(id);
        // The type test guards the cast: a side may have no dock bar, or one of another class, and
        // is then skipped.
        if (p && p->IsKindOf(RUNTIME_CLASS(COXSizeDockBar))) static_cast<COXSizeDockBar*>(p)->m_arrHiddenBars.RemoveAll();
    }
}

// Collects the visible floating frames, sorts them by area and lets PlaceInBands find a spot for
// each, measured from the aligned corner. Windows that get a place are added to pArranged,
// including those that already stand there; the rest stay where they are.
void ArrangeFloating(CFrameWnd* pFrame, CWnd* pArea, DWORD dwAlignment, CPtrArray* pArranged)
{
    if (!pFrame || !pArea || !pArea->m_hWnd) return;
    CRect area;
    pArea->GetClientRect(&area);
    std::vector<CWnd*> frames;
    for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
        auto* p = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
        if (p->IsDockBar() || !p->m_hWnd || !p->IsFloating() || !(p->GetStyle() & WS_VISIBLE)) continue;
        CFrameWnd* pFloat = p->GetParentFrame();
        // Several bars can share one floating frame, which must be placed only once.
        if (pFloat && pFloat != pFrame && std::find(frames.begin(), frames.end(), pFloat) == frames.end())
            frames.push_back(pFloat);
    }
    auto areaOf = [](CWnd* w) {
        CRect r;
        w->GetWindowRect(&r);
        return static_cast<long long>(r.Width()) * r.Height();
    };
    // Largest first, so that smaller windows fill the space left over; frames of equal area keep
    // their list order.
    std::stable_sort(frames.begin(), frames.end(), [&](CWnd* a, CWnd* b) { return areaOf(a) > areaOf(b); });
    // Bit 0x1 must be set for either test to hold: 0x7 aligns to the top left, 0x5 to the bottom
    // left, and 0 to the bottom right.
    const bool fromLeft = (dwAlignment & 0x1) && (dwAlignment & 0x4);
    const bool fromTop = (dwAlignment & 0x1) && (dwAlignment & 0x2);
    std::vector<dockrow::Band> bands{{area.Height(), 0}};
    HDWP hdwp = ::BeginDeferWindowPos(static_cast<int>(frames.size()));
    for (CWnd* w : frames) {
        CRect r;
        w->GetWindowRect(&r);
        int x = 0, y = 0;
        if (!dockrow::PlaceInBands(bands, r.Width(), r.Height(), area.Width(), x, y)) continue;
        // Offsets count from the aligned edge: in an area 800 wide, a window of 200 with x 0
        // starts at 0 from the left, or at 600 from the right.
        CPoint at(fromLeft ? area.left + x : area.right - x - r.Width(), fromTop ? area.top + y : area.bottom - y - r.Height());
        const bool child = (w->GetStyle() & WS_CHILD) && ::GetParent(w->m_hWnd) == pArea->m_hWnd;
        // A child of the area is placed in the area's client coordinates, other windows in screen
        // coordinates; the current position is converted the same way before the comparison.
        if (!child) pArea->ClientToScreen(&at);
        CRect now = r;
        if (child) pArea->ScreenToClient(&now);
        if (now.TopLeft() != at)
            hdwp = ::DeferWindowPos(hdwp, w->m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (pArranged) pArranged->Add(w);
    }
    if (hdwp) ::EndDeferWindowPos(hdwp);
}

void DestroyAutoDeleteBarWindows(CFrameWnd* pFrame)
{
    // Gathered first and destroyed afterwards, since destroying a bar can change the list being
    // walked. The destruction runs backwards, from the last bar in the list to the first.
    std::vector<COXSizeControlBar*> autoDelete;
    for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
        auto* p = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
        if (p->IsKindOf(RUNTIME_CLASS(COXSizeControlBar)) &&
            (static_cast<COXSizeControlBar*>(p)->m_dwSizeBarStyle & SIZEBAR_AUTODELETE))
            autoDelete.push_back(static_cast<COXSizeControlBar*>(p));
    }
    for (auto it = autoDelete.rbegin(); it != autoDelete.rend(); ++it)
        if ((*it)->m_hWnd) (*it)->DestroyWindow();
}

BOOL ApplySavedSizes(COXSizeControlBar* pBar, LPCTSTR lpszSection, BarSizes& sizes)
{
    if (!ReadSizes(lpszSection, static_cast<UINT>(pBar->GetDlgCtrlID()), sizes)) return FALSE;
    pBar->m_sizeFloat = sizes.sizeFloat;
    pBar->m_sizeHorz = sizes.sizeHorz;
    pBar->m_sizeVert = sizes.sizeVert;
    // The new sizes are in place before the layout is asked for, and the bar's own style decides
    // whether it is the horizontal one. The MDI float flag is not applied here but left in sizes
    // for the caller.
    const CSize size = pBar->CalcFixedLayout(FALSE, (pBar->m_dwStyle & CBRS_ORIENT_HORZ) != 0);
    pBar->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOZORDER);
    return TRUE;
}

} // namespace sizebarstate
