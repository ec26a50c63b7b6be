// One row of a property tree: a label left of the tree's column, a value
// right of it (drawn and edited by the kinds that derive from this one), an
// optional check box, an optional button right of the value, and a marker
// telling whether the value of the row's script object is the default, an
// inherited or a changed one. The plain item is a label row, or with the
// check-box flag a check-box row.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

class CDC;
class CPropTree;
struct IDispatch;

class CPropTreeItem {
public:
    // State flags.
    static constexpr DWORD kSelected = 0x01;
    static constexpr DWORD kExpanded = 0x02;
    static constexpr DWORD kCheckBox = 0x04;
    static constexpr DWORD kChecked = 0x08;
    static constexpr DWORD kReadOnly = 0x20; // only for a row without a script object
    static constexpr int kRowHeight = 21;
    // The command of the marker menu's one entry.
    static constexpr UINT kResetCommand = 1;

    explicit CPropTreeItem(BOOL hasButton = FALSE);
    virtual ~CPropTreeItem();
    CPropTreeItem(const CPropTreeItem&) = delete;
    CPropTreeItem& operator=(const CPropTreeItem&) = delete;

    // --- What the kinds override
    virtual void DrawValue(CDC* dc, const RECT& value);
    virtual int GetRowHeight() const;
    virtual IDispatch* GetScriptObject() const;
    // Keeps the object; the caller's reference passes to the item.
    virtual void SetScriptObject(IDispatch* object);
    // The column moved or the item window was resized.
    virtual void PlaceEditor();
    virtual void ReloadValue();
    virtual void EndEdit();
    virtual void BeginEdit();
    // A click on the button of a selected row.
    virtual void PressButton();
    // The menu of the marker, at a point of the item window.
    virtual void ShowMarkerMenu(POINT point);
    virtual void ReleaseScriptObject();

    // --- Editing
    // Starts an in-place edit.
    void Activate();
    // Ends the edit that is going on, once: stores, tells the tree, reloads.
    void CommitChanges();
    BOOL IsEditing() const { return m_editing; }

    // Draws the row and, expanded, its descendants' rows with the top at
    // content y; returns the height drawn.
    int DrawRow(CDC* dc, const RECT& paint, int x, int y);
    int GetSubtreeHeight() const;
    int MeasureLabel(CDC* dc) const;

    // --- Hit tests at a point of the item window (scroll applied)
    BOOL HitMarker(POINT point) const;
    BOOL HitButton(POINT point) const;
    BOOL HitValue(POINT point) const;
    BOOL HitExpandBox(POINT point) const;
    BOOL HitCheckBox(POINT point) const;

    // --- Fields
    void SetLabel(const CString& text) { m_label = text; }
    const CString& GetLabel() const { return m_label; }
    void SetDescription(const CString& text) { m_description = text; }
    const CString& GetDescription() const { return m_description; }
    void SetId(UINT id) { m_id = id; }
    UINT GetId() const { return m_id; }
    void SetTree(CPropTree* tree) { m_tree = tree; }
    CPropTree* GetTree() const { return m_tree; }
    void SetParent(CPropTreeItem* parent) { m_parent = parent; }
    CPropTreeItem* GetParent() const { return m_parent; }
    void SetNextSibling(CPropTreeItem* next) { m_nextSibling = next; }
    CPropTreeItem* GetNextSibling() const { return m_nextSibling; }
    void SetFirstChild(CPropTreeItem* child) { m_firstChild = child; }
    CPropTreeItem* GetFirstChild() const { return m_firstChild; }
    void SetNextVisible(CPropTreeItem* next) { m_nextVisible = next; }
    CPropTreeItem* GetNextVisible() const { return m_nextVisible; }
    BOOL HasButton() const { return m_hasButton; }
    POINT GetLocation() const { return m_location; }
    const RECT& GetValueRect() const { return m_valueRect; }
    const RECT& GetButtonRect() const { return m_buttonRect; }
    const RECT& GetMarkerRect() const { return m_markerRect; }
    const RECT& GetExpandRect() const { return m_expandRect; }
    const RECT& GetCheckRect() const { return m_checkRect; }

    DWORD GetFlags() const { return m_flags; }
    BOOL IsSelected() const { return (m_flags & kSelected) != 0; }
    void Select(BOOL on = TRUE) { SetFlag(kSelected, on); }
    BOOL IsExpanded() const { return (m_flags & kExpanded) != 0; }
    void Expand(BOOL on = TRUE) { SetFlag(kExpanded, on); }
    BOOL IsCheckBox() const { return (m_flags & kCheckBox) != 0; }
    void SetCheckBox(BOOL on = TRUE) { SetFlag(kCheckBox, on); }
    BOOL IsChecked() const { return (m_flags & kChecked) != 0; }
    void Check(BOOL on = TRUE) { SetFlag(kChecked, on); }
    void SetReadOnly(BOOL on = TRUE) { SetFlag(kReadOnly, on); }
    // Read-only by the script object's flag, or without one by the row's own.
    BOOL IsReadOnly() const;
    BOOL IsTopLevel() const;

protected:
    // The script object's state flags; 0 without an object or a bridge.
    DWORD ScriptFlags() const;

    IDispatch* m_scriptObject = nullptr;
    CPropTree* m_tree = nullptr;
    CString m_label;
    CString m_description;
    POINT m_location{};
    RECT m_valueRect{};
    RECT m_buttonRect{};
    RECT m_markerRect{};
    UINT m_id = 0;
    BOOL m_hasButton = FALSE;
    DWORD m_flags = 0;
    BOOL m_editing = FALSE;
    BOOL m_ended = FALSE;
    RECT m_expandRect{};
    RECT m_checkRect{};
    CPropTreeItem* m_parent = nullptr;
    CPropTreeItem* m_nextSibling = nullptr;
    CPropTreeItem* m_firstChild = nullptr;
    CPropTreeItem* m_nextVisible = nullptr;

private:
    void SetFlag(DWORD flag, BOOL on)
    {
        if (on) m_flags |= flag;
        else m_flags &= ~flag;
    }
};
