// The "New Java File" dialog: a class name, the Java package it goes in (one
// of the open project's Java packages, or none and a folder), the path of the
// file that results and the template to fill it with. The dialog only
// collects; whoever opened it creates the file.
#pragma once

#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDialog.h"

#include <memory>
#include <utility>
#include <vector>

class CNewJavaFileDialog : public CDialog {
    DECLARE_DYNAMIC(CNewJavaFileDialog)
public:
    enum {
        IDD = 171,
        IDC_PACKAGE = 1108,
        IDC_CLASS_NAME = 1109,
        IDC_FULL_PATH = 1222,
        IDC_BROWSE = 1223,
        IDC_TEMPLATE = 1360,
        IDC_CREATE_UNTITLED = 1125,
        IDC_TEMPLATE_HELP = 1224,
    };
    static constexpr const char16_t* kNoPackage = u"<no package>";

    explicit CNewJavaFileDialog(CWnd* parent = nullptr);

    CString m_className;
    CString m_fullPath;
    CString m_folder;      // the folder of a file in no package
    CString m_packageName; // empty for "<no package>"
    CString m_templateName; // in: a template to preselect; out: the chosen one
    CString m_extension = u".java";
    bool m_hideCreateUntitled = false;
    bool m_disableCreateUntitled = false;

    // The Java package names a package of the project offers, each with the
    // folder its classes go in: the source folder's own name relative to the
    // class root (or, when the source folder is the class root, the folder
    // below the file system's root), then every folder below the source
    // folder.
    using PackageEntry = std::pair<CString, CString>; // dotted name, folder
    static std::vector<PackageEntry> JavaPackageNames(const CString& sourcePath, const CString& classRoot);
    // The template names: the files "*.script" of the tools folder's Java
    // templates, then of the user's own in the data folder, by title.
    static std::vector<CString> TemplateNames();
    // The folder joined with the class name and the extension.
    static CString JoinFilePath(const CString& folder, const CString& className, const CString& extension);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnClassNameChange();
    afx_msg void OnPackageChange();
    afx_msg void OnPackageCloseUp();
    afx_msg void OnBrowse();
    afx_msg void OnTemplateHelp();
    afx_msg void OnCreateUntitled();
    DECLARE_MESSAGE_MAP()

private:
    void FillPackages();
    void FillTemplates();
    void RebuildPaths();
    bool CollectFields();
    // Adds the text with a copy of the path as its item data (the dialog
    // keeps the copies), unless an item with the same text and path is
    // there already.
    int AddUniqueComboItem(CComboBox& combo, const CString& text, const CString& path);

    CComboBox m_packages;
    CComboBox m_templates;
    std::vector<std::unique_ptr<CString>> m_folders;
};
