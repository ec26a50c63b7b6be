// "Run Application": the program a tool is to run and the parameters to give
// it, with a browse button for the program (offered only with a filter), one
// that inserts a chosen file's path into the parameters, and up to two extra
// buttons that call back into the script that opened the dialog.
#pragma once

#include "java/dialogs/ToolDialogButtons.h"

#include "platform/mfc/CDialog.h"

struct IDispatch;

class CConfirmFile2 : public CDialog {
    DECLARE_DYNAMIC(CConfirmFile2)
public:
    enum {
        IDD = 1546,
        IDC_PATH = 1222,
        IDC_BROWSE = 1031,
        IDC_PARAMETERS = 1103,
        IDC_INSERT_FILE = 1032,
        IDC_BUTTON1 = 1231,
        IDC_LABEL2 = 1228,
        IDC_LABEL1 = 1227,
        IDC_BUTTON2 = 1082,
    };
    static constexpr const char16_t* kInsertFileTitle = u"Choose a file to insert into the parameter list";

    explicit CConfirmFile2(CWnd* parent = nullptr);
    ~CConfirmFile2() override;

    // The callbacks are held with a reference of the dialog's own.
    void SetButton1(const CString& caption, IDispatch* callback);
    void SetButton2(const CString& caption, IDispatch* callback);

    CString m_label1;
    CString m_label2;
    CString m_path;
    CString m_parameters;
    CString m_caption;
    CString m_filter;
    CString m_browseStart;
    CString m_browseTitle;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowse();
    afx_msg void OnInsertFile();
    afx_msg void OnButton1();
    afx_msg void OnButton2();
    DECLARE_MESSAGE_MAP()

private:
    CallbackButton m_button1, m_button2;
};
