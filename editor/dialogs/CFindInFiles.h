// The Find In Files dialog: what to find, in which files and where, the
// search options and the output tab that gets the results. The caller
// fills the members before DoModal and reads them after OK. "Find" is
// enabled only while the find text, the file types and the place are all
// given.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDialog.h"

#include <vector>

class CFindInFiles : public CDialog {
    DECLARE_DYNAMIC(CFindInFiles)
public:
    enum {
        IDD = 154,
        IDC_FIND_WHAT = 1080,
        IDC_FILE_TYPES = 1081,
        IDC_PLACE = 1089,
        IDC_BROWSE = 1082,
        IDC_MATCH_CASE = 1085,
        IDC_WHOLE_WORD = 1086,
        IDC_SUBFOLDERS = 1087,
        IDC_REGULAR_EXPRESSION = 1088,
        IDC_IN_PROJECT = 1364,
        IDC_SMART_REPLACE = 1428,
        IDC_PATHS_ONLY = 1530,
        IDC_OUTPUT_GROUP = 1330,
        IDC_OUTPUT_1 = 1328,
        IDC_OUTPUT_2 = 1329,
        IDC_OUTPUT_3 = 1575,
        IDC_OUTPUT_4 = 1576,
        IDC_HELP_BUTTON = 57670,
        IDI_DIALOG_ICON = 208,
        kCmdSmartReplace = 40369,
    };
    explicit CFindInFiles(CWnd* pParent = nullptr);

    int m_bMatchCase = 0;
    int m_bRegularExpression = 0;
    int m_bLookInSubfolders = 0;
    int m_bWholeWord = 0;
    CString m_strFileTypes;
    CString m_strPlace;
    CString m_strFindWhat;
    int m_bSearchInProject = 0;
    int m_bSmartReplace = 0;
    std::vector<CString> m_findHistory;
    std::vector<CString> m_searchPathHistory;
    std::vector<CString> m_fileTypeHistory;
    // 1 to 4: "Find In Files 1" to "Find In Files 4".
    int m_nOutputTab = 1;
    int m_bFileNamesOnly = 0;
    // The current output tab's name and the Output setting, which choose
    // the preselected output tab.
    CString m_strActiveOutputTab;
    CString m_strOutputSetting;
    // Whether a project is open ("Search in project" is offered only then).
    bool m_bProjectOpen = false;

    // The tab number (1 to 4) of "Find In Files n", without regard to case; 0 for others.
    static int OutputTabNumber(const CString& name);
    // Whether a place history entry is offered: "@" named folders and "$"
    // document sets always, other entries while they exist.
    static bool IsOfferedPlace(const CString& place);
    // Whether all three texts are given.
    static bool CanSearch(const CString& findWhat, const CString& fileTypes, const CString& place);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The places dialog with the current place; the chosen place, or false.
    virtual bool ChoosePlace(CString& place);

    afx_msg void OnRequiredChange();
    afx_msg void OnBrowse();
    afx_msg void OnHelpButton();
    afx_msg void OnOutputTab(UINT id);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnAccepted();
    DECLARE_MESSAGE_MAP()

    void UpdateOkButton();
    void FillPlaces();

    CComboBox m_findWhat;
    CComboBox m_fileTypes;
    CComboBox m_place;
};
