// The option tree's static item: a fixed text in the value area.
#pragma once

#include "controls/optiontree/COptionTreeItem.h"

class COptionTreeItemStatic : public COptionTreeItem {
public:
    COptionTreeItemStatic() = default;

    // FALSE without an owner tree (insert the item first).
    BOOL CreateStaticItem(DWORD options);
    CString GetStaticText() const { return m_text; }
    void SetStaticText(const CString& text) { m_text = text; }
    BOOL GetOption(DWORD options) const { return (m_options & options) != 0; }
    void SetOption(DWORD options, BOOL set);

    void DrawValueArea(CDC* dc, const RECT* value) override;

private:
    CString m_text;
    DWORD m_options = 0;
};
