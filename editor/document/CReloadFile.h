// The "File Changed" question for a file that changed on disk while it was
// open: reload it, keep the editor's text and mark it modified, or leave it.
// The answer is the process-wide reload choice (g_nReloadChoice), which the
// dialog starts from and keeps for the next time.
#pragma once

#include "platform/mfc/CDialog.h"

class CReloadFile : public CDialog {
public:
    enum {
        IDD = 281,
        IDC_RELOAD = 1116,
        IDC_SET_MODIFIED = 1117,
        IDC_NO_CHANGES = 1118,
        IDC_MESSAGE = 1318,
    };

    explicit CReloadFile(CWnd* pParent = nullptr);

    // Set before DoModal: what changed, shown read-only.
    CString m_strMessage;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// Asks with the dialog over the main window; the choice (1 reload, 2 set the
// modified flag, 3 no changes), whatever way the dialog was closed.
int AskReloadChoiceWithDialog(const CString& message);
