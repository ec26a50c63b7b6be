// The property tree: a two-column grid of named rows, labels left of a
// movable column and values right of it, each value shown and edited by its
// row (CPropTreeItem and its kinds). The tree owns its item window (rows,
// input, scrolling), a description pane the program keeps hidden, and an
// undrawn root whose children are the top-level rows. It tells its parent
// what happens through WM_NOTIFY records (PTREENOTIFY), the refusable ones
// before they happen.
#pragma once

#include "controls/CPropTreeInfo.h"
#include "controls/CPropTreeItem.h"
#include "controls/CPropTreeList.h"

#include "platform/mfc/CWnd.h"

class CFont;

// Style bit: the tree tells its parent about changes.
constexpr DWORD PTREES_NOTIFY = 0x0001;

// Notification codes; a non-zero answer to the ones marked refuses.
constexpr int PTREEN_INSERTITEM = -1101;
constexpr int PTREEN_DELETEITEM = -1102;    // refuses: the item and its subtree stay
constexpr int PTREEN_ITEMCHANGED = -1105;
constexpr int PTREEN_SELCHANGED = -1107;
constexpr int PTREEN_ITEMEXPANDING = -1108; // refuses
constexpr int PTREEN_COLUMNDRAG = -1109;    // refuses
constexpr int PTREEN_ACTIVATEITEM = -1110;  // refuses
constexpr int PTREEN_CHECKCHANGED = -1112;
constexpr int PTREEN_RESETVALUE = -1115;

// Hit-test codes.
constexpr int PTREEHT_NOWHERE = 1;
constexpr int PTREEHT_ONLABEL = 50;
constexpr int PTREEHT_ONSPLITTER = 51;
constexpr int PTREEHT_ONEXPAND = 52;
constexpr int PTREEHT_ONVALUE = 53;
constexpr int PTREEHT_ONCHECKBOX = 54;
constexpr int PTREEHT_ONBUTTON = 55;
constexpr int PTREEHT_ONMARKER = 56;

struct PTREENOTIFY {
    NMHDR hdr;
    CPropTreeItem* item;
};

class CPropTree : public CWnd {
    DECLARE_DYNAMIC(CPropTree)
public:
    // Every tree made by Create has this control id in its dialog.
    static constexpr UINT kControlId = 1578;
    // Handed to the property whenever a row stores a value: the level that
    // owns what the user sets (a dialog of tool-level values sets 1).
    static constexpr int kEditorCookie = 2;
    static constexpr int kDescriptionHeight = 50;
    static constexpr int kGutter = 16;
    // A walk callback: 0 stops the whole walk.
    using EnumCallback = BOOL (*)(CPropTree* tree, CPropTreeItem* item, LPARAM data);
    // What MeasureLabelCallback reads and raises.
    struct LabelMeasure {
        int maximum;
        CDC* dc;
    };

    CPropTree();
    ~CPropTree() override;

    using CWnd::Create;
    // Creates the tree, without its description pane, as a visible child.
    BOOL Create(const RECT& rect, CWnd* parent);

    // Appends the item as the last child of `parent` (null: top level).
    CPropTreeItem* InsertItem(CPropTreeItem* item, CPropTreeItem* parent = nullptr);
    // Deletes the item and its subtree (null: everything below the root);
    // the parent may keep any item by refusing its PTREEN_DELETEITEM.
    void DeleteItem(CPropTreeItem* item);
    void DeleteAllItems();
    BOOL EnumItems(CPropTreeItem* start, EnumCallback callback, LPARAM data);
    void SetColumn(int x);
    int GetColumn() const { return m_column; }
    void RefreshItems(CPropTreeItem* item = nullptr);
    void SetFocusedItem(CPropTreeItem* item);
    CPropTreeItem* GetFocusedItem() const { return m_focused; }
    void EnsureVisible(CPropTreeItem* item);
    CPropTreeItem* FocusFirst();
    CPropTreeItem* FocusLast();
    CPropTreeItem* FocusPrevious();
    CPropTreeItem* FocusNext();
    void UpdateView();
    void PlaceAllEditors();
    void ClearSelection();
    LRESULT SendNotify(int code, CPropTreeItem* item);

    int HitTest(POINT point);
    CPropTreeItem* ItemFromPoint(POINT point);
    BOOL IsItemVisible(CPropTreeItem* item);
    // The chain of rows the last paint drew, top to bottom.
    CPropTreeItem* GetVisibleHead();
    void ResetVisibleRows();
    void AppendVisibleRow(CPropTreeItem* item);

    void LayoutPanes(int width, int height);
    int GetScrollPosition() const { return m_scrollPosition; }
    void SetScrollPosition(int position) { m_scrollPosition = position; }
    CPropTreeItem* GetRootItem() { return &m_root; }
    void SetEditorCookie(int cookie) { m_editorCookie = cookie; }
    int GetEditorCookie() const { return m_editorCookie; }
    CPropTreeList* GetListWindow() { return &m_list; }
    CPropTreeInfo* GetInfoWindow() { return &m_info; }
    BOOL IsShowingDescription() const { return m_showDescription; }
    UINT TakeNextId() { return static_cast<UINT>(m_nextId++); }

    static CFont* GetSharedFont();
    // Whether the tree still exists: a property may outlive the tree that
    // showed it (any thread may ask).
    static bool IsLive(const CPropTree* tree);
    // The 15 by 11 pictures of the rows: the markers and the button.
    enum Glyph { kGlyphDefault = 400, kGlyphInherited = 401, kGlyphChanged = 402, kGlyphButton = 403 };
    static HBITMAP GetGlyph(int id);
    // Where the pictures are read from (default: the program's Images folder).
    static void SetImagesFolder(const CString& folder);

    // Walk callbacks.
    static BOOL MeasureLabelCallback(CPropTree* tree, CPropTreeItem* item, LPARAM measure);
    static BOOL ReleaseItemDataCallback(CPropTree* tree, CPropTreeItem* item, LPARAM);
    static BOOL SelectItemsCallback(CPropTree* tree, CPropTreeItem* item, LPARAM select);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnSysColorChange();
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    static void CreateSharedFont();
    static void DeleteSharedFont();
    void Repaint();
    // Deletes the subtree the parent lets go; false when the item stays
    // (refused, or a descendant of it was).
    bool DeleteSubtree(CPropTreeItem* item);
    // After a keyboard move: select the focused row, tell when it changed.
    CPropTreeItem* AfterFocusMove(CPropTreeItem* before);

    CPropTreeList m_list;
    CPropTreeInfo m_info;
    BOOL m_showDescription = TRUE;
    int m_descriptionHeight = kDescriptionHeight;
    CPropTreeItem m_root;
    CPropTreeItem* m_visibleHead = nullptr;
    CPropTreeItem* m_visibleTail = nullptr; // while a paint builds the chain
    CPropTreeItem* m_focused = nullptr;
    int m_editorCookie = kEditorCookie;
    int m_column = 100;
    int m_scrollPosition = 0;
    int m_nextId = 1;
    bool m_destroying = false;
};
