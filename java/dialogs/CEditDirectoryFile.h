// "Edit Directory/File": a value made of folders and files joined with ';',
// typed, or replaced by a picked folder, or extended by picked files.
#pragma once

#include "platform/mfc/CDialog.h"

#include <vector>

class CEditDirectoryFile : public CDialog {
    DECLARE_DYNAMIC(CEditDirectoryFile)
public:
    enum {
        IDD = 1556,
        IDC_DIRECTORY = 1082,
        IDC_VALUE = 1107,
        IDC_FILE = 1083,
    };
    static constexpr const char16_t* kDirectoryTitle = u"Choose directory";

    explicit CEditDirectoryFile(CWnd* parent = nullptr);

    CString m_caption;
    CString m_value;
    CString m_filterDescription;
    CString m_filterPattern;

    // The text with each path appended, a ';' before each unless the text
    // so far is empty.
    static CString AppendPaths(const CString& text, const std::vector<CString>& paths);
    // The parts of the value between its ';', empty parts kept ("a;b;" has
    // three parts, the last empty).
    static std::vector<CString> SplitValue(const CString& value);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDirectory();
    afx_msg void OnFile();
    DECLARE_MESSAGE_MAP()

private:
    void AfterBrowse();
};
