// The tab control of the tabbed MDI: one owner-drawn tab per visible MDI
// child frame, with the child's small icon and short title. It lies around
// the MDI client (a sibling of it, child of the frame) and is placed by the
// tab client's layout.
//
// A tab belongs to a window when the handles are equal and the window's
// class name is still the one it had when the tab was made, so a recycled
// handle of another class never matches an old tab.
#pragma once

#include "framework/tabs/COXTabWorkspaceDropTarget.h"
#include "platform/base/CString.h"
#include "platform/mfc/CTabCtrl.h"

#include <vector>

class COXTabClientWnd;
class CMDIFrameWnd;

struct _tagTAB_ITEM_ENTRY {
    CString title;     // the tab text as last set from GetTabTitle
    CString className; // the child's window class when its tab was made
    CWnd* window = nullptr; // as given; only compared, never followed (see WindowAt)
    HWND hwnd = nullptr;    // the window's handle when the tab was made
};

// The index of the tab on which the tab context menu was last opened; the
// tab-move commands read it.
extern int g_nTabContextMenuIndex;

class COXTabWorkspace : public CTabCtrl {
    DECLARE_DYNAMIC(COXTabWorkspace)
public:
    static constexpr UINT kControlId = 1000;
    // The style the profile gives when it holds none: several rows, hot
    // tracking, tabs at the bottom, rows scrolled to the opposite side.
    static constexpr DWORD kDefaultStyle = 0x243;
    static constexpr int kDefaultBorder = 5;

    COXTabWorkspace();
    ~COXTabWorkspace() override;

    void UpdateContents(BOOL bAddNewWindows = FALSE);
    void SelectTab(CWnd* pChild);
    void ActivateChild(CWnd* pChild, BOOL bAddNew, BOOL bFreezeRedraw);
    void RemoveTab(CWnd* pChild);
    BOOL RemoveTabOfWindow(CWnd* pWnd, BOOL bRelayout);
    void MoveTab(int from, int to);
    BOOL UpdateTabTitle(CWnd* pChild, LPCTSTR text);
    BOOL IsWindowTabSelected(CWnd* pChild) const;
    int IndexOfWindow(HWND hWnd) const;
    BOOL InsertTabAt(int index, CWnd* pChild);
    virtual CString GetTabTitle(CWnd* pChild);
    HICON GetChildIcon(HWND hWnd) const;
    void RelayoutFrame();
    // The distance kept between the tab control and the frame's borders; the
    // control's frame is made again and, with bRecalcLayout, the frame laid
    // out anew when the client is attached.
    void SetBorder(int nBorder, BOOL bRecalcLayout = TRUE);

    // Owner drawing of one tab.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    // The fonts every tab workspace draws with: made anew by each
    // workspace's creation (and handed to every live tab control), deleted
    // when the last workspace goes.
    static void CreateTabFonts();
    static void DeleteTabFonts();
    static HFONT GetTabFont(BOOL bold);

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // The window of the tab at the index while it still exists (a child
    // destroyed behind the tabs' back, or a handle now of another class,
    // gives null); the object the program keeps for it when there is one.
    CWnd* WindowAt(int index) const;
    // Takes out the tabs of windows that no longer exist; whether any went.
    bool RemoveDeadTabs();
    const _tagTAB_ITEM_ENTRY& GetEntry(int index) const { return m_entries.at(static_cast<size_t>(index)); }

    std::vector<_tagTAB_ITEM_ENTRY> m_entries;
    std::vector<HICON> m_icons;
    HIMAGELIST m_imageList = nullptr;
    COXTabWorkspaceDropTarget m_dropTarget;
    COXTabClientWnd* m_pClient = nullptr;
    int m_nBorder = kDefaultBorder;
    int m_nHoverTab = -1;
    BOOL m_bLeaveTracked = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    CMDIFrameWnd* Frame() const;
    HWND MdiClient() const;
    void RemoveAt(int index);
    int HitTab(CPoint point) const;
    void OnMouseMoveOver(CPoint point);
    void OnContextMenuAt(CPoint point);
    void OnDoubleClick();
    void ShrinkByBorder(RECT& rect) const;
    void PaintBorder();
    int OnCreateControl();
    void OnDestroyControl();
};
