#include "platform/mfc/CFontDialog.h"

#include "platform/mfc/CDC.h"

IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

CFontDialog::CFontDialog(const LOGFONT* lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_cf{}, m_lf{}
{
    m_cf.lStructSize = sizeof m_cf;
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
    if (pdcPrinter) m_cf.hDC = pdcPrinter->m_hDC;
}

INT_PTR CFontDialog::DoModal()
{
    m_cf.hwndOwner = OwnerForModal();
    m_cf.lpLogFont = &m_lf;
    return ResultOf(::ChooseFont(&m_cf));
}

void CFontDialog::GetCurrentFont(LPLOGFONT lplf) const
{
    if (lplf) *lplf = m_lf;
}
