// "Edit Favorites Item": one label and target pair of the information
// panel's favourites. The caller fills both before DoModal and reads them
// after OK.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CDialog.h"

class CEditFavoritesDialog : public CDialog {
    DECLARE_DYNAMIC(CEditFavoritesDialog)
public:
    enum { IDC_LABEL = 1302, IDC_TARGET = 1319 };
    explicit CEditFavoritesDialog(CWnd* pParent = nullptr);

    CString m_strLabel;
    CString m_strTarget;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
