// The tree's in-place edit box. It stays exactly where and as large as the
// tree put it: every move or resize proposed later is replaced by the stored
// position and size. The script tables give it their colours and font.
#pragma once

#include "platform/mfc/CEdit.h"

class CXTreeItemEdit : public CEdit {
    DECLARE_DYNAMIC(CXTreeItemEdit)
public:
    CXTreeItemEdit() = default;

    // The position in the tree's client coordinates; when the window exists
    // its style becomes WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL.
    void SetPosition(int x, int y);

    int m_width = 0;
    int m_height = 0;

protected:
    void OnWindowPosChanging(WINDOWPOS* pos);
    DECLARE_MESSAGE_MAP()

private:
    int m_x = 0;
    int m_y = 0;
};
