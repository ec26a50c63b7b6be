// The property tree dialog of scripts: a property tree shown in an option
// tree, its check boxes, radio buttons, edit boxes and plain items in the
// tree's order below a root row that carries the title and the prompt. On OK
// every shown item records its on/off state for the dialog's level in its
// state mask, and every check box and radio button is reported to the
// script's callback as callback(label, checked).
//
// The level is the depth of the root keypath: its bit (1 << number of
// keypath components, 1 without a root keypath) is the one the dialog reads
// and writes in each item's state mask.
#pragma once

#include "controls/CResize.h"
#include "platform/mfc/CDialog.h"

#include <memory>
#include <vector>

class COptionTree;
class COptionTreeItem;
class CXPropertyTree;
class CXPropertyTreeItem;
struct IDispatch;

class CXPropertyTreeDialog : public CDialog, public CResize {
    DECLARE_DYNAMIC(CXPropertyTreeDialog)
public:
    enum { IDD = 312, IDC_PROMPT = 1105, IDC_TREE = 1429 };

    // The tree is held for the dialog's life; the callback (may be null) too.
    CXPropertyTreeDialog(const CString& title, const CString& prompt, CXPropertyTree* tree,
                         const CString& rootKeypath, IDispatch* callback, CWnd* pParent = nullptr);
    ~CXPropertyTreeDialog() override;

    // The bit of the dialog's level in the items' state masks.
    DWORD GetLevelBit() const { return m_levelBit; }
    static DWORD LevelBitOf(const CString& rootKeypath);
    COptionTree* GetOptionTree() const { return m_optionTree.get(); }
    // The option row shown for a tree item, or null.
    COptionTreeItem* OptionItemOf(const CXPropertyTreeItem* item) const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    DECLARE_MESSAGE_MAP()

private:
    struct Row {
        CXPropertyTreeItem* item; // one reference, for the dialog's life
        COptionTreeItem* option;
        bool on;
    };
    void AddRows(CXPropertyTreeItem* item, COptionTreeItem* parent, bool withSiblings, int depth);
    COptionTreeItem* AddRow(CXPropertyTreeItem* item, COptionTreeItem* parent);
    CString Section() const;

    CString m_strTitle;
    CString m_strPrompt;
    CString m_strRootKeypath;
    CXPropertyTree* m_pTree;
    IDispatch* m_pCallback;
    DWORD m_levelBit;
    std::unique_ptr<COptionTree> m_optionTree;
    std::vector<Row> m_rows; // in the tree's order, depth first
};
