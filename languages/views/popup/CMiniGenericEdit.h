// The editor view of a popup text editor of any other type: the language
// view with the page's callbacks (MiniEditCallbacks).
#pragma once

#include "editor/view/LanguageEditViews.h"
#include "languages/views/popup/MiniEditCallbacks.h"

class CMiniGenericEdit : public CGenericEdit {
    DECLARE_DYNAMIC(CMiniGenericEdit)
public:
    CMiniGenericEdit(CWebEdit* owner, const VARIANT& load, const VARIANT& save, const VARIANT& data);

    MiniEditCallbacks m_callbacks;

protected:
    afx_msg LRESULT OnMiniEditCommit(WPARAM, LPARAM) { return m_callbacks.Commit(*this); }
    afx_msg LRESULT OnMiniEditCommitIfChanged(WPARAM, LPARAM) { return m_callbacks.CommitIfChanged(*this); }
    afx_msg LRESULT OnMiniEditClosed(WPARAM, LPARAM) { return m_callbacks.Closed(*this); }
    afx_msg void OnContextMenu(CWnd*, CPoint point) { m_callbacks.ContextMenu(*this, point); }
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
