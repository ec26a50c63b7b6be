// The Replace In Files dialog: collects the parameters of a replace across
// files for a script. It fills itself from the shared search settings; the
// caller reads the members after OK. "Replace" is enabled only while the
// find text, the file types and the place are all given.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDialog.h"

class CReplaceInFiles : public CDialog {
    DECLARE_DYNAMIC(CReplaceInFiles)
public:
    enum {
        IDD = 1559,
        IDC_FIND_WHAT = 1152,
        IDC_REPLACE_WITH = 1153,
        IDC_FILE_TYPES = 1081,
        IDC_PLACE = 1089,
        IDC_BROWSE = 1082,
        IDC_MATCH_CASE = 1085,
        IDC_WHOLE_WORD = 1086,
        IDC_SUBFOLDERS = 1087,
        IDC_REGULAR_EXPRESSION = 1088,
        IDC_IN_PROJECT = 1364,
        IDC_SMART_REPLACE = 1428,
        IDC_HELP_BUTTON = 57670,
        IDI_DIALOG_ICON = 208,
    };
    explicit CReplaceInFiles(CWnd* pParent = nullptr);

    // For a script: shows the dialog modally on the user-interface thread,
    // with `caption` as its title when not empty, and after OK stores the
    // choices in the shared search settings. False after Cancel or without
    // a main window.
    static bool ChooseForScript(const CString& caption);
    // Stores the members, as OK left them, in the shared search settings.
    void StoreChoices() const;

    // Used as the window text when not empty.
    CString m_strCaption;
    int m_bMatchCase = 0;
    int m_bRegularExpression = 0;
    int m_bLookInSubfolders = 0;
    int m_bWholeWord = 0;
    int m_bSearchInProject = 0;
    int m_bSmartReplace = 0;
    CString m_strFileTypes;
    CString m_strFindWhat;
    CString m_strReplaceWith;
    CString m_strPlace;
    // Whether a project is open ("Search in project" is offered only then).
    bool m_bProjectOpen = false;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The places dialog with the current place; the chosen place, or false.
    virtual bool ChoosePlace(CString& place);

    afx_msg void OnRequiredChange();
    afx_msg void OnBrowse();
    afx_msg void OnHelpButton();
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()

    void UpdateOkButton();
    void FillPlaces(const CString& first);

    CComboBox m_findWhat;
    CComboBox m_replaceWith;
    CComboBox m_fileTypes;
    CComboBox m_place;
};
