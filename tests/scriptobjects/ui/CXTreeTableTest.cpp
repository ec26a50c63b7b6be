// Tree tables as scripts fill them: columns sharing the width, trees built
// apart and attached at once, rows taken off the display, nodes moved, and
// the table's going while scripts still hold its nodes.
#include "scriptobjects/ui/CXRootTreeNode.h"
#include "tests/scriptobjects/ui/TreeTableFixture.h"

#include "app/shared/MainWndMessaging.h"
#include "controls/ControlServices.h"
#include "app/shared/MainWndMessagingIds.h"
#include "platform/com/oleauto.h"

using namespace treetable_test;

namespace {

using Texts = std::vector<std::u16string>;

class TreeTable : public TreeTableFixture {
protected:
    // alpha, beta (with "beta one" and "beta two") and gamma under a root
    // built apart, then attached.
    void AttachSample()
    {
        Script(u"var root = table.detachRootNode();"
               u"var alpha = table.insertNode('alpha', root);"
               u"var beta = table.insertNode('beta', root);"
               u"var beta1 = table.insertNode('beta one', beta);"
               u"var beta2 = table.insertNode('beta two', beta);"
               u"var gamma = table.insertNode('gamma', root);"
               u"if (!table.attachRootNode(root)) throw 'attach';");
    }
    int ClientWidth()
    {
        CRect client;
        table->GetClientRect(&client);
        return client.Width();
    }
};

TEST_F(TreeTable, ColumnsShareTheClientWidthAndTakeTheirAlignment)
{
    const int width = ClientWidth();
    ASSERT_GT(width, 100);
    // The first column without a width spans the client area.
    Script(u"if (table.addColumn('Name') != 1) throw 'count 1';");
    EXPECT_EQ(table->GetColumnWidth(0), width);
    // The second takes the client width divided by one; both are then
    // fitted into the width less a pixel, in proportion.
    Script(u"if (table.addColumn('Size') != 2) throw 'count 2';");
    EXPECT_EQ(table->GetColumnWidth(0), (width - 1) * width / (2 * width));
    EXPECT_EQ(table->GetColumnWidth(1), (width - 1) * width / (2 * width));

    const struct {
        const char16_t* call;
        int format;
    } kFormats[] = {
        {u"table.addColumn('Right', 1, 40)", LVCFMT_RIGHT},
        {u"table.addColumn('Centre', 0, 40)", LVCFMT_CENTER},
        {u"table.addColumn('Left', -5, 40)", LVCFMT_LEFT},
        {u"table.addColumn('Default')", LVCFMT_LEFT},
    };
    int column = 2;
    for (const auto& row : kFormats) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(row.call));
        Script(std::u16string(u"if (") + row.call + u" != " + std::u16string(1, char16_t(u'0' + column + 1)) +
               u") throw 'count';");
        LVCOLUMN col{};
        col.mask = LVCF_FMT;
        ASSERT_TRUE(table->GetColumn(column, &col));
        EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, row.format);
        ++column;
    }
    // The columns always add up to the width less a pixel, give or take the rounding.
    int sum = 0;
    for (int c = 0; c < column; ++c) sum += table->GetColumnWidth(c);
    EXPECT_LE(sum, width - 1);
    EXPECT_GE(sum, width - 1 - column);
}

TEST_F(TreeTable, AChangedHeadingStretchesTheLastColumnToTheRightEdge)
{
    const int width = ClientWidth();
    Script(u"table.addColumn('Name'); table.addColumn('Size'); table.addColumn('Kind');");
    // The user narrows the first column by its heading.
    HDITEM item{};
    item.mask = HDI_WIDTH;
    item.cxy = 30;
    ASSERT_TRUE(table->GetHeaderCtrl()->SetItem(0, &item));
    EXPECT_EQ(table->GetColumnWidth(0), 30);
    EXPECT_EQ(table->GetColumnWidth(0) + table->GetColumnWidth(1) + table->GetColumnWidth(2), width);
}

TEST_F(TreeTable, ATreeBuiltApartAppearsWhenAttachedAndStaysAfterTheScript)
{
    AttachSample();
    EXPECT_EQ(Rows(), (Texts{u"alpha", u"beta", u"gamma"}));
    // The table holds the nodes it attached: the script's end takes nothing away.
    EndScript();
    EXPECT_EQ(Rows(), (Texts{u"alpha", u"beta", u"gamma"}));
    COXTreeItem* beta = table->GetRowItem(1);
    ASSERT_NE(beta, nullptr);
    table->Expand(beta->Handle(), TVE_EXPAND);
    EXPECT_EQ(Rows(), (Texts{u"alpha", u"beta", u"beta one", u"beta two", u"gamma"}));
    // Every item carries its node; the hidden root a root node.
    for (int i = 0; i < table->GetItemCount(); ++i) EXPECT_NE(CXTreeNode::FromItem(table->GetRowItem(i)), nullptr);
    CXTreeNode* root = CXTreeNode::FromItem(table->GetRoot());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsKindOf(RUNTIME_CLASS(CXRootTreeNode)));
}

TEST_F(TreeTable, DetachingTakesEveryRowAndGivesTheTreeBack)
{
    AttachSample();
    Script(u"var again = table.detachRootNode();"
           u"if (again.getFirstChild().getText(0) != 'alpha') throw 'first';"
           u"if (again.getLastChild().getPreviousNode().getText(0) != 'beta') throw 'previous';"
           u"if (beta1.getParentNode().getText(0) != 'beta') throw 'parent';");
    EXPECT_TRUE(Rows().empty());
    // Nodes inserted into the shown root now show at once.
    Script(u"var shown = table.insertNode('shown');");
    EXPECT_EQ(Rows(), (Texts{u"shown"}));
    // Attaching the tree again replaces what is shown.
    Script(u"table.attachRootNode(again, true);");
    EXPECT_EQ(Rows(), (Texts{u"alpha", u"beta", u"gamma"}));
    // Something that is not a root node attaches nothing and says so; the
    // shown root redrawn answers true.
    Script(u"if (table.attachRootNode(alpha) !== false || table.attachRootNode('text') !== false) throw 'answer';"
           u"if (table.attachRootNode(again, true) !== true) throw 'shown root';");
    EXPECT_EQ(Rows(), (Texts{u"alpha", u"beta", u"gamma"}));
}

TEST_F(TreeTable, RowsStayWhenTheScriptDropsItsNodesAndGoWithTheirTree)
{
    // Inserted into the shown tree, which is then detached and given more
    // rows, the variables reused and collected as a loop does.
    Script(u"for (var i = 0; i < 300; ++i) { var n = table.insertNode('shown ' + i); n = null; }"
           u"var apart = table.detachRootNode();"
           u"for (var i = 0; i < 300; ++i) table.insertNode('apart ' + i, apart).setText(String(i), 1);"
           u"CollectGarbage();");
    EXPECT_TRUE(Rows().empty());
    Script(u"table.attachRootNode(apart, true); apart = null; CollectGarbage();");
    EndScript();
    const Texts rows = Rows();
    ASSERT_EQ(rows.size(), 600u);
    EXPECT_EQ(rows.front(), u"shown 0");
    EXPECT_EQ(rows[300], u"apart 0");
    EXPECT_EQ(rows.back(), u"apart 299");

    // A root detached and dropped takes its tree along: a row someone still
    // holds is a deleted node then.
    COXTreeItem* first = table->GetRowItem(0);
    CXTreeNode* kept = CXTreeNode::FromItem(first);
    ASSERT_NE(kept, nullptr);
    kept->ExternalAddRef();
    CXTreeNode* root = table->DetachRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(kept->LiveItem(false), first) << "the detached tree keeps its rows";
    root->ExternalRelease();
    EXPECT_EQ(g_liveTreeItems.PLookup(first), nullptr);
    EXPECT_EQ(kept->LiveItem(false), nullptr);
    kept->ExternalRelease();
}

TEST_F(TreeTable, RemovingRowsKeepsTheNodesAndTheirItems)
{
    AttachSample();
    table->Expand(table->GetRowItem(1)->Handle(), TVE_EXPAND);
    Script(u"if (!table.removeNode(beta)) throw 'remove';"
           u"if (beta1.getText(0) != 'beta one' || beta.getFirstChild().getText(0) != 'beta one') throw 'kept';"
           u"if (table.removeNode('beta') !== false || table.deleteNode(42) !== false) throw 'not a node';");
    EXPECT_EQ(Rows(), (Texts{u"alpha", u"gamma"}));
    Script(u"table.deleteAll();");
    EXPECT_TRUE(Rows().empty());
    Script(u"if (gamma.getPreviousNode().getText(0) != 'beta') throw 'links';");
}

TEST_F(TreeTable, MovingANodeKeepsItsSubtreeAndNeverPutsItBelowItself)
{
    AttachSample();
    table->Expand(table->GetRowItem(1)->Handle(), TVE_EXPAND);
    // Below its own child: refused, nothing moves.
    Script(u"if (table.insertNode(beta, beta1) !== undefined) throw 'cycle';");
    EXPECT_EQ(Rows(), (Texts{u"alpha", u"beta", u"beta one", u"beta two", u"gamma"}));
    // After gamma: the expanded subtree comes along.
    Script(u"if (table.insertNode(beta, root, gamma).getText(0) != 'beta') throw 'moved';");
    EXPECT_EQ(Rows(), (Texts{u"alpha", u"gamma", u"beta", u"beta one", u"beta two"}));
    // Under alpha, which is collapsed: its rows go.
    Script(u"table.insertNode(beta, alpha);");
    EXPECT_EQ(Rows(), (Texts{u"alpha", u"gamma"}));
    Script(u"if (beta.getParentNode().getText(0) != 'alpha') throw 'parent';");
}

TEST_F(TreeTable, NodesOutliveTheirTableAsDeletedNodes)
{
    auto* other = new CXTreeTable;
    ASSERT_TRUE(other->CreateTree(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), frame, 101, TVOXS_COLUMNHDR));
    VARIANT text;
    ::VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = ::SysAllocString(u"kept by a script");
    CXTreeNode* node = other->InsertNode(text, nullptr, nullptr);
    CXTreeNode* child = node ? other->InsertNode(text, node, nullptr) : nullptr;
    ::VariantClear(&text);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(child, nullptr);
    other->ExternalRelease();
    EXPECT_EQ(node->m_pTable, nullptr);
    EXPECT_EQ(node->LiveItem(false), nullptr);
    EXPECT_EQ(child->LiveItem(false), nullptr);
    output.clear();
    EXPECT_TRUE(node->GetText(0).IsEmpty());
    EXPECT_EQ(output, u"TreeNode has been deleted.\r\n");
    child->ExternalRelease();
    node->ExternalRelease();
}

TEST_F(TreeTable, RowsOfNodesWithoutDataSayDataIsNotAvailable)
{
    Script(u"var root = table.detachRootNode();"
           u"var first = table.insertNode('first', root);"
           u"var second = table.insertNode('second', root);"
           u"var third = table.insertNode('third', root);"
           u"var other = table.insertNode('other');"
           u"second.needsDefining = true;"
           u"table.attachRootNode(root);");
    Paint();
    EXPECT_EQ(Rows(), (Texts{u"first", u"Data not available", u"Data not available"}));
    Script(u"if (second.needsDefining) throw 'defined once';");
}

// A double click on a row calls the script's function later, from the main
// window's queue, with the row's node; one below the rows, or with the
// function taken away, calls nothing.
TEST_F(TreeTable, ADoubleClickOnARowCallsTheScriptsFunctionWithItsNode)
{
    Script(u"table.addColumn('Name', -1, 300);");
    AttachSample();
    Script(u"var heard = [];"
           u"table.onDoubleClick = function(node) { heard.push(node.getText(0)); };"
           u"if (!table.onDoubleClick) throw 'kept';");
    g_pMainFrame = frame;
    // The posted calls, made as the main window makes them.
    const auto serve = [&] {
        int calls = 0;
        MSG msg;
        while (::PeekMessage(&msg, frame->m_hWnd, UM_POST_INVOKE_CALLBACK, UM_POST_INVOKE_CALLBACK, PM_REMOVE)) {
            auto* function = reinterpret_cast<IDispatch*>(msg.wParam);
            auto* node = reinterpret_cast<VARIANT*>(msg.lParam);
            DISPPARAMS params{node, nullptr, 1, 0};
            function->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
            ::VariantClear(node);
            delete node;
            function->Release();
            ++calls;
        }
        return calls;
    };
    const auto doubleClick = [&](int x, int y) { table->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y)); };
    CRect gamma;
    ASSERT_TRUE(table->GetItemRect(2, &gamma, LVIR_LABEL));
    doubleClick(gamma.left + 20, gamma.CenterPoint().y);
    EXPECT_EQ(serve(), 1);
    doubleClick(gamma.left + 20, gamma.bottom + 3 * gamma.Height());
    EXPECT_EQ(serve(), 0) << "no row there";
    Script(u"if (heard.join() != 'gamma') throw heard.join();"
           u"table.onDoubleClick = null;"
           u"if (table.onDoubleClick) throw 'cleared';");
    doubleClick(gamma.left + 20, gamma.CenterPoint().y);
    EXPECT_EQ(serve(), 0) << "the function was taken away";
    g_pMainFrame = nullptr;
}

} // namespace

namespace {

// A table that selects whole rows, as the forms make theirs, in colours of
// its own; its rows are drawn into a bitmap and read back.
class TreeTableLook : public TreeTableFixture {
protected:
    static constexpr COLORREF kBack = RGB(250, 240, 200);
    static constexpr COLORREF kText = RGB(20, 30, 140);
    static constexpr int kHeight = 20;

    void SetUp() override
    {
        TreeTableFixture::SetUp();
        rows = new CXTreeTable;
        ASSERT_TRUE(rows->CreateTree(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                         TVS_SHOWSELALWAYS,
                                     CRect(0, 0, 401, 260), frame, 101, TVOXS_COLUMNHDR | TVOXS_ROWSEL));
        rows->DeleteAllColumns();
        rows->SetBkColor(kBack);
        rows->SetTextBkColor(kBack);
        rows->SetTextColor(kText);
        // The lines keep the scheme's text colour the table took when made.
        line = SchemeTextColor() & 0xFFFFFF;
        ASSERT_NE(line, kText);
        run->Add(u"rows", rows->GetIDispatch(FALSE));
        Script(u"rows.addColumn('Name', -1, 200); rows.addColumn('Size', 1, 100);"
               u"var alpha = rows.insertNode('alpha'); alpha.setText('1', 1);"
               u"rows.insertNode('alpha one', alpha); rows.insertNode('beta');");
        rows->Expand(rows->GetRowItem(0)->Handle(), TVE_EXPAND);
        ASSERT_EQ(rows->GetItemCount(), 3);
    }
    void TearDown() override
    {
        EndScript();
        if (rows) rows->ExternalRelease();
        TreeTableFixture::TearDown();
    }
    // The row drawn in the state into a bitmap of its own, as wide as the
    // row's columns reach (the last one stretched to the table's width);
    // the pixel at (x, y) of it is read with `At`.
    struct Drawn {
        int width = 0;
        std::vector<COLORREF> pixels;
        COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
        bool Has(COLORREF colour, int x0, int x1, int y) const
        {
            for (int x = x0; x < x1; ++x)
                if (At(x, y) == colour) return true;
            return false;
        }
    };
    Drawn Draw(int row, UINT state)
    {
        Drawn drawn;
        for (int col = 0; rows->GetColumnWidth(col) > 0; ++col) drawn.width += rows->GetColumnWidth(col);
        HDC screen = ::GetDC(rows->m_hWnd);
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, drawn.width, kHeight);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTVIEW;
        dis.itemID = static_cast<UINT>(row);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, drawn.width, kHeight};
        rows->DrawItem(&dis);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < drawn.width; ++x) drawn.pixels.push_back(::GetPixel(dc, x, y) & 0xFFFFFF);
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(rows->m_hWnd, screen);
        return drawn;
    }
    CXTreeTable* rows = nullptr;
    COLORREF line = CLR_INVALID;
};

} // namespace

TEST_F(TreeTableLook, ASelectedRowIsOutlinedAndTakesTheSelectionColoursOnlyWithTheFocus)
{
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF;
    // Away from the texts: the middle of the second column's left half.
    const int x = 230, y = kHeight / 2;
    table->SetFocus();
    const Drawn plain = Draw(2, 0);
    EXPECT_EQ(plain.At(x, y), kBack);
    EXPECT_FALSE(plain.Has(kText, 210, 280, 0)) << "an unselected row has no outline";

    const Drawn away = Draw(2, ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(away.At(x, y), kBack) << "without the focus the row keeps its colours";
    EXPECT_EQ(away.At(x, 0), kText) << "outlined along its top";
    EXPECT_EQ(away.At(x, kHeight - 1), kText) << "and its bottom";
    EXPECT_EQ(away.At(0, y), kText);
    EXPECT_EQ(away.At(away.width - 1, y), kText) << "and down the stretched last column's right end";

    rows->SetFocus();
    ASSERT_EQ(::GetFocus(), rows->m_hWnd);
    EXPECT_EQ(Draw(2, ODS_SELECTED | ODS_FOCUS).At(x, y), highlight) << "the focused row in the focused table";
    EXPECT_EQ(Draw(2, ODS_SELECTED).At(x, y), kBack) << "a selected row without the keyboard focus";
}

TEST_F(TreeTableLook, TopLevelRowsStandWithoutLinesAndTheirChildrenWithThem)
{
    // The first column's indentation: the row's own level ends at its
    // indent; a top-level row without children has nothing in it.
    const int indent = rows->GetIndent();
    const Drawn beta = Draw(2, 0);
    EXPECT_FALSE(beta.Has(line, 0, indent, kHeight / 2)) << "a line to the hidden root";
    const Drawn child = Draw(1, 0);
    EXPECT_TRUE(child.Has(line, indent, 2 * indent, kHeight / 2)) << "the child's line to its parent";
    EXPECT_FALSE(child.Has(line, 0, indent, kHeight / 2)) << "the top level's line beside the child";
}
