/*
 * Shows a script's property tree in an option tree and, on OK, passes the check states to the
 * script. The constructor takes references to the tree and the callback, OnInitDialog replaces a
 * placeholder control with the option tree, and AddRows walks the property tree depth first,
 * calling AddRow for each item. Every row made is remembered in m_rows, which also serves as the
 * record of items already visited. OnOK goes through m_rows in that order, updates the state masks
 * and calls the callback, and the destructor gives the references back.
 */
#include "scriptobjects/ui/CXPropertyTreeDialog.h"

#include "controls/optiontree/COptionTree.h"
#include "controls/optiontree/COptionTreeItemCheckBox.h"
#include "controls/optiontree/COptionTreeItemEdit.h"
#include "controls/optiontree/COptionTreeItemRadio.h"
#include "scriptobjects/data/CXPropertyTree.h"
#include "scriptobjects/data/CXPropertyTreeItem.h"

#include "platform/com/oleauto.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CXPropertyTreeDialog, CDialog)

BEGIN_MESSAGE_MAP(CXPropertyTreeDialog, CDialog)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

namespace {

// A chain or a nesting longer than this comes from links that loop.
constexpr int kMaxDepth = 256;
constexpr int kMaxSiblings = 100000;

const DLGTEMPLATE& PropertyTreeTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        using D = CXPropertyTreeDialog;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 260;
        t.cy = 200;
        t.title = u"Properties";
        t.items = {
            {u"Static", u"", D::IDC_PROMPT, 7, 7, 246, 12, WS_VISIBLE},
            {u"Static", u"", D::IDC_TREE, 7, 22, 246, 152, WS_VISIBLE | WS_BORDER},
            {u"Button", u"OK", IDOK, 149, 179, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 203, 179, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

} // namespace

// Either pointer may be null: without a tree the dialog shows only the root row, and without a
// callback OnOK reports nothing. The level bit is worked out once here, so rows are read and
// written with the same bit.
CXPropertyTreeDialog::CXPropertyTreeDialog(const CString& title, const CString& prompt, CXPropertyTree* tree,
                                           const CString& rootKeypath, IDispatch* callback, CWnd* pParent)
    : CResize(this), m_strTitle(title), m_strPrompt(prompt), m_strRootKeypath(rootKeypath), m_pTree(tree),
      m_pCallback(callback), m_levelBit(LevelBitOf(rootKeypath))
{
    if (m_pTree) m_pTree->ExternalAddRef();
    if (m_pCallback) m_pCallback->AddRef();
    InitModalIndirect(&PropertyTreeTemplate(), pParent);
}

// The option tree goes first, while the property items its rows stand for are still referenced.
// The item references are given back before the one on the property tree.
CXPropertyTreeDialog::~CXPropertyTreeDialog()
{
    // The rows' windows went with the dialog; the option items go with the tree.
    m_optionTree.reset();
    for (Row& row : m_rows) row.item->ExternalRelease();
    if (m_pCallback) m_pCallback->Release();
    if (m_pTree) m_pTree->ExternalRelease();
}

// Counts backslashes plus one, so a trailing backslash counts as another component. An empty
// keypath gives 1, "a" gives 1 << 1 = 2, "a\b" gives 1 << 2 = 4, and 31 or more components give 1
// << 31. The cap matters because shifting a 32-bit value by 32 is undefined.
DWORD CXPropertyTreeDialog::LevelBitOf(const CString& rootKeypath)
{
    if (rootKeypath.IsEmpty()) return 1;
    int components = 1;
    for (int i = 0; i < rootKeypath.GetLength(); ++i)
        if (rootKeypath[i] == u'\\') ++components;
    // A mask has 32 levels; a deeper keypath shares the last one.
    return 1u << (components < 31 ? components : 31);
}

// A linear search by pointer. AddRows relies on the null answer to tell that an item has no row
// yet.
COptionTreeItem* CXPropertyTreeDialog::OptionItemOf(const CXPropertyTreeItem* item) const
{
    for (const Row& row : m_rows)
        if (row.item == item) return row.option;
    return nullptr;
}

// The title is part of the name, so dialogs with different titles keep separate placements.
// Loading and saving must both use this name, or a saved placement is not found again.
CString CXPropertyTreeDialog::Section() const { return CString(u"Dialog:PropertyTree") + m_strTitle; }

// The early returns leave m_optionTree null and m_rows empty. The dialog still runs then, so code
// that uses the option tree outside this method has to test for null.
BOOL CXPropertyTreeDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetUp();
    if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);

    // The tree takes the room from the prompt's top to the placeholder's bottom.
    CWnd* placeholder = GetDlgItem(IDC_TREE);
    CWnd* prompt = GetDlgItem(IDC_PROMPT);
    if (!placeholder || !prompt) return TRUE;
    CRect place, promptPlace;
    // Window rectangles come in screen coordinates, while Create takes the place in the dialog's
    // client coordinates. The placeholder has to be measured before it is destroyed below.
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
    prompt->GetWindowRect(&promptPlace);
    ScreenToClient(&promptPlace);
    prompt->ShowWindow(SW_HIDE);
    placeholder->DestroyWindow();
    place.top = promptPlace.top;
    m_optionTree = std::make_unique<COptionTree>();
    if (!m_optionTree->Create(place, this)) {
        m_optionTree.reset();
        return TRUE;
    }
    COptionTree& tree = *m_optionTree;
    tree.LayoutPanes(this);
    COptionTreeItem* root = tree.GetRootItem();
    root->SetInfoText(m_strPrompt);
    root->SetLabelText(m_strTitle);
    tree.SetFocusedItem(root);

    // With a root keypath the item found there becomes the one top row, with its descendants but
    // without its siblings. Without a keypath the tree's root key gets no row, and its children
    // become the top rows. A keypath that is not found leaves only the root row.
    if (m_pTree) {
        if (!m_strRootKeypath.IsEmpty()) {
            if (CXPropertyTreeItem* start = m_pTree->FindItem(m_strRootKeypath)) AddRows(start, nullptr, false, 0);
        } else if (CXPropertyTreeItem* top = m_pTree->FindItem(CXPropertyTree::kRootKey)) {
            AddRows(m_pTree->GetFirstChild(top), nullptr, true, 0);
        }
    }
    tree.EnumItems(root, COptionTree::SetItemStateCallback, 0);
    tree.ExpandAllItems();

    Add(IDC_TREE, 0, 0, 1, 1);
    Add(IDOK, 1, 1, 1, 1);
    Add(IDCANCEL, 1, 1, 1, 1);
    LoadPlacement(Section());

    root->SetInfoText(m_strPrompt);
    tree.SetFocusedItem(root);
    tree.UpdateView();
    tree.Repaint();
    return TRUE;
}

// Siblings are followed in the loop and children by recursion, so only nesting uses up the stack.
// Depth starts at 0 and the test is "greater than", so depths 0 to 256 are shown. The caller's
// first item may come without its siblings, but every level below it is taken whole.
void CXPropertyTreeDialog::AddRows(CXPropertyTreeItem* item, COptionTreeItem* parent, bool withSiblings, int depth)
{
    if (depth > kMaxDepth) return;
    for (int n = 0; item && n < kMaxSiblings; ++n) {
        // An item shown twice (links that loop back) is not followed again.
        if (OptionItemOf(item)) return;
        // The row must be recorded before the children are visited: a child link that leads back
        // to this item then finds it in m_rows and stops. Such a hit ends the rest of that sibling
        // chain, not just the one item.
        COptionTreeItem* option = AddRow(item, parent);
        AddRows(m_pTree->GetFirstChild(item), option, true, depth + 1);
        if (!withSiblings) return;
        item = m_pTree->GetNextSibling(item);
    }
}

// Makes the option item that fits the item's kind; an unknown kind becomes a plain labelled row.
// The check box, radio button and edit box are inserted into the tree first and set up afterwards.
COptionTreeItem* CXPropertyTreeDialog::AddRow(CXPropertyTreeItem* item, COptionTreeItem* parent)
{
    COptionTree& tree = *m_optionTree;
    COptionTreeItem* option = nullptr;
    const bool checked = item->IsChecked();
    switch (item->m_kind) {
    case CXPropertyTreeItem::kCheckBox: {
        auto* box = new COptionTreeItemCheckBox;
        tree.InsertItem(parent, box);
        box->CreateCheckBoxItem(checked);
        box->SetCheckText(item->m_label, item->m_label);
        option = box;
        break;
    }
    case CXPropertyTreeItem::kRadioButton: {
        auto* radio = new COptionTreeItemRadio;
        tree.InsertItem(parent, radio);
        radio->CreateRadioItem(checked);
        radio->SetRadioText(item->m_label, item->m_label);
        option = radio;
        break;
    }
    case CXPropertyTreeItem::kEdit: {
        auto* edit = new COptionTreeItemEdit;
        tree.InsertItem(parent, edit);
        edit->CreateEditItem();
        edit->SetEditText(item->m_label);
        option = edit;
        break;
    }
    default:
        option = new COptionTreeItem;
        option->SetLabelText(item->m_label);
        tree.InsertItem(parent, option);
        break;
    }
    option->SetInfoText(item->m_info);
    item->ExternalAddRef();
    // The reference taken just above belongs to this entry and is given back in the destructor.
    // The flag tests this level's bit alone: with level bit 4, a mask of 6 gives true and a mask
    // of 3 gives false.
    m_rows.push_back(Row{item, option, (m_levelBit & item->m_stateMask) != 0});
    return option;
}

void CXPropertyTreeDialog::OnOK()
{
    // An edit in progress ends before the states are read.
    if (m_optionTree) m_optionTree->SetFocusedItem(nullptr);
    // m_rows is in depth-first order, so the script hears of the items from top to bottom as they
    // are shown. The mask is written before the callback is looked at, so it is updated for plain
    // and edit rows and without a callback too.
    for (const Row& row : m_rows) {
        if (row.on)
            row.item->m_stateMask |= m_levelBit;
        else
            row.item->m_stateMask &= ~m_levelBit;
        BOOL checked = FALSE;
        if (auto* box = dynamic_cast<COptionTreeItemCheckBox*>(row.option))
            checked = box->GetCheck();
        else if (auto* radio = dynamic_cast<COptionTreeItemRadio*>(row.option))
            checked = radio->GetCheck();
        else
            continue;
        if (!m_pCallback) continue;
        VARIANT args[2];
        // Arguments go in reverse order: the label first for the script.
        VariantInit(&args[1]);
        args[1].vt = VT_BSTR;
        args[1].bstrVal = SysAllocString(row.item->m_label.GetString());
        VariantInit(&args[0]);
        args[0].vt = VT_BOOL;
        args[0].boolVal = checked ? VARIANT_TRUE : VARIANT_FALSE;
        DISPPARAMS params{args, nullptr, 2, 0};
        VARIANT result;
        VariantInit(&result);
        // Zeroed so that the three strings are null unless Invoke fills them in; SysFreeString
        // accepts null, so they can be freed whatever the outcome.
        EXCEPINFO info{};
        // A failing callback is the script's business: the dialog closes all the same.
        m_pCallback->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &info,
                            nullptr);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        VariantClear(&result);
        // Only the label owns memory, the string allocated above. The boolean in args[0] needs no
        // clearing.
        VariantClear(&args[1]);
    }
    // Stored before the base class ends the dialog. Cancel does not pass through here.
    SavePlacement(Section());
    CDialog::OnOK();
}

void CXPropertyTreeDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    Resize();
}

// The qualified name is needed, as an unqualified call would find this method again and recurse
// without end.
void CXPropertyTreeDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { CResize::OnGetMinMaxInfo(lpMMI); }
