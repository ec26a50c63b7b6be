// The Tab Options dialog, and the one reader and writer of the editor's
// shared tab and indentation defaults (settings section "TabInfo").
#pragma once

#include "platform/mfc/CDialog.h"

// The eleven "TabInfo" values. `tabsAsSpaces` is the inverse of the stored
// "TabSpaceOption" (which is 1 for real tabs).
struct TabStopSettings {
    int tabSize = 4;
    int indentSize = 4;
    int indentOpenBrace = 0;
    int indentCloseBrace = 0;
    int autoIndentOption = 2; // 0 none, 1 simple, 2 smart relative, 3 smart absolute; -1 none offered
    int tabsAsSpaces = 0;
    int indentSpaces = 0;
    int indentComment = 1;
    int convertEntireLine = 0;
    int indentCaseLabel = 0;
    int indentStyle = 1; // 1 BSD, 2 K&R, plus 4 automatic
    bool operator==(const TabStopSettings&) const = default;
};

// The working values of the dialog: the caller fills them, OK leaves the
// user's choices in them.
extern TabStopSettings g_tabStops;

class CTabStops : public CDialog {
public:
    enum {
        IDD = 135,
        IDC_HELP_BUTTON = 1231,
        IDC_TAB_SIZE = 1060,
        IDC_TAB_SPACES = 1320,
        IDC_INDENT_SIZE = 1371,
        IDC_INDENT_SPACES = 1370,
        IDC_AUTO_NONE = 1053,
        IDC_AUTO_SIMPLE = 1054,
        IDC_AUTO_RELATIVE = 1055,
        IDC_AUTO_ABSOLUTE = 1056,
        IDC_OPEN_BRACE = 1051,
        IDC_CLOSE_BRACE = 1052,
        IDC_CASE_LABELS = 1363,
        IDC_COMMENTS = 1058,
        IDC_BSD = 1586,
        IDC_KR = 1587,
        IDC_AUTO_STYLE = 1589,
        IDC_CONVERSION_GROUP = 1159,
        IDC_OPEN_CONVERSION = 1157,
        IDC_SAVE_CONVERSION = 1158,
        IDC_ENTIRE_LINE = 1298,
    };

    // The stored defaults (missing keys give the defaults above).
    static TabStopSettings ReadDefaults();
    static void WriteDefaults(const TabStopSettings& settings);

    explicit CTabStops(CWnd* pParent = nullptr);
    ~CTabStops() override;

    // The document type named in the title ("Tab Options for Java").
    CString m_strTypeName;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnSizeChanged();
    afx_msg void OnTabSpaces();
    afx_msg void OnIndentSpaces();
    afx_msg void OnAutoIndent(UINT id);
    afx_msg void OnBsd();
    afx_msg void OnKr();
    afx_msg void OnHelpButton();

private:
    // The indent row's spaces box follows the sizes and the tab row's box.
    void ApplySizeRule();
    void EnableIndentBoxes(bool on);
    // The indent row's spaces box as the user left it, shown again when the
    // size rule stops forcing it.
    bool m_bIndentSpacesChosen = false;
    bool Checked(int id) const;
    void Check(int id, bool on);
};
