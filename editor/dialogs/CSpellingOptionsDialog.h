// The Spelling Options dialog: the engine's word options, the switches that
// say which text is checked, and the suggestion search depth.
#pragma once

#include "platform/mfc/CDialog.h"

class CSpellingOptionsDialog : public CDialog {
public:
    enum {
        IDD = 307,
        IDC_AUTO_CORRECT = 1389,
        IDC_CASE_SENSITIVE = 1273,
        IDC_IGNORE_ALL_CAPS = 1386,
        IDC_IGNORE_CAPITALIZED = 1385,
        IDC_IGNORE_MIXED_CASE = 1388,
        IDC_IGNORE_WITH_NUMBERS = 1387,
        IDC_PHONETIC = 1390,
        IDC_TYPOGRAPHICAL = 1391,
        IDC_CHECK_CODE = 1395,
        IDC_CHECK_TAGS = 1593,
        IDC_CHECK_COMMENTS = 1394,
        IDC_CHECK_STRINGS = 1396,
        IDC_CHECK_SUBWORDS = 1406,
        IDC_CHECK_ALL_DOCUMENTS = 1494,
        IDC_FAST = 1393,
        IDC_MEDIUM = 1392,
        IDC_SLOW = 1401,
        IDC_LANGUAGE = 1398,
        IDC_DICTIONARIES = 1400,
        IDC_HELP_BUTTON = 1399,
    };

    explicit CSpellingOptionsDialog(CWnd* pParent = nullptr);
    ~CSpellingOptionsDialog() override;

    // The check boxes: auto-correction, the seven engine options, then the
    // six switches; the radio index of the depth (0 fast, 1 medium, 2 slow).
    BOOL m_check[14] = {};
    int m_nDepth = 2;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
