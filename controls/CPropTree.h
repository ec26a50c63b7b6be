// The property tree: a two-column grid of named rows, labels on the left
// and editable values on the right. So far only the window itself exists,
// which is all the dialogs need that embed an empty one; rows, their
// editors and the notifications come with the dialogs that fill it.
#pragma once

#include "platform/mfc/CWnd.h"

class CPropTree : public CWnd {
    DECLARE_DYNAMIC(CPropTree)
public:
    // Every tree has this control id in its dialog.
    static constexpr UINT kControlId = 1578;
    // Style bit: the tree tells its parent about changes (WM_NOTIFY).
    static constexpr DWORD PTREES_NOTIFY = 0x0001;

    CPropTree() = default;

    using CWnd::Create;
    // Creates the tree as a visible child of `parent` in `rect`.
    BOOL Create(const RECT& rect, CWnd* parent);

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
