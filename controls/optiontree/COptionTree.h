// The option tree: a property grid of typed option items. Each visible item
// is a row with its label left of a movable divider and its value right of
// it; an optional description pane below the rows describes the focused
// item, and the focused item's value is edited in place. The tree owns its
// item list window (rows, input, scrolling), its description pane and the
// tree of items; it tells a notify window what happens through WM_NOTIFY.
#pragma once

#include "controls/optiontree/COptionTreeInfo.h"
#include "controls/optiontree/COptionTreeItem.h"
#include "controls/optiontree/COptionTreeList.h"

#include "platform/mfc/CWnd.h"

#include <memory>

class CFont;

// Options of the tree.
constexpr DWORD OTREES_SHOWINFO = 0x01;          // the description pane is shown
constexpr DWORD OTREES_NOTIFY = 0x02;            // notifications go to the notify window
constexpr DWORD OTREES_DEFINFOTEXT = 0x04;       // the pane explains itself when nothing is focused
constexpr DWORD OTREES_SHADEEXPANDCOLUMN = 0x08; // the expand-box column in button face
constexpr DWORD OTREES_RESERVED = 0x10;          // kept and reported, read by nobody

// Notification codes (WM_NOTIFY, the record below).
constexpr int OTREEN_ITEMINSERTED = -1101;
constexpr int OTREEN_ITEMDELETING = -1102;
constexpr int OTREEN_ITEMCHANGED = -1105;
constexpr int OTREEN_SELCHANGED = -1107;
constexpr int OTREEN_ITEMEXPANDING = -1108; // non-zero answer refuses
constexpr int OTREEN_COLUMNDRAG = -1109;    // non-zero answer refuses
constexpr int OTREEN_ITEMCLICK = -1110;     // non-zero answer refuses

// Hit-test codes.
constexpr int OTREEHT_ONLABEL = 2024;
constexpr int OTREEHT_ONCOLUMN = 2025;
constexpr int OTREEHT_ONEXPAND = 2026;
constexpr int OTREEHT_ONVALUE = 2027;
constexpr int OTREEHT_NOWHERE = 2028;

struct OTREENOTIFY {
    NMHDR hdr;
    COptionTreeItem* otiItem;
};

class COptionTree : public CWnd {
    DECLARE_DYNAMIC(COptionTree)
public:
    // The control id of a tree made by Create.
    static constexpr UINT kControlId = 1429;
    // A walk callback: non-zero goes on into the item's children.
    using EnumCallback = BOOL (*)(COptionTree* tree, COptionTreeItem* item, LPARAM data);

    COptionTree();
    ~COptionTree() override;

    using CWnd::Create;
    BOOL Create(const RECT& rect, CWnd* parent);
    // The window class every tree is made of (callers that create the window
    // themselves use it too).
    static LPCTSTR WindowClass();

    void LayoutPanes(CWnd* notifyWindow);
    void ResizePanes(int width, int height);

    COptionTreeItem* InsertItem(COptionTreeItem* parent, COptionTreeItem* item);
    void DeleteItem(COptionTreeItem* item);
    void DeleteAllItems();
    COptionTreeItem* FindItem(UINT id);
    BOOL EnumItems(COptionTreeItem* item, EnumCallback callback, LPARAM data);

    void SetFocusedItem(COptionTreeItem* item);
    COptionTreeItem* GetFocusedItem() const { return m_focused; }
    void EnsureVisible(COptionTreeItem* item);
    COptionTreeItem* FocusFirst();
    COptionTreeItem* FocusLast();
    COptionTreeItem* FocusPrevious();
    COptionTreeItem* FocusNext();
    void DeselectAllItems();
    void ExpandAllItems();

    int HitTest(POINT point);
    COptionTreeItem* ItemFromPoint(POINT point);
    BOOL IsItemVisible(COptionTreeItem* item) const;
    void AppendVisibleRow(COptionTreeItem* item);
    void ResetVisibleRows();
    // Runs a pending paint of the rows, which rebuilds the chain.
    void RefreshVisibleRows() const;
    COptionTreeItem* GetFirstVisibleRow() const { return m_firstVisible; }

    void SetColumn(int width);
    int GetColumn() const { return m_column; }
    void SetScrollOffset(int offset) { m_scrollOffset = offset; }
    int GetScrollOffset() const { return m_scrollOffset; }

    void RefreshItems(COptionTreeItem* item = nullptr);
    void UpdateView();
    void MoveAllItems();
    LRESULT SendNotify(int code, COptionTreeItem* item);
    CWnd* GetNotifyWindow() const { return m_notify; }

    void DisableInput(BOOL disable = TRUE);
    BOOL IsInputDisabled() const { return m_inputDisabled; }
    void ShowInfoWindow(BOOL show);
    void SetDefInfoText(BOOL set);
    void SetShadeExpandColumn(BOOL set);
    void SetReservedOption(BOOL set);
    DWORD GetTreeOptions() const { return m_options; }
    BOOL GetShowInfoWindow() const { return (m_options & OTREES_SHOWINFO) != 0; }
    BOOL GetNotify() const { return (m_options & OTREES_NOTIFY) != 0; }
    BOOL GetDefInfoText() const { return (m_options & OTREES_DEFINFOTEXT) != 0; }
    BOOL GetShadeExpandColumn() const { return (m_options & OTREES_SHADEEXPANDCOLUMN) != 0; }
    BOOL GetReservedOption() const { return (m_options & OTREES_RESERVED) != 0; }

    COptionTreeItem* GetRootItem() { return &m_root; }
    COptionTreeList* GetListWindow() { return &m_list; }
    COptionTreeInfo* GetInfoWindow() { return &m_info; }

    static CFont* GetNormalFont();
    static CFont* GetBoldFont();

    // Walk callbacks.
    static BOOL FindItemByIdCallback(COptionTree* tree, COptionTreeItem* item, LPARAM id);
    static BOOL SetItemStateCallback(COptionTree* tree, COptionTreeItem* item, LPARAM selected);
    static BOOL CallItemHookCallback(COptionTree* tree, COptionTreeItem* item, LPARAM expanded);
    static BOOL MoveEditWindowCallback(COptionTree* tree, COptionTreeItem* item, LPARAM);
    static BOOL RefreshEditWindowCallback(COptionTree* tree, COptionTreeItem* item, LPARAM);
    static BOOL ClearLabelRectCallback(COptionTree* tree, COptionTreeItem* item, LPARAM);
    static BOOL WidestLabelCallback(COptionTree* tree, COptionTreeItem* item, LPARAM widest);

    // Repaint now: invalidate with erasing and update.
    void Repaint();
    // False once the tree is destroyed: an item's modal dialog may outlive
    // the tree that opened it.
    std::shared_ptr<const bool> GetAliveToken() const { return m_alive; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    DECLARE_MESSAGE_MAP()

private:
    static void CreateSharedFonts();
    static void DeleteSharedFonts();
    void DeleteItemAndChildren(COptionTreeItem* item);
    // After a keyboard move: select the focused row, tell when it changed.
    COptionTreeItem* AfterFocusMove(COptionTreeItem* before, COptionTreeItem* movedTo);

    DWORD m_options = 0;
    COptionTreeInfo m_info;
    COptionTreeItem m_root;
    COptionTreeItem* m_firstVisible = nullptr;
    COptionTreeItem* m_lastVisible = nullptr; // tail of the chain while a paint builds it
    COptionTreeItem* m_focused = nullptr;
    int m_column = 150;
    int m_scrollOffset = 0;
    COptionTreeList m_list;
    BOOL m_inputDisabled = FALSE;
    UINT m_lastId = 0;
    CWnd* m_notify = nullptr;
    int m_deferPaint = 0; // while non-zero, repaints only invalidate
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
