// The Preferences dialog: six editor and program switches. The caller
// fills the values and takes them back after OK.
#pragma once

#include "platform/mfc/CDialog.h"

class CPreferencesDialog : public CDialog {
public:
    enum {
        IDD = 173,
        IDC_RELOAD_PROJECT = 1116,
        IDC_LINE_NUMBERS = 1115,
        IDC_BLACK_AND_WHITE = 1269,
        IDC_CODE_FOLDING = 1278,
        IDC_SMART_KEYS = 1279,
        IDC_AUTOSCROLL_OUTPUT = 1280,
    };

    explicit CPreferencesDialog(CWnd* pParent = nullptr);
    ~CPreferencesDialog() override;

    int m_bReloadProject = 0;
    int m_bShowLineNumbers = 0;
    int m_bPrintInBlackAndWhite = 0;
    int m_bCodeFolding = 0;
    int m_bSmartKeys = 0;
    int m_bAlwaysAutoScrollOutput = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
