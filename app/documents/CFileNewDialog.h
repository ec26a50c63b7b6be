// The New dialog of File/New: the creatable file types and, below each,
// the template files (".script", ".dscript") of its "Templates" folders,
// filtered by kind with check boxes. The types chosen most often form the
// "Common" group (usage counts in "CommonFileTypes.map"). The last choice,
// the check states and the dialog's placement are remembered.
//
// DoModal answers IDOK with the chosen template, item text and template
// file (empty for a bare type), IDCANCEL, or -1 when there was nothing to
// list or "Types..." was pressed.
#pragma once

#include "controls/CResize.h"

#include "platform/mfc/CDialog.h"

#include <memory>
#include <vector>

class CDocTemplate;
class CUserMultiDocTemplate;
class CXMapFile;

// The text of the item chosen last, preselected the next time (a text that
// begins with a digit is taken as a row number).
extern CString g_lastNewFileChoice;

class CFileNewDialog : public CDialog {
    DECLARE_DYNAMIC(CFileNewDialog)
public:
    enum {
        IDD = 1572,
        IDC_LIST = 1355,
        IDC_TYPES = 1432,
        IDC_DASH_TEMPLATE = 1450,
        IDC_HELP_BUTTON = 1451,
        IDC_TEXT = 1487,
        IDC_IMAGE = 1488,
        IDC_TEMPLATES = 1489,
        IDC_INCLUDE_GROUP = 1490,
        IDC_PSEUDO = 1496,
        IDC_COMMON = 1497,
        IDC_EXAMPLES = 1503,
        IDC_DASH_DOCUMENT = 1504,
    };
    // Posted to itself once shown: the focus goes to the list.
    static constexpr UINT UM_DIALOG_FOCUS_CONTROL = WM_APP + 2591;
    static constexpr LPCTSTR kSection = u"Dialog:NewFile";
    static constexpr LPCTSTR kUsageMap = u"CommonFileTypes.map";

    // The document manager's registered templates and the custom types that
    // scripts defined; neither is owned.
    CFileNewDialog(const std::vector<CDocTemplate*>& templates, const std::vector<CDocTemplate*>& customTemplates,
                   CWnd* pParent = nullptr);
    ~CFileNewDialog() override;

    // Read by the caller after IDOK; the template is null when no row was selected.
    CDocTemplate* m_pChosenTemplate = nullptr;
    CString m_strChosenText;
    CString m_strChosenPath;
    // The usage count from which a type is common.
    int m_nCommonThreshold = 1;

    // The usage count the threshold is taken from: the count at n - n/3 - 1
    // of the ascending counts, so that about the most used third is common.
    static int CommonThreshold(std::vector<int> counts);
    // Whether a template folder holds examples: its lower-cased path ends in
    // "examples", optionally followed by one separator.
    static bool IsExamplesFolder(const CString& folder);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg LRESULT OnFocusControl(WPARAM, LPARAM);
    afx_msg void OnFilterClicked();
    afx_msg void OnTypesButton();
    afx_msg void OnHelpButton();
    afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // What a row stands for: a bare type (empty path) or one of its template files.
    struct Item {
        CString path;
        CDocTemplate* pTemplate = nullptr;
    };
    struct Filters {
        bool text, image, templates, pseudo, common, examples;
    };

    Filters CheckedFilters() const;
    // Seeds the usage counts when there are none and takes the threshold.
    void PrepareUsageCounts();
    // Refills the list; false when it came out empty or a row could not be inserted.
    bool FillList(const Filters& filters);
    bool AddRow(const CString& text, const CString& path, CDocTemplate* pTemplate);
    bool ScanTemplateFolder(const CString& folder, const CString& prefix, CDocTemplate* pTemplate,
                            const Filters& filters, int depth = 0);
    void SelectPreviousChoice();
    void FreeItems();
    HWND List() const;

    CResize m_resize;
    std::vector<CDocTemplate*> m_templates;
    std::vector<CDocTemplate*> m_customTemplates;
    std::vector<std::unique_ptr<Item>> m_items;
};
