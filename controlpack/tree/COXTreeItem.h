// One node of the multi-column tree: the data of its first column in the
// platform's tree-item record, its further columns, and its links. An
// item's address is its tree handle.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/win/commctrl/commctrl.h"

class COXTreeCtrl;
class COXTreeSubItem;

// Every item in existence, mapped to the script node bound to it (null until
// one is bound). Code that keeps a handle looks it up here before using it.
extern CMapPtrToPtr g_liveTreeItems;

// Compares two texts by the collation of the process's locale (in the C
// locale: code unit by code unit, so "B" sorts before "a").
int TreeCollate(LPCTSTR a, LPCTSTR b);

class COXTreeItem {
public:
    enum : UINT { kVisible = 1, kDisabled = 2, kOwnColor = 4, kOwnFont = 8 };

    COXTreeItem();
    explicit COXTreeItem(LPCTSTR text);
    virtual ~COXTreeItem();
    COXTreeItem(const COXTreeItem&) = delete;
    COXTreeItem& operator=(const COXTreeItem&) = delete;

    HTREEITEM Handle() const { return reinterpret_cast<HTREEITEM>(const_cast<COXTreeItem*>(this)); }
    static COXTreeItem* FromHandle(HTREEITEM h) { return reinterpret_cast<COXTreeItem*>(h); }

    // Links an unlinked item under parent: after TVI_FIRST first, after null
    // or TVI_LAST last, else directly after the sibling named.
    void Link(COXTreeItem* parent, COXTreeItem* after);
    COXTreeItem* Unlink();
    void DeleteChildren();

    void SetText(int column, LPCTSTR text);
    COXTreeSubItem* GetSubItem(int column) const;
    BOOL SetSubItem(int column, UINT mask, LPCTSTR text, int image);
    int GetSubItemImage(int column) const;
    BOOL HasColor(int column) const;
    COLORREF GetColor(int column) const;
    BOOL HasFont(int column) const;
    CFont* GetFont(int column);
    int SetComboStrings(int column, const CStringArray& strings, int mode);
    const CStringArray* GetComboStrings(int column) const;
    int GetEditMode(int column) const;
    UINT GetTextFormat(int column) const;

    BOOL IsShown() const;
    BOOL IsVisible() const { return (flags & kVisible) != 0; }
    BOOL IsDisabled() const { return (flags & kDisabled) != 0; }
    // Has children for drawing and expanding: a child-count hint or a
    // visible child.
    BOOL HasChildren() const;
    COXTreeItem* GetPrevInDisplayOrder() const;
    COXTreeItem* LastVisibleNextSibling() const;
    BOOL HasVisibleNextSibling() const;
    int Depth() const;

    // The deleted list column's record goes; the records of the columns to
    // its right take the column numbers one lower.
    BOOL RemoveColumn(int column);

    // The stored text of a column as a comparison sees it: a callback or
    // missing text is empty.
    LPCTSTR CompareText(int column) const;

    // List rows (the control keeps rows for shown items only).
    void DeleteChildRows(COXTreeCtrl* control);
    BOOL SetExpandState(UINT code, COXTreeCtrl* control);
    int InsertChildRows(COXTreeCtrl* control, int row);
    void UpdateChildRows(COXTreeCtrl* control);

    void SortChildren(int column, BOOL onlyOneLevel, BOOL ascending, PFNTVCOMPARE compare, LPARAM lParamSort);
    BOOL CompareWithNext(int column, BOOL ascending) const;

    CFont font;
    COLORREF textColor;
    TVITEM item{};
    UINT textFormat;
    UINT flags = kVisible;
    BOOL expanded = FALSE;
    BOOL expandedOnce = FALSE;
    COXTreeItem* parent = nullptr;
    COXTreeItem* next = nullptr;
    COXTreeItem* previous = nullptr;
    COXTreeItem* firstChild = nullptr;
    CArray<COXTreeSubItem*, COXTreeSubItem*> subItems;
    CStringArray comboStrings;
    int editMode = 0;
    // The tail of the child list, so that appending does not walk it.
    COXTreeItem* lastChild = nullptr;

private:
    void Init();
    void FreeText();
};
