// A modeless progress dialog for a long script operation: a message line, a
// progress bar and a Cancel button that stops the script run bound to it.
// Its window is made, hidden, when the object is constructed; the script's
// progress object then drives it only through the messages below, sent to
// the window (the close request posted). Only UM_PROGRESS_CLOSE deletes it.
#pragma once

#include "platform/mfc/CDialog.h"

class CXScript;

// wParam low, lParam high (16 bits each); answers 0.
constexpr UINT UM_PROGRESS_SET_RANGE = 35086;
// lParam the step; answers the bar's answer.
constexpr UINT UM_PROGRESS_SET_STEP = 35087;
// lParam the position; answers the bar's answer.
constexpr UINT UM_PROGRESS_SET_POS = 35088;
// Answers the bar's answer.
constexpr UINT UM_PROGRESS_STEP = 35089;
// lParam the change; answers the bar's answer.
constexpr UINT UM_PROGRESS_OFFSET = 35090;
// lParam a wide string, the message line; answers 0.
constexpr UINT UM_PROGRESS_SET_MESSAGE = 35091;
// lParam the owning script run or 0; answers 0.
constexpr UINT UM_PROGRESS_SET_STOP_COMMAND = 35116;
// Posted: destroys the window and deletes the object; answers 0.
constexpr UINT UM_PROGRESS_CLOSE = 35117;

class CProgressDialog : public CDialog {
    DECLARE_DYNAMIC(CProgressDialog)
public:
    enum { IDD = 214, IDC_MESSAGE = 1105, IDC_PROGRESS = 1197 };

    // Makes the hidden window, owned by the main window.
    CProgressDialog();
    ~CProgressDialog() override;
    CProgressDialog(const CProgressDialog&) = delete;
    CProgressDialog& operator=(const CProgressDialog&) = delete;

    // The window exists from construction on: a later creation finds it
    // made and answers TRUE.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
    BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr) override;

    CXScript* GetBoundRun() const { return m_pRun; }

    CString m_strMessage;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnCancel() override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT ToBar(UINT message, WPARAM wParam, LPARAM lParam);
    void Bind(CXScript* run);

    CXScript* m_pRun = nullptr;
    bool m_bDeleteWithWindow = false;
};
