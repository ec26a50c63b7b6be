// The "Edit Tool Properties" dialog: the registered build types as a tree,
// the chosen type's options in a property tree, each row a Property built
// from the type's definition or copied from the stored value. Update stores
// what changed once every option that asks for it validates: the tool level
// into the default solution map, the solution level into the open solution
// (nothing without one; a read-only solution refuses).
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CTreeCtrl.h"
#include "platform/com/oaidl.h"

#include <map>
#include <vector>

class CBuildUnitType;
class CPropTree;
class CPropTreeItem;
class CXProperty;
class CXPropertyTreeItem;
class CXSolution;

// The title of the type shown when the dialog last closed with Update.
extern CString g_lastToolTitle;

class CEditToolProperties : public CDialog {
    DECLARE_DYNAMIC(CEditToolProperties)
public:
    enum {
        IDD = 1575,
        IDC_TYPES = 1515,
        IDC_PROPERTIES = 1578,
        IDC_DESCRIPTION = 1513,
        IDC_RESET = 1580,
        IDC_MORE_INFO = 1583,
        IDC_HELP_BUTTON = 1508,
    };
    // Options of a definition hidden at the tool level, and at the solution level.
    static constexpr DWORD kHiddenAtToolLevel = 0x10000000;
    static constexpr DWORD kHiddenAtSolutionLevel = 0x20000000;

    explicit CEditToolProperties(CWnd* parent = nullptr);
    ~CEditToolProperties() override;

    // True (the default) for the tool level.
    bool m_toolLevel = true;

    CBuildUnitType* GetShownType() const { return m_shownType; }
    CPropTree* GetPropertyTree() const { return m_properties; }
    CTreeCtrl& GetTypesTree() { return m_types; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnReset();
    afx_msg void OnHelpButton();
    afx_msg void OnMoreInfo();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    int OwnerScope() const { return m_toolLevel ? 1 : 2; }
    void RecreatePropertyTree();
    void ShowBuildType();
    void UpdateButtons();
    // False when the user kept the shown type (a failed validation).
    bool FillProperties(CBuildUnitType* type);
    void AddPropertyItems(CXPropertyTreeItem* first, CPropTreeItem* parent, int depth);
    void AddPropertyItem(CXPropertyTreeItem& definition, CPropTreeItem* parent, int depth);
    void ClearPropertyItems();
    // A new property from the shown type's definition of the keypath (one
    // reference), or null.
    CXProperty* PropertyFromDefinition(const CString& keypath);
    // Whether any shown property is not stored or differs from the stored one.
    bool AnyChanged();
    // Validates and stores every shown property that changed; false when a
    // validation failed (what differed is stored all the same).
    bool ApplyAll();
    void ResetItem(CPropTreeItem* item);

    // Every look-up and store goes through it: the default solution map at
    // the tool level, the open solution first at the solution level.
    CXSolution* m_solution;
    CTreeCtrl m_types;
    CEdit m_description;
    CPropTree* m_properties = nullptr;
    std::map<CString, HTREEITEM> m_itemsByTitle;
    CBuildUnitType* m_shownType = nullptr;
    HTREEITEM m_shownItem = nullptr;
    CString m_currentTitle;
    bool m_selecting = false;
    // The true/false lists made for drop-down rows whose definition has none.
    std::vector<VARIANT> m_madeLists;
};
