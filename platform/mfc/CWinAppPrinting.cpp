// The application's printer: the device blocks its print jobs share, the
// print dialog on them and Print Setup.
#include "platform/mfc/CWinApp.h"

#include "platform/base/globalmem.h"
#include "platform/mfc/CPrintDialog.h"

#include <cstring>

namespace {

// A block of its own with the same bytes; null for null.
HGLOBAL Duplicate(HGLOBAL block)
{
    if (!block) return nullptr;
    const SIZE_T size = ::GlobalSize(block);
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
    const void* from = ::GlobalLock(block);
    void* to = copy ? ::GlobalLock(copy) : nullptr;
    if (from && to) std::memcpy(to, from, size);
    if (to) ::GlobalUnlock(copy);
    if (from) ::GlobalUnlock(block);
    if (!from || !to) {
        if (copy) ::GlobalFree(copy);
        return nullptr;
    }
    return copy;
}

// Replaces `target` (freeing what it held) with a copy of `source`.
void Assign(HGLOBAL& target, HGLOBAL source)
{
    if (target == source) return;
    if (target) ::GlobalFree(target);
    target = Duplicate(source);
}

} // namespace

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg)
{
    if (!pPrintDlg) return FALSE;
    if (!m_hDevMode || !m_hDevNames) {
        PRINTDLG def{};
        def.lStructSize = sizeof def;
        def.Flags = PD_RETURNDEFAULT;
        if (!::PrintDlg(&def)) return FALSE;
        if (m_hDevMode) ::GlobalFree(m_hDevMode);
        if (m_hDevNames) ::GlobalFree(m_hDevNames);
        m_hDevMode = def.hDevMode;
        m_hDevNames = def.hDevNames;
    }
    Assign(pPrintDlg->hDevMode, m_hDevMode);
    Assign(pPrintDlg->hDevNames, m_hDevNames);
    return pPrintDlg->hDevMode && pPrintDlg->hDevNames;
}

int CWinApp::DoPrintDialog(CPrintDialog* pPD)
{
    if (!pPD) return IDCANCEL;
    // The dialog works on copies of the application's blocks (it frees its
    // own when it goes) and the application keeps copies of the result.
    Assign(pPD->m_pd.hDevMode, m_hDevMode);
    Assign(pPD->m_pd.hDevNames, m_hDevNames);
    const int response = static_cast<int>(pPD->DoModal());
    if (pPD->m_pd.hDevMode && pPD->m_pd.hDevNames) {
        Assign(m_hDevMode, pPD->m_pd.hDevMode);
        Assign(m_hDevNames, pPD->m_pd.hDevNames);
    }
    return response;
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog setup(TRUE);
    DoPrintDialog(&setup);
}
