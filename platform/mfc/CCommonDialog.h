// CCommonDialog: the base of the framework's common dialogs (file, colour,
// font, print, page setup), each run by DoModal over the layer's dialog.
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/win/commdlg/commdlg.h"

class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd = nullptr);

protected:
    // The owner a common dialog is given (the parent's top-level window).
    HWND OwnerForModal();
    // IDOK when the layer's call succeeded, IDCANCEL otherwise (cancelled
    // or failed: CommDlgExtendedError tells which).
    static INT_PTR ResultOf(BOOL ok) { return ok ? IDOK : IDCANCEL; }
};
