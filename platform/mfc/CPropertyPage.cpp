#include "platform/mfc/CPropertyPage.h"

#include "platform/mfc/CPropertySheet.h"
#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() = default;

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate)
{
    if (nIDCaption) m_strCaption.LoadString(nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName)
{
    if (nIDCaption) m_strCaption.LoadString(nIDCaption);
}

CPropertyPage::~CPropertyPage()
{
    if (m_pSheet) m_pSheet->ForgetPage(this);
}

const DLGTEMPLATE* CPropertyPage::PageTemplate()
{
    if (!m_bTemplateMade) {
        const DLGTEMPLATE* t = m_lpDialogTemplate ? m_lpDialogTemplate : FindTemplate(m_lpszTemplateName);
        if (!t) return nullptr;
        m_childTemplate = *t;
        // A page sits inside the sheet: a child without frame or caption,
        // whose controls the sheet's dialog manager reaches.
        m_childTemplate.style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_BORDER | DS_MODALFRAME |
                                   WS_VISIBLE | DS_CENTER);
        m_childTemplate.style |= WS_CHILD | DS_CONTROL;
        m_childTemplate.x = 0;
        m_childTemplate.y = 0;
        m_bTemplateMade = true;
    }
    return &m_childTemplate;
}

CString CPropertyPage::GetCaption() const
{
    if (!m_strCaption.IsEmpty()) return m_strCaption;
    const DLGTEMPLATE* t = m_lpDialogTemplate ? m_lpDialogTemplate : FindTemplate(m_lpszTemplateName);
    return t && t->title ? CString(t->title) : CString();
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    m_bModified = bChanged;
    if (m_pSheet) m_pSheet->PageChanged();
}

void CPropertyPage::CancelToClose()
{
    if (m_pSheet) m_pSheet->CancelToClose();
}

BOOL CPropertyPage::OnSetActive()
{
    // The first time, OnInitDialog has just loaded the controls.
    if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
    else UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

// A page does not end itself: the sheet's buttons do.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg)
{
    // Keys go on to the sheet, whose dialog manager covers every page.
    return CWnd::PreTranslateMessage(pMsg);
}
