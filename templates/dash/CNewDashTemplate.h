// "Define a new Dash Template": the user names a new Dash template (a path
// relative to where the script keeps its templates; subfolders allowed) and
// describes it. OK gives the answers as a new expando object with the string
// members "fileName" and "description", in that order; nothing is checked,
// the script decides what to do with them. Escape and the close box cancel.
#pragma once

#include "controls/CResize.h"
#include "platform/mfc/CDialog.h"

struct IDispatchEx;

class CNewDashTemplate : public CDialog, public CResize {
    DECLARE_DYNAMIC(CNewDashTemplate)
public:
    enum {
        IDD = 395,
        IDC_NAME = 1499,
        IDC_DESCRIPTION = 1500,
    };

    explicit CNewDashTemplate(CWnd* parent = nullptr);
    ~CNewDashTemplate() override;
    CNewDashTemplate(const CNewDashTemplate&) = delete;
    CNewDashTemplate& operator=(const CNewDashTemplate&) = delete;

    // The caption (empty keeps the dialog's own) and the type text the
    // proposed name comes from.
    CString m_strTitle;
    CString m_strTypeText;

    // The name the name box starts with: empty for an empty type text,
    // else "Untitled", or the character after the type text's first "/"
    // followed by "1".
    static CString ProposedName(const CString& typeText);
    // After OK: the answers with their one reference, which the caller
    // takes over; null before, after a cancel, or when none could be made.
    IDispatchEx* TakeProperties();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    DECLARE_MESSAGE_MAP()

private:
    IDispatchEx* m_pProperties = nullptr;
};
