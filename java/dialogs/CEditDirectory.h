// "Edit Directory": one folder a tool works in, typed or picked.
#pragma once

#include "platform/mfc/CDialog.h"

class CEditDirectory : public CDialog {
    DECLARE_DYNAMIC(CEditDirectory)
public:
    enum {
        IDD = 118,
        IDC_BROWSE = 1031,
        IDC_FOLDER = 1021,
        IDC_AUTO_UPDATE = 1299,
    };
    static constexpr const char16_t* kBrowseTitle = u"Locate your directory";

    explicit CEditDirectory(CWnd* parent = nullptr);

    CString m_folder;
    CString m_caption;
    CString m_overridingCaption; // wins over the caption when not empty

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};
