// A property-tree row whose value is typed into a one-line edit box. The
// edit box is made at the first edit and then kept, hidden over the value
// area between edits; Enter or the focus leaving it ends the edit, which
// stores the text in the property only when it changed. A row with a button
// runs the property's edit handler when the button is pressed.
#pragma once

#include "controls/CPropTreeItem.h"

#include "platform/mfc/CEdit.h"

class CPropTreeItemEdit : public CEdit, public CPropTreeItem {
    DECLARE_DYNAMIC(CPropTreeItemEdit)
public:
    explicit CPropTreeItemEdit(BOOL hasButton = FALSE, LPCTSTR defaultText = nullptr);
    ~CPropTreeItemEdit() override;

    const CString& GetValueText() const { return m_valueText; }

    // --- CPropTreeItem
    void DrawValue(CDC* dc, const RECT& value) override;
    void SetScriptObject(IDispatch* object) override;
    void PlaceEditor() override;
    void ReloadValue() override;
    void EndEdit() override;
    void BeginEdit() override;
    void PressButton() override;

protected:
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKillFocusReflect();
    DECLARE_MESSAGE_MAP()

private:
    // The property's value as text; false without a property to ask.
    bool ReadValueText(IDispatch* object, CString& text) const;

    CString m_valueText;
    CString m_defaultText;
};
