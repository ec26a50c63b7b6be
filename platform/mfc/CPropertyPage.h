// CPropertyPage: one page of a property sheet, a child dialog made from its
// template the first time the sheet shows it.
//
// The sheet asks the page: OnSetActive when it comes to the front (after
// the first time it reloads the controls from the members), OnKillActive
// before it goes (takes the values back and checks them: FALSE keeps the
// page up), OnApply for OK and Apply on every page that was made (the
// default runs OnOK), OnQueryCancel and OnReset for Cancel. SetModified
// tells the sheet that the page has unsaved changes, which enables Apply.
#pragma once

#include "platform/mfc/CDialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
    ~CPropertyPage() override;

    void SetModified(BOOL bChanged = TRUE);
    BOOL IsModified() const { return m_bModified; }
    // The page's tab text: the caption given, else the template's title.
    CString GetCaption() const;
    void SetCaption(LPCTSTR lpszCaption) { m_strCaption = lpszCaption; }
    CPropertySheet* GetSheet() const { return m_pSheet; }
    // Turns Cancel into Close once a change cannot be taken back.
    void CancelToClose();

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    virtual BOOL OnQueryCancel();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The template the page is made from: its own, as a borderless child.
    const DLGTEMPLATE* PageTemplate();

protected:
    void OnOK() override;
    void OnCancel() override;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    BOOL m_bModified = FALSE;
    BOOL m_bFirstSetActive = TRUE;
    CString m_strCaption;
    DLGTEMPLATE m_childTemplate;
    bool m_bTemplateMade = false;
};
