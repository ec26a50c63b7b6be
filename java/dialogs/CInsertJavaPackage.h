// "Create Directory for Sub-Package": the user picks a parent Java package
// of the open project (or none) and names the sub-package; the folder of the
// new package is the result, which the opener creates.
#pragma once

#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDialog.h"

#include <memory>
#include <utility>
#include <vector>

class CInsertJavaPackage : public CDialog {
    DECLARE_DYNAMIC(CInsertJavaPackage)
public:
    enum {
        IDD = 145,
        IDC_PARENT = 1090,
        IDC_NAME = 1093,
        IDC_SOURCE_PATH = 1107,
    };
    static constexpr const char16_t* kNoParent = u"<no parent>";

    explicit CInsertJavaPackage(CWnd* parent = nullptr);

    CString m_parentText = kNoParent;
    CString m_packageName;
    CString m_sourcePath; // the parent's folder; after Create, the new package's

    // The folders of one package of the project: its class root (the
    // subdirectory path) and its source path.
    struct PackageFolders {
        CString subdirectory;
        CString source;
    };
    // The parents a project's packages offer, as (dotted name, folder) in
    // project order, each package's own entry followed depth first by every
    // folder below its source path (hidden ones only while hidden folders
    // are shown); an entry whose name (in any case) and folder are both
    // listed already is left out.
    using ParentEntry = std::pair<CString, CString>;
    static std::vector<ParentEntry> ParentEntries(const std::vector<PackageFolders>& packages);
    // A name of one folder: not empty, no separator, no "..".
    static bool IsValidPackageName(const CString& name);
    // The folder joined with the name by one separator.
    static CString JoinPath(const CString& folder, const CString& name);
    // Shows the dialog and, after Create, makes the package's folder (and
    // any missing parents): its path, or empty after Cancel or when it could
    // not be made (folders made on the way are taken away again).
    static CString AskAndCreate(CWnd* owner);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnParentChange();
    afx_msg void OnNameUpdate();
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void FillParents();
    void ShowPath();

    CComboBox m_parents;
    std::vector<std::unique_ptr<CString>> m_folders; // the entries' folders
};
