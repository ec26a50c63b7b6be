// A view of the information tab this version does not have yet: it says so.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CWnd.h"

class CInfoTabPendingView : public CWnd {
public:
    CInfoTabPendingView(LPCTSTR label, LPCTSTR windowName) : m_label(label), m_windowName(windowName) {}
    BOOL CreateView(CWnd* parent, UINT id, HFONT font);

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CString m_label, m_windowName;
    HFONT m_font = nullptr;
};
