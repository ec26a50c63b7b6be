// The "New Build" dialog: a build of a registered build type with its
// options in a property tree, made for the open solution or for a new
// solution file it creates, or an existing build of the open solution edited
// again. The builds combo moves between the solution's builds (asking to
// save the one being left); OK applies the build to the solution.
#pragma once

#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CTreeCtrl.h"
#include "platform/com/oaidl.h"
#include "platform/win/messages.h"

#include <map>
#include <vector>

class CBuildUnitType;
class CPropTree;
class CPropTreeItem;
class CXBuild;
class CXProperty;
class CXPropertyTreeItem;

class CNewBuildDialog : public CDialog {
    DECLARE_DYNAMIC(CNewBuildDialog)
public:
    enum {
        IDD = 410,
        IDC_TYPES = 1515,
        IDC_PROPERTIES = 1578,
        IDC_DESCRIPTION = 1513,
        IDC_BUILDS = 1527,
        IDC_ADD_TO_SOLUTION = 1517,
        IDC_NEW_SOLUTION = 1516,
        IDC_SOLUTION_NAME = 1518,
        IDC_LOCATION = 1519,
        IDC_BROWSE = 1032,
        IDC_CREATE_DIRECTORIES = 1520,
        IDC_ADVANCED = 1370,
        IDC_RESET = 1580,
        IDC_EDIT_FILES = 1581,
        IDC_MORE_INFO = 1583,
        IDC_HELP_BUTTON = 1508,
    };
    // Posted to itself once shown: lParam is the types-tree item to select.
    static constexpr UINT UM_NEWBUILD_SELECT_ITEM = WM_APP + 2654;
    // A link to another build was asked for.
    static constexpr UINT UM_CHILD_CLICKED = WM_APP + 2359;
    // Types with this option are not listed.
    static constexpr DWORD kHiddenType = 0x40000000;
    // Definitions with this option get no row.
    static constexpr DWORD kHiddenDefinition = 0x40000000;
    static constexpr const char16_t* kNewBuildEntry = u"<new build>";
    static constexpr const char16_t* kTypeRefusal =
        u"To change the build type of an existing build\nyou must create a new build and delete this one.";

    // A new build; `newSolution` asks for a new solution file as well (always
    // so without an open solution).
    explicit CNewBuildDialog(bool newSolution, CWnd* parent = nullptr);
    // Edits the build (taking a reference); without a build, or without an
    // open solution, a new build for a new solution.
    explicit CNewBuildDialog(CXBuild* build, CWnd* parent = nullptr);
    ~CNewBuildDialog() override;

    bool IsNewSolutionMode() const { return m_newSolutionMode; }
    CXBuild* GetWorkingBuild() const { return m_workingBuild; }
    CXBuild* GetExistingBuild() const { return m_existingBuild; }
    CPropTree* GetPropertyTree() const { return m_properties; }
    CTreeCtrl& GetTypesTree() { return m_types; }

    // "Create directories" as the user last left it in this run.
    static bool s_createDirectories;

    // The solution file a location and a name give: the location without one
    // trailing separator, a separator unless the name is empty or starts
    // with one, the name and ".solution"; a named folder is expanded.
    static CString SolutionFilePath(const CString& location, const CString& name);
    // Creates the empty solution file (failing when it exists); empty on
    // success, else the message that explains why not.
    static CString CreateSolutionFile(const CString& path, bool createDirectories);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg LRESULT OnSelectItem(WPARAM, LPARAM lParam);
    afx_msg LRESULT OnChildClicked(WPARAM, LPARAM);
    afx_msg void OnReset();
    afx_msg void OnAdvanced();
    afx_msg void OnEditFiles();
    afx_msg void OnMoreInfo();
    afx_msg void OnHelpButton();
    afx_msg void OnBrowse();
    afx_msg void OnAddToSolution();
    afx_msg void OnNewSolution();
    afx_msg void OnBuildsDropDown();
    afx_msg void OnBuildsChange();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CBuildUnitType* TypeOfItem(HTREEITEM item) const;
    HTREEITEM ItemOfType(CBuildUnitType* type) const;
    HTREEITEM DescendToBuildable(HTREEITEM item) const;
    void SelectTypeItem(HTREEITEM item);
    void OnTypeChanged();
    void ShowType(CBuildUnitType* type);
    void UpdateCaption();
    void UpdateButtons();
    void FillProperties();
    void AddPropertyRows(CXPropertyTreeItem* first, CPropTreeItem* parent, int depth);
    CXProperty* PropertyForDefinition(CXPropertyTreeItem& definition);
    void ResetRow(CPropTreeItem* row);
    void FillSolutionSection();
    void FillBuildsCombo();
    void ReplaceWorkingBuild(CXBuild* build);
    // Stores every row that differs into the working build; false when a
    // value failed its validation.
    bool Apply();
    // Whether a row differs from the edited build's value.
    bool AnyDiffers();
    // Applies the working build to the open solution; false when a value
    // did not validate (or there is no solution).
    bool ApplyToSolution();
    CString BuildNameOfWorkingBuild();
    bool CreateNewSolution();

    CTreeCtrl m_types;
    CEdit m_description;
    CComboBox m_builds;
    CPropTree* m_properties = nullptr;
    CXBuild* m_existingBuild = nullptr;
    CXBuild* m_workingBuild = nullptr;
    CBuildUnitType* m_selectedType = nullptr;
    std::map<CString, HTREEITEM> m_typeItems;
    bool m_newSolutionMode = false;
    bool m_selecting = false;
    bool m_initialising = false;
    // The true/false lists made for drop-down rows whose definition has none.
    std::vector<VARIANT> m_madeLists;
};
