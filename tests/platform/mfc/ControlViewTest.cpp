// Views that are controls (list, tree) and views made from dialog templates,
// each opened through a multi-document template into an MDI child.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFormView.h"
#include "platform/mfc/CListView.h"
#include "platform/mfc/CTreeView.h"

using namespace fwtest;

namespace {

constexpr UINT IDD_FORM = 7300;
// The values count up from the first, so IDC_FORM_COUNT is 1102 and IDC_FORM_WRAP is 1103.
enum : int { IDC_FORM_NAME = 1101, IDC_FORM_COUNT, IDC_FORM_WRAP };

// Larger than the child frame, so the form has to scroll.
const bool g_formRegistered = [] {
    // Static, so the address handed to RegisterDialogTemplate stays valid after the lambda
    // returns. The outer lambda runs while the file's globals are initialized, before a test can
    // open the form.
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
        d.cx = 400;
        d.cy = 300;
        d.title = u"Form";
        // Item order is also tab order: the Tab check in the form test relies on the count field
        // directly following the name field.
        d.items = {
            {u"Edit", u"", IDC_FORM_NAME, 7, 7, 100, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Edit", u"", IDC_FORM_COUNT, 7, 23, 40, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {u"Button", u"Wrap", IDC_FORM_WRAP, 7, 39, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        };
        return d;
    }();
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_FORM), &t);
    return true;
}();

// Dynamic creation lets the document template build the view from its runtime class alone. Counts
// its initial updates and records reflected item changes for the test to inspect.
class CNamesView : public CListView {
    DECLARE_DYNCREATE(CNamesView)
public:
    int m_initialUpdates = 0;
    std::vector<int> m_changed;  // items whose state changed, as reflected
    void OnInitialUpdate() override
    {
        CListView::OnInitialUpdate();
        ++m_initialUpdates;
        CListCtrl& list = GetListCtrl();
        list.InsertColumn(0, u"Name", LVCFMT_LEFT, 120);
        list.InsertItem(0, u"Main.java");
        list.InsertItem(1, u"Util.java");
    }
    afx_msg void OnItemChanged(NMHDR* hdr, LRESULT* result)
    {
        // Appends instead of overwriting, because one state change may be reported in several
        // notifications.
        m_changed.push_back(reinterpret_cast<NMLISTVIEW*>(hdr)->iItem);
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNamesView, CListView)
BEGIN_MESSAGE_MAP(CNamesView, CListView)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
END_MESSAGE_MAP()

class COutlineView : public CTreeView {
    DECLARE_DYNCREATE(COutlineView)
public:
    HTREEITEM m_root = nullptr, m_leaf = nullptr;
    std::vector<HTREEITEM> m_selected;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        // The styles have to be in the create structure before the window exists; the test reads
        // TVS_HASLINES back from the finished window.
        cs.style |= TVS_HASLINES | TVS_HASBUTTONS;
        return CTreeView::PreCreateWindow(cs);
    }
    void OnInitialUpdate() override
    {
        CTreeView::OnInitialUpdate();
        CTreeCtrl& tree = GetTreeCtrl();
        m_root = tree.InsertItem(u"Project");
        m_leaf = tree.InsertItem(u"Main.java", m_root);
    }
    afx_msg void OnSelChanged(NMHDR* hdr, LRESULT* result)
    {
        // itemNew is the item that gains the selection; itemOld would be the one losing it.
        m_selected.push_back(reinterpret_cast<NMTREEVIEW*>(hdr)->itemNew.hItem);
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(COutlineView, CTreeView)
BEGIN_MESSAGE_MAP(COutlineView, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
END_MESSAGE_MAP()

class CSettingsForm : public CFormView {
    DECLARE_DYNCREATE(CSettingsForm)
public:
    CSettingsForm() : CFormView(IDD_FORM) {}
    CString m_name = u"alpha";
    int m_count = 5;
    BOOL m_wrap = TRUE;
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_FORM_NAME, m_name);
        DDX_Text(pDX, IDC_FORM_COUNT, m_count);
        // Has to directly follow the DDX_Text for the same field: a failed check returns the focus
        // to the control exchanged last. Both limits are inclusive, so 1 and 10 pass and 70 fails.
        DDV_MinMaxInt(pDX, m_count, 1, 10);
        DDX_Check(pDX, IDC_FORM_WRAP, m_wrap);
    }
};
IMPLEMENT_DYNCREATE(CSettingsForm, CFormView)

std::string TextOf(HWND h)
{
    // Holds 127 characters plus the terminator; longer window text comes back cut off.
    WCHAR buf[128] = {};
    ::GetWindowText(h, buf, 128);
    return Narrow(CString(buf));
}

} // namespace

class ControlViewTest : public MdiFixture {
protected:
    // A template of `viewClass` added to the application; its first document.
    CView* OpenWith(CRuntimeClass* viewClass)
    {
        // Added to the application below, which then owns the template, so nothing here deletes
        // it.
        auto* tmpl = new CTextTemplate(0, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CChildFrame), viewClass);
        // Newline-separated fields: an empty window title, then "View" as both document name and
        // File New name. The filter, extension and registry fields stay empty.
        tmpl->m_strDocStrings = u"\nView\nView\n\n\n\n";
        app->AddDocTemplate(tmpl);
        // A null path makes a new, untitled document instead of loading a file.
        CDocument* doc = tmpl->OpenDocumentFile(nullptr);
        // Lets the messages queued by opening the child run before the active view is looked up.
        vesk::display::test::PumpUntilIdle();
        if (!doc) return nullptr;
        CMDIChildWnd* child = main->MDIGetActive();
        return child ? child->GetActiveView() : nullptr;
    }
};

TEST_F(ControlViewTest, ListViewIsTheControlAndGetsItsNotificationsReflected)
{
    // The cast gives null both when opening failed and when the view has another class, so the
    // assertion below covers both.
    auto* view = dynamic_cast<CNamesView*>(OpenWith(RUNTIME_CLASS(CNamesView)));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_initialUpdates, 1);
    WCHAR cls[64] = {};
    ::GetClassName(view->m_hWnd, cls, 64);
    EXPECT_EQ(std::u16string(cls), std::u16string(WC_LISTVIEW));
    EXPECT_EQ(::GetDlgCtrlID(view->m_hWnd), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_NE(view->GetDocument(), nullptr);

    CListCtrl& list = view->GetListCtrl();
    EXPECT_EQ(list.m_hWnd, view->m_hWnd);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(Narrow(list.GetItemText(1, 0)), "Util.java");
    // The view stays the window's one object: the wrapper is not registered.
    EXPECT_EQ(CWnd::FromHandlePermanent(view->m_hWnd), view);

    // Drops whatever was recorded while the list was being filled, so only the selection below
    // counts.
    view->m_changed.clear();
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_FALSE(view->m_changed.empty());
    EXPECT_EQ(view->m_changed.back(), 1);
}

TEST_F(ControlViewTest, TreeViewFillsOnInitialUpdateAndSeesSelectionChanges)
{
    auto* view = dynamic_cast<COutlineView*>(OpenWith(RUNTIME_CLASS(COutlineView)));
    ASSERT_NE(view, nullptr);
    CTreeCtrl& tree = view->GetTreeCtrl();
    // Counts nested items too: the root and its one child make 2, even while the root is
    // collapsed.
    EXPECT_EQ(tree.GetCount(), 2u);
    EXPECT_EQ(tree.GetRootItem(), view->m_root);
    EXPECT_TRUE(view->GetStyle() & TVS_HASLINES);
    view->m_selected.clear();
    // Selecting the leaf must change the selection, since the next check expects exactly one
    // notification.
    ASSERT_TRUE(tree.SelectItem(view->m_leaf));
    ASSERT_EQ(view->m_selected.size(), 1u);
    EXPECT_EQ(view->m_selected[0], view->m_leaf);
    EXPECT_EQ(tree.GetSelectedItem(), view->m_leaf);
}

TEST_F(ControlViewTest, FormViewIsAChildDialogWithDataExchangeAndScrolling)
{
    auto* form = dynamic_cast<CSettingsForm*>(OpenWith(RUNTIME_CLASS(CSettingsForm)));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->GetStyle() & WS_CHILD);
    // The template asks for WS_POPUP and WS_CAPTION, and WS_CAPTION includes WS_DLGFRAME, so both
    // bits must be gone once the form is a child.
    EXPECT_FALSE(form->GetStyle() & (WS_POPUP | WS_DLGFRAME));  // no caption
    EXPECT_EQ(::GetDlgCtrlID(form->m_hWnd), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(form->GetParentFrame(), main->MDIGetActive());
    CDocument* doc = form->GetDocument();
    ASSERT_NE(doc, nullptr);  // the create context reached the form

    // OnInitialUpdate moved the members into the controls.
    EXPECT_EQ(TextOf(::GetDlgItem(form->m_hWnd, IDC_FORM_NAME)), "alpha");
    EXPECT_EQ(TextOf(::GetDlgItem(form->m_hWnd, IDC_FORM_COUNT)), "5");
    EXPECT_EQ(::SendMessage(::GetDlgItem(form->m_hWnd, IDC_FORM_WRAP), BM_GETCHECK, 0, 0), BST_CHECKED);

    // And back, with the range check.
    ::SetWindowText(::GetDlgItem(form->m_hWnd, IDC_FORM_NAME), u"beta");
    ::SetWindowText(::GetDlgItem(form->m_hWnd, IDC_FORM_COUNT), u"7");
    // TRUE runs DoDataExchange from controls to members; 7 lies within 1 to 10, so the exchange
    // succeeds.
    EXPECT_TRUE(form->UpdateData(TRUE));
    EXPECT_EQ(Narrow(form->m_name), "beta");
    EXPECT_EQ(form->m_count, 7);
    ::SetWindowText(::GetDlgItem(form->m_hWnd, IDC_FORM_COUNT), u"70");
    {
        // Must be in place before UpdateData, because the failed range check on 70 raises a
        // message box that needs an answer. The scope limits it to this one call.
        BoxAnswers ok({IDOK});
        EXPECT_FALSE(form->UpdateData(TRUE));
        EXPECT_EQ(ok.texts.size(), 1u);
    }
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(form->m_hWnd, IDC_FORM_COUNT));

    // Tab moves between the form's controls through the application's loop.
    ::SetFocus(::GetDlgItem(form->m_hWnd, IDC_FORM_NAME));
    vesk::display::test::Press(VK_TAB);
    // Peeking without removing leaves each message for PumpMessage to fetch, so Tab passes through
    // the application's own pretranslation. A quit message ends the loop.
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) app->PumpMessage();
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(form->m_hWnd, IDC_FORM_COUNT));

    // The template is larger than the child's client area: it scrolls over
    // the template's whole size.
    CSize total = form->GetTotalSize();
    EXPECT_GT(total.cx, 400);  // dialog units are larger than pixels
    EXPECT_GT(total.cy, 300);
    CRect client;
    form->GetClientRect(&client);
    // The vertical checks below need content taller than the window; otherwise there would be no
    // range to scroll.
    ASSERT_LT(client.Height(), total.cy);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(::GetScrollInfo(form->m_hWnd, SB_VERT, &si));
    // The range starts at 0 and includes its maximum, so a total height of 600 would give 599.
    EXPECT_EQ(si.nMax, total.cy - 1);
    form->SendMessage(WM_VSCROLL, SB_BOTTOM);
    // The furthest position still shows a full window of content: a total of 600 with a client
    // height of 200 would stop at 400.
    EXPECT_EQ(form->GetScrollPosition().y, total.cy - client.Height());
}
