// A property-tree row that only shows its property's value, read as text
// when the property is set; it has no editor.
#pragma once

#include "controls/CPropTreeItem.h"

class CPropTreeItemStatic : public CPropTreeItem {
public:
    CPropTreeItemStatic() = default;

    const CString& GetValueText() const { return m_valueText; }

    // --- CPropTreeItem
    void DrawValue(CDC* dc, const RECT& value) override;
    void SetScriptObject(IDispatch* object) override;

private:
    CString m_valueText;
};
