// One row of an option tree: a label left of the tree's divider, a value
// right of it, a description for the tree's description pane, and the links
// that make the items a tree. A plain item is a complete row by itself (the
// program uses plain items as bold category rows); the other kinds derive
// from it, most of them together with the window class of their in-place
// editing window, and override the virtual operations below.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

class CDC;
class COptionTree;

class COptionTreeItem {
public:
    // Kind codes (the radio button finds its group by kind 8).
    enum Kind {
        kPlain = 1,
        kCheckBox = 2,
        kColor = 3,
        kComboBox = 4,
        kDate = 5,
        kEdit = 6,
        kImage = 7,
        kRadio = 8,
        kSpinner = 9,
        kFont = 10,
        kFile = 11,
        kIPAddress = 12,
    };
    static constexpr int kDefaultHeight = 21;

    COptionTreeItem();
    virtual ~COptionTreeItem();
    COptionTreeItem(const COptionTreeItem&) = delete;
    COptionTreeItem& operator=(const COptionTreeItem&) = delete;

    // --- What the kinds override
    virtual void DrawValueArea(CDC* dc, const RECT* value);
    virtual void ShowEditWindow();
    virtual void MoveEditWindow();
    virtual void RefreshEditWindow();
    virtual void StoreEditValue();
    virtual void DestroyEditWindow();
    virtual void HandleDeselected();
    virtual void HandleSelected();
    virtual void HandleExpanded(BOOL expanded);
    // Draws the row (and, expanded, the children's rows) with its top at
    // content y; the height used.
    virtual int DrawItem(CDC* dc, const RECT* client, int x, int y);
    virtual CString GetLabelText();

    // --- Activation and commit
    void StartEdit();
    void FinishEdit();
    void Expand(BOOL expand);
    int GetSubtreeHeight() const;

    void SetLabelText(const CString& text) { m_label = text; }
    void SetInfoText(const CString& text) { m_info = text; }
    CString GetInfoText() const { return m_info; }
    const CString& GetLabel() const { return m_label; }

    UINT GetItemId() const { return m_id; }
    void SetItemId(UINT id) { m_id = id; }
    COptionTreeItem* GetParentItem() const { return m_parent; }
    void SetParentItem(COptionTreeItem* item) { m_parent = item; }
    COptionTreeItem* GetNextSibling() const { return m_nextSibling; }
    void SetNextSibling(COptionTreeItem* item) { m_nextSibling = item; }
    COptionTreeItem* GetFirstChild() const { return m_firstChild; }
    void SetFirstChild(COptionTreeItem* item) { m_firstChild = item; }
    COptionTreeItem* GetNextVisible() const { return m_nextVisible; }
    void SetNextVisible(COptionTreeItem* item) { m_nextVisible = item; }
    COptionTree* GetOwnerTree() const { return m_owner; }
    void SetOwnerTree(COptionTree* tree) { m_owner = tree; }
    BOOL IsExpanded() const { return m_expanded; }
    void SetExpanded(BOOL expanded) { m_expanded = expanded; }
    BOOL IsSelected() const { return m_selected; }
    void Select(BOOL selected = TRUE) { m_selected = selected; }
    BOOL IsActivated() const { return m_activated; }
    BOOL IsCommitted() const { return m_committed; }
    BOOL IsItemReadOnly() const { return m_readOnly; }
    void SetItemReadOnly(BOOL readOnly = TRUE) { m_readOnly = readOnly; }
    BOOL IsCategory() const { return m_owner ? m_category : FALSE; }
    void SetCategory(BOOL category = TRUE) { m_category = category; }
    int GetHeight() const { return m_height; }
    void SetHeight(int height) { m_height = height; }
    RECT GetLabelRect() const { return m_labelRect; }
    void SetLabelRect(const RECT& rect) { m_labelRect = rect; }
    RECT GetExpandBoxRect() const { return m_expandBox; }
    RECT GetValueRect() const { return m_valueRect; }
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    BOOL IsLabelAtTop() const { return m_labelAtTop; }
    void SetLabelAtTop(BOOL atTop) { m_labelAtTop = atTop; }
    POINT GetLocation() const { return m_location; }
    COLORREF GetBackgroundColor() const { return m_backColor; }
    void SetBackgroundColor(COLORREF c) { m_backColor = c; }
    COLORREF GetTextColor() const { return m_textColor; }
    void SetTextColor(COLORREF c) { m_textColor = c; }
    COLORREF GetFaceColor() const { return m_faceColor; }
    void SetFaceColor(COLORREF c) { m_faceColor = c; }
    COLORREF GetLabelTextColor() const { return m_labelTextColor; }
    void SetLabelTextColor(COLORREF c) { m_labelTextColor = c; }
    COLORREF GetWindowColor() const { return m_windowColor; }
    void SetWindowColor(COLORREF c) { m_windowColor = c; }

    BOOL HitValueRect(POINT point) const;
    BOOL HitExpandBox(POINT point) const;

    // The value text colour: grey while the item is read-only or the tree is
    // disabled.
    COLORREF ValueTextColor() const;

    static void DrawPlusMinus(CDC* dc, int left, int top, BOOL collapsed, BOOL filled);

protected:
    void DrawLabel(CDC* dc, const RECT* rect);
    // The x where the value area begins in a row with indent x.
    virtual int ValueLeft(int x) const;

    RECT m_valueRect{};

private:
    CString m_label;
    CString m_info;
    UINT m_id = 0;
    COptionTreeItem* m_parent = nullptr;
    COptionTreeItem* m_nextSibling = nullptr;
    COptionTreeItem* m_firstChild = nullptr;
    COptionTreeItem* m_nextVisible = nullptr;
    RECT m_expandBox{};
    COptionTree* m_owner = nullptr;
    POINT m_location{};
    BOOL m_committed = FALSE;
    BOOL m_category = FALSE;
    int m_height = kDefaultHeight;
    RECT m_labelRect{};
    BOOL m_selected = FALSE;
    BOOL m_expanded = FALSE;
    BOOL m_activated = FALSE;
    BOOL m_readOnly = FALSE;
    int m_kind = kPlain;
    BOOL m_labelAtTop = FALSE;
    COLORREF m_backColor;
    COLORREF m_textColor;
    COLORREF m_faceColor;
    COLORREF m_labelTextColor;
    COLORREF m_windowColor;
};
