// A property-tree row whose value is picked from a drop-down list of the
// options of its property (true and false when the property brings none).
// The combo box is the row's in-place editor: hidden over the value area
// between edits, shown with its list dropped down while one goes on.
#pragma once

#include "controls/CPropTreeItem.h"

#include "platform/com/oleauto.h"
#include "platform/mfc/CComboBox.h"

class CPropTreeItemCombo : public CComboBox, public CPropTreeItem {
    DECLARE_DYNAMIC(CPropTreeItemCombo)
public:
    static constexpr int kDropDownHeight = 100;

    CPropTreeItemCombo();
    ~CPropTreeItemCombo() override;

    // Makes the combo box (insert the item first) and fills it with the
    // options of `optionList`; without a list, a new true/false list is
    // made and handed out in `optionListValue`. The option equal to the
    // property's value is selected. 0 when the window cannot be made.
    BOOL CreateComboBox(IDispatch* optionList, VARIANT* optionListValue, IDispatch* scriptObject);
    int GetDropDownHeight() const { return m_dropDownHeight; }

    // --- CPropTreeItem
    void DrawValue(CDC* dc, const RECT& value) override;
    void SetScriptObject(IDispatch* object) override;
    void PlaceEditor() override;
    void EndEdit() override;
    void BeginEdit() override;

    // Whether two values count as one option's value.
    static bool SameValue(const VARIANT& a, const VARIANT& b);

protected:
    afx_msg void OnSelChange();
    afx_msg void OnKillFocusReflect();
    afx_msg void OnDropDown();
    DECLARE_MESSAGE_MAP()

private:
    int m_dropDownHeight = kDropDownHeight;
    // The list whose options the entries point at, kept while they do.
    IDispatch* m_optionList = nullptr;
};
