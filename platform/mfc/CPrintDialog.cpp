/*
 * Runs the print or print setup dialog on m_pd and reads the user's choices back from it. The
 * constructor picks the dialog, and DoModal sets the hook for both kinds. Names and copies may sit
 * in global memory blocks, which are locked just long enough to copy a value out; the destructor
 * frees those blocks but not hDC.
 */
#include "platform/mfc/CPrintDialog.h"

#include "platform/base/globalmem.h"
#include "platform/gdi/gdidefs.h"

IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd), m_pd{}
{
    m_pd.lStructSize = sizeof m_pd;
    m_pd.Flags = dwFlags;
    if (bPrintSetupOnly) m_pd.Flags |= PD_PRINTSETUP;
    else m_pd.Flags |= PD_RETURNDC;
    // The record starts zeroed, so a single copy has to be set explicitly.
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog()
{
    if (m_pd.hDevMode) ::GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames) ::GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal()
{
    m_pd.hwndOwner = OwnerForModal();
    m_pd.Flags |= PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
    m_pd.lpfnPrintHook = &CCommonDialog::HookProc;
    m_pd.lpfnSetupHook = &CCommonDialog::HookProc;
    const ModalState modal;
    BeginHook();
    const BOOL ok = ::PrintDlg(&m_pd);
    EndHook();
    return ResultOf(ok);
}

CString CPrintDialog::DevNamesString(int which) const
{
    if (!m_pd.hDevNames) return CString();
    auto* names = static_cast<const DEVNAMES*>(::GlobalLock(m_pd.hDevNames));
    if (!names) return CString();
    const WORD offset = which == 0 ? names->wDriverOffset : which == 1 ? names->wDeviceOffset : names->wOutputOffset;
    // Offsets count characters from the start of the record, so the cast comes before the
    // addition: offset 4 is byte 8 with 16-bit characters.
    CString s(reinterpret_cast<LPCTSTR>(names) + offset);
    ::GlobalUnlock(m_pd.hDevNames);
    return s;
}

CString CPrintDialog::GetDriverName() const { return DevNamesString(0); }
CString CPrintDialog::GetDeviceName() const { return DevNamesString(1); }
CString CPrintDialog::GetPortName() const { return DevNamesString(2); }

int CPrintDialog::GetCopies() const
{
    // With this flag the count is kept in the DEVMODE; nCopies serves when that block is absent or
    // cannot be locked.
    if (m_pd.hDevMode && (m_pd.Flags & PD_USEDEVMODECOPIES)) {
        if (auto* dm = static_cast<const DEVMODEW*>(::GlobalLock(m_pd.hDevMode))) {
            const int copies = dm->dmCopies;
            ::GlobalUnlock(m_pd.hDevMode);
            return copies;
        }
    }
    return m_pd.nCopies;
}
