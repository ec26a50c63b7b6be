// The "Create Build Package" dialog: defines a package of the open project
// (its type, source and destination folders, file types, Java package name,
// include rules and source control) or redefines one. OK creates the package
// and adds it to the open project; a redefined package gives way to the new
// one, which keeps its properties.
#pragma once

#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListBox.h"

#include <vector>

class CXPackage;

class CNewPackageDialog : public CDialog {
    DECLARE_DYNAMIC(CNewPackageDialog)
public:
    enum {
        IDD = 190,
        IDC_TYPE = 1023,
        IDC_SOURCE_PATH = 1107,
        IDC_SOURCE_BROWSE = 1119,
        IDC_DESTINATION_PATH = 1108,
        IDC_DESTINATION_BROWSE = 1120,
        IDC_SOURCE_TYPE = 1290,
        IDC_DESTINATION_TYPE = 1291,
        IDC_EXTRA_VIEW_TYPES = 1344,
        IDC_TITLE = 1110,
        IDC_CLASS_NAME = 1109,
        IDC_AUTO_INCLUDE = 1224,
        IDC_INCLUDE_SUBDIRS = 1300,
        IDC_INCLUDE_IN_BUILD = 1121,
        IDC_SOURCE_CONTROL = 1349,
        IDC_CONFIGURE = 1369,
        IDC_ADVANCED = 1370,
        IDC_HELP_BUTTON = 1584,
    };
    static constexpr const char16_t* kSourcePathVariable = u"$(Source Path)";
    static constexpr const char16_t* kEmptyClassName = u"<empty>";
    static constexpr const char16_t* kNoSourceControl = u"<none>";

    explicit CNewPackageDialog(CWnd* parent = nullptr);
    ~CNewPackageDialog() override;

    // Fills the members from a package and switches to edit mode.
    void EditPackage(CXPackage* package);
    // The package made (or redefined) by OK, holding the dialog's reference;
    // null before. TakePackage hands that reference to the caller.
    CXPackage* GetPackage() const { return m_package; }
    CXPackage* TakePackage();

    CString m_caption;
    CString m_typeName;
    CString m_sourcePath;
    CString m_destinationPath;
    CString m_sourceFileType = u"<source type>";
    CString m_destinationFileType = u"<dest type>";
    CString m_extraViewFileTypes;
    CString m_title;
    CString m_className;
    CString m_sourceControl;
    bool m_autoInclude = true;
    bool m_subdirState = true;
    bool m_includeInBuild = true;
    bool m_editMode = false;
    bool m_locked = false;

    // --- The rules behind the boxes ---------------------------------------------------
    // The Java package names the end of a folder path can stand for: the last
    // folder's name, then the last two joined with '.', and so on up to the
    // folder below the root. Either separator counts.
    static std::vector<CString> ClassNamesFromPath(const CString& sourcePath);
    // The Java package the sources of a folder declare: that of the first
    // ".java" file in the folder whose package reads; else (for a folder
    // below a folder of the root) the leading part of the first such package
    // in its subfolders that the folder's path ends with. Empty when none;
    // `file` is the source that was read.
    static CString ExpectedPackageName(const CString& sourcePath, CString& file);
    // The message that refuses the values, or empty when they will do.
    static CString ValidationMessage(const CString& sourcePath, const CString& title);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnTypeChange();
    afx_msg void OnSourcePathChange();
    afx_msg void OnClassNameChange();
    afx_msg void OnAutoInclude();
    afx_msg void OnIncludeSubdirs();
    afx_msg void OnSourceBrowse();
    afx_msg void OnDestinationBrowse();
    afx_msg void OnSourceControlChange();
    afx_msg void OnConfigure();
    afx_msg void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    CString ChosenType() const;
    void ApplyType(bool opening);
    void ApplyAutoInclude();
    void FillClassNames();
    void FillSourceControl();
    // Validates, collects and creates or redefines the package; false (the
    // dialog stays) when the values were refused.
    bool CreatePackage();
    CString ShownSourcePath() const;

    CListBox m_types;
    CComboBox m_classNames;
    CComboBox m_sourceControls;
    CXPackage* m_package = nullptr;
    CString m_expectedClassName;
    CString m_previousType;
    CString m_openingSource;
    CString m_openingDestination;
    bool m_filling = false;
};
