// The description pane of an option tree: the focused item's label in bold
// and its description below, word-wrapped.
#pragma once

#include "platform/mfc/CStatic.h"

class COptionTree;

class COptionTreeInfo : public CStatic {
    DECLARE_DYNAMIC(COptionTreeInfo)
public:
    static constexpr UINT kControlId = 0xFFFF;

    COptionTreeInfo() = default;
    void SetOwnerTree(COptionTree* owner) { m_owner = owner; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    COptionTree* m_owner = nullptr;
};
