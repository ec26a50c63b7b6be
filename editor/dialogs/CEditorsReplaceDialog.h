// A plain dialog on the replace template: its find-text field as a control
// and nothing more.
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CEdit.h"

class CEditorsReplaceDialog : public CDialog {
    DECLARE_DYNAMIC(CEditorsReplaceDialog)
public:
    enum { IDD = 1547 };
    explicit CEditorsReplaceDialog(CWnd* parent = nullptr);

    CEdit m_editFindText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
