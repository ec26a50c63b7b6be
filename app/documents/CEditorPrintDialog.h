// The print-setup dialog of File/Print Setup: the framework's print dialog,
// setup only, without print-to-file, page numbers or a copies count of its
// own (the printer's settings keep copies and collation).
#pragma once

#include "platform/mfc/CPrintDialog.h"

class CEditorPrintDialog : public CPrintDialog {
    DECLARE_DYNAMIC(CEditorPrintDialog)
public:
    static constexpr DWORD kSetupFlags = PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS;

    explicit CEditorPrintDialog(BOOL bPrintSetupOnly = TRUE, DWORD dwFlags = kSetupFlags, CWnd* pParentWnd = nullptr);
};
