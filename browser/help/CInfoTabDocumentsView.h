// The Documents tab: the documents folder's ".pdoc" documents in a folder
// tree whose workers are stopped at shut-down.
#pragma once

#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWnd.h"

class CProjectInsertView;

class CInfoTabDocumentsView : public CWnd {
public:
    CInfoTabDocumentsView();
    ~CInfoTabDocumentsView() override;
    BOOL CreateView(CWnd* parent, UINT id, HFONT font);
    CProjectInsertView* GetTree() const { return m_tree; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg LRESULT OnDocumentsUpdate(WPARAM, LPARAM lParam);
    afx_msg LRESULT OnFocusInput(WPARAM, LPARAM);
    afx_msg LRESULT OnFocusControl(WPARAM, LPARAM control);
    DECLARE_MESSAGE_MAP()

private:
    HFONT m_font = nullptr;
    CProjectInsertView* m_tree = nullptr;
    CImageList m_images;
};
