// CFormView: a view whose window is made from a dialog template, so a
// document can be edited through ordinary controls. The template's style
// is made a child's; the view scrolls to the template's size when its
// window is smaller. DoDataExchange moves values between members and the
// controls through UpdateData, as in a dialog; OnInitialUpdate fills the
// controls.
#pragma once

#include "platform/mfc/CScrollView.h"

class CDataExchange;

class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    explicit CFormView(UINT nIDTemplate);
    explicit CFormView(LPCTSTR lpszTemplateName);

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}  // the controls draw themselves
    // Keys among the controls go through the dialog manager (Tab, arrows,
    // mnemonics), after the frames had their chance at their accelerators.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Members to controls (FALSE) or controls to members with validation
    // (TRUE); FALSE when a check failed (the user was told).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    LPCTSTR m_lpszTemplateName;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    DECLARE_MESSAGE_MAP()

private:
    // The dialog manager does not pass the create context through; OnCreate
    // takes it from here.
    CCreateContext* m_pCreateContext = nullptr;
};
