// "Choose Application": the program that is to handle a file and the
// parameters to pass it, picked from (and kept in) a script's list of
// remembered program / parameters associations. Entries whose program is
// gone from the disk leave the list; a program typed that the list does not
// hold joins it at the head.
#pragma once

#include "java/dialogs/ToolDialogButtons.h"

#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/messages.h"

#include <vector>

class CXAssociation;
class CXList;
struct IDispatch;

class CChooseApplication : public CDialog {
    DECLARE_DYNAMIC(CChooseApplication)
public:
    enum {
        IDD = 280,
        IDC_PROMPT = 1227,
        IDC_APPLICATION = 1222,
        IDC_BROWSE = 1031,
        IDC_PARAMETERS_LABEL = 1228,
        IDC_PARAMETERS = 1103,
        IDC_INSERT_FILE = 1032,
        IDC_BUTTON1 = 1231,
        IDC_BUTTON2 = 1082,
    };
    static constexpr UINT UM_DIALOG_FOCUS_CONTROL = WM_APP + 2591;

    // The list is held (a reference of the dialog's own) and changed in place.
    explicit CChooseApplication(CXList* associations, CWnd* parent = nullptr);
    ~CChooseApplication() override;

    void SetButton1(const CString& caption, IDispatch* callback);
    void SetButton2(const CString& caption, IDispatch* callback);

    CString m_prompt;
    CString m_parametersLabel;
    CString m_title;       // empty keeps "Choose Application"
    CString m_application; // in: the program to select; out: the text chosen
    CString m_parameters;
    CString m_filter;      // empty: no browsing for the program
    CString m_browseTitle;
    CString m_browseStart;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnBrowse();
    afx_msg void OnInsertFile();
    afx_msg void OnSelectionChange();
    afx_msg void OnButton1();
    afx_msg void OnButton2();
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg LRESULT OnFocusControl(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void FillPrograms();
    // Adds the entry; the combo's entry holds a reference of its own.
    int AddEntry(const CString& text, CXAssociation* association, int at);

    CComboBox m_programs;
    CXList* m_associations;
    std::vector<CXAssociation*> m_entries; // the references the combo's entries hold
    CallbackButton m_button1, m_button2;
};
