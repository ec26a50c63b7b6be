/*
 * Gives a visible full-length menu bar a row of its own in a dock bar and stretches it along the
 * frame. The parent class lays out the bars first; a second pass then walks the bar array, inserts
 * null row ends around a menu bar that shares its row, and moves the bars after it by the
 * accumulated shift, which is also added to the returned size. Array entries are null row ends,
 * small placeholder ids or bar pointers, so each is classified before it is used as a window.
 * m_bStretchPass is set on the menu bars for the duration.
 */
#include "framework/menus/COXMenuDockBar.h"

#include "framework/docking/COXSizeDockBar.h"
#include "framework/menus/COXMenuBar.h"

namespace {

// Returns null for whatever is not a live full-length menu bar. The value test comes before the
// first member access, because a placeholder id must not be dereferenced.
COXMenuBar* FullLengthMenuBar(void* entry)
{
    auto* bar = static_cast<CControlBar*>(entry);
    if (!bar || reinterpret_cast<UINT_PTR>(entry) <= 0xFFFF || !::IsWindow(bar->m_hWnd)) return nullptr;
    if (!bar->IsKindOf(RUNTIME_CLASS(COXMenuBar))) return nullptr;
    auto* menuBar = static_cast<COXMenuBar*>(bar);
    return menuBar->m_bFullLength ? menuBar : nullptr;
}

// An entry that is a bar object (not a row end, not a placeholder id).
bool IsBarEntry(void* entry) { return reinterpret_cast<UINT_PTR>(entry) > 0xFFFF; }

// An entry a row counts with: a visible bar, or one that is no window yet.
bool CountsInRow(void* entry)
{
    if (!entry) return false;
    // A placeholder id has no window to ask about visibility, so it counts.
    if (!IsBarEntry(entry)) return true;
    auto* bar = static_cast<CControlBar*>(entry);
    return !::IsWindow(bar->m_hWnd) || (bar->GetStyle() & WS_VISIBLE);
}

} // namespace

template <class PARENTDOCKBAR>
CSize COXMenuDockBar<PARENTDOCKBAR>::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CPtrArray& bars = this->m_arrBars;
    for (INT_PTR i = 0; i < bars.GetSize(); ++i)
        if (COXMenuBar* menuBar = FullLengthMenuBar(bars[i]); menuBar && (menuBar->GetStyle() & WS_VISIBLE))
            menuBar->m_bStretchPass = TRUE;
    CSize size = PARENTDOCKBAR::CalcFixedLayout(bStretch, bHorz);

    // The bar reaches past both ends by this margin. With 1-pixel borders and 800 available, the
    // horizontal target runs from -2 to 802.
    const int bx = 2 * ::GetSystemMetrics(SM_CXBORDER);
    const int by = 2 * ::GetSystemMetrics(SM_CYBORDER);
    CRect avail = this->m_rectLayout;
    if (avail.IsRectEmpty()) {
        CWnd* frame = this->GetParent();
        if (frame) {
            frame->GetClientRect(&avail);
            frame->ClientToScreen(&avail);
            for (UINT id = 0xE800; id <= 0xE8FF; ++id) {
                CWnd* child = frame->GetDlgItem(static_cast<int>(id));
                if (!child || child == this || !(child->GetStyle() & WS_VISIBLE)) continue;
                CControlBar* dock = DYNAMIC_DOWNCAST(CControlBar, child);
                if (!dock || !dock->IsDockBar()) continue;
                CRect r;
                child->GetWindowRect(&r);
                // Top and bottom dock bars take their share of the height. A frame area from 100
                // to 700, with a top dock ending at 150 and a bottom dock starting at 680, leaves
                // 530 for a vertical bar.
                if (dock->GetBarStyle() & CBRS_ALIGN_TOP) avail.top = std::max(avail.top, r.bottom);
                if (dock->GetBarStyle() & CBRS_ALIGN_BOTTOM) avail.bottom = std::min(avail.bottom, r.top);
            }
        }
    }
    const bool floating = this->m_bFloating != FALSE;
    HDWP hdwp = floating ? nullptr : ::BeginDeferWindowPos(static_cast<int>(bars.GetSize()));
    int dx = 0, dy = 0;
    bool shifted = false;
    for (INT_PTR i = 0; i < bars.GetSize(); ++i) {
        COXMenuBar* menuBar = FullLengthMenuBar(bars[i]);
        if (menuBar && (menuBar->GetStyle() & WS_VISIBLE) && !menuBar->IsFloating()) {
            CRect rect;
            menuBar->GetWindowRect(&rect);
            this->ScreenToClient(&rect);
            CRect target = bHorz ? CRect(-bx, rect.top, avail.Width() + bx, rect.bottom)
                                 : CRect(rect.left, -by, rect.right, avail.Height());
            // Whether it starts its row is read from the row itself: the
            // pixels of a row's first bar are the parent layout's business.
            {
                // A counting entry before the next null means the menu bar is not first in its
                // row. The row is split and i steps on to stay with the menu bar: [A, M] with i =
                // 1 becomes [A, null, M] with i = 2.
                for (INT_PTR k = i - 1; k >= 0 && bars[k]; --k) {
                    if (!CountsInRow(bars[k])) continue;
                    CRect other;
                    if (IsBarEntry(bars[k])) static_cast<CWnd*>(bars[k])->GetWindowRect(&other);
                    if (bHorz) {
                        target.OffsetRect(0, other.Height() - by);
                        dy += std::min(other.Height(), rect.Height()) - by;
                        bars.InsertAt(i, static_cast<void*>(nullptr));
                        ++i;
                    } else {
                        target.OffsetRect(other.Width() - bx, 0);
                        dx += std::min(other.Width(), rect.Width()) - bx;
                        bars.InsertAt(k + 1, static_cast<void*>(nullptr));
                        ++i;
                    }
                    shifted = true;
                    break;
                }
            }
            if (bHorz) {
                // Entries that follow in the same row get a new one: [M, B] becomes [M, null, B],
                // and B is moved down when the outer loop reaches it.
                INT_PTR k = i + 1;
                while (k < bars.GetSize() && bars[k] && !CountsInRow(bars[k])) ++k;
                const bool more = k >= bars.GetSize() ? (k > i + 1) : bars[k] != nullptr;
                if (more) {
                    CRect other;
                    if (k < bars.GetSize() && IsBarEntry(bars[k])) static_cast<CWnd*>(bars[k])->GetWindowRect(&other);
                    bars.InsertAt(i + 1, static_cast<void*>(nullptr));
                    dy += other.Height() - by;
                    shifted = true;
                }
            }
            const int length = bHorz ? rect.Width() : rect.Height();
            const int want = bHorz ? target.Width() : target.Height();
            if (want > length) {
                if (hdwp)
                    hdwp = ::DeferWindowPos(hdwp, menuBar->m_hWnd, nullptr, target.left, target.top, target.Width(),
                                            target.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
                else
                    menuBar->SetWindowPos(nullptr, target.left, target.top, target.Width(), target.Height(),
                                          SWP_NOZORDER | SWP_NOACTIVATE);
            }
        } else if (shifted && IsBarEntry(bars[i])) {
            auto* bar = static_cast<CWnd*>(bars[i]);
            if (!::IsWindow(bar->m_hWnd)) continue;
            CRect r;
            bar->GetWindowRect(&r);
            this->ScreenToClient(&r);
            r.OffsetRect(dx, dy);
            if (hdwp)
                hdwp = ::DeferWindowPos(hdwp, bar->m_hWnd, nullptr, r.left, r.top, 0, 0,
                                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
            else
                bar->SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        }
    }
    if (hdwp) ::EndDeferWindowPos(hdwp);
    if (shifted) {
        size.cx += dx;
        size.cy += dy;
    }
    // Cleared without the visibility test used for setting, so a bar hidden in between does not
    // keep the flag.
    for (INT_PTR i = 0; i < bars.GetSize(); ++i)
        if (COXMenuBar* menuBar = FullLengthMenuBar(bars[i])) menuBar->m_bStretchPass = FALSE;
    return size;
}

// The template's body is in a .cpp file, so a further parent class needs its own instantiation
// here to link.
template class COXMenuDockBar<COXSizeDockBar>;
