// The description pane of a property tree: the focused row's label and,
// word-wrapped below it, its description. Trees made by CPropTree::Create
// keep it hidden.
#pragma once

#include "platform/mfc/CStatic.h"

class CPropTree;

class CPropTreeInfo : public CStatic {
    DECLARE_DYNAMIC(CPropTreeInfo)
public:
    static constexpr UINT kControlId = 0xFFFF;

    CPropTreeInfo() = default;
    void SetTree(CPropTree* tree) { m_tree = tree; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    CPropTree* m_tree = nullptr;
};
