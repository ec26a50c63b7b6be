// List tables as scripts fill them: items appended or placed after an
// item, walked and deleted, the tree table's members under their moved ids,
// rows that outlive the script's variables, and arguments of other kinds.
#include "scriptobjects/ui/CXListItem.h"
#include "scriptobjects/ui/CXListTable.h"
#include "tests/scriptobjects/ui/TreeTableFixture.h"

using namespace treetable_test;

namespace {

using Texts = std::vector<std::u16string>;

class ListTable : public TreeTableFixture {
protected:
    CXTreeTable* NewTable() override { return new CXListTable; }
};

TEST_F(ListTable, ItemsGoLastOrAfterAnItemAndWalkToTheirNeighbours)
{
    Script(u"if (table.type != 'ListTable') throw 'type';"
           u"table.addColumn('Name');"
           u"var b = table.insertItem('b');"
           u"var d = table.insertItem('d');"
           u"var a = table.insertItem('a');"
           u"var c = table.insertItem('c', b);"
           u"if (c.type != 'ListItem') throw 'item type';"
           u"if (b.getNextItem().getText(0) != 'c' || c.getPreviousItem().getText() != 'b') throw 'walk';"
           u"if (a.getNextItem() !== undefined) throw 'last';"
           u"if (c.getListTable().type != 'ListTable') throw 'table';"
           // A tree node of another kind and a text are no items: last.
           u"var detached = table.detachItems();"
           u"table.attachItems(detached);"
           u"table.insertItem('e', detached);"
           u"table.insertItem(7, 'b');");
    EXPECT_EQ(Rows(), (Texts{u"b", u"c", u"d", u"a", u"e", u"7"}));
    // The tree table's members answer at their ids plus 65536.
    DISPID id = 0;
    ASSERT_EQ(CXListTable::GetThisDispatchTable().IdOfName(u"addColumn", false, &id), S_OK);
    EXPECT_EQ(id, 65536 + 3);
    ASSERT_EQ(CXListItem::GetThisDispatchTable().IdOfName(u"getText", false, &id), S_OK);
    EXPECT_EQ(id, 65536 + 5);
}

TEST_F(ListTable, DeletedItemsLeaveTheirRowAndAnswerAsDeletedNodes)
{
    auto* other = new CXListTable;
    ASSERT_TRUE(other->CreateTree(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), frame, 101, TVOXS_COLUMNHDR));
    run->Add(u"other", other->GetIDispatch(FALSE));
    Script(u"var a = table.insertItem('a'), b = table.insertItem('b'), c = table.insertItem('c');"
           u"if (!table.deleteItem(b)) throw 'delete';");
    EXPECT_EQ(Rows(), (Texts{u"a", u"c"}));
    output.clear();
    // Walking from a deleted item says nothing; its other members say it is gone.
    Script(u"if (b.getNextItem() !== undefined || b.getPreviousItem() !== undefined) throw 'walk';");
    EXPECT_EQ(output, u"");
    Script(u"if (b.getText(0) != '') throw 'text';"
           u"if (a.getNextItem().getText(0) != 'c') throw 'relinked';");
    EXPECT_EQ(output, u"TreeNode has been deleted.\r\n");

    // Not items of this table: refused, nothing changes.
    Script(u"var foreign = other.insertItem('foreign');"
           u"var results = [table.deleteItem(foreign), table.deleteItem('a'), table.deleteItem(42),"
           u"               table.deleteItem(b), table.deleteItem(null)];"
           u"if (results.join() != 'false,false,false,false,false') throw results.join();"
           u"if (foreign.getText(0) != 'foreign') throw 'foreign kept';");
    EXPECT_EQ(other->GetItemCount(), 1);
    EndScript();
    other->ExternalRelease();
}

TEST_F(ListTable, RowsOutliveTheScriptsVariablesUntilTheTableEmpties)
{
    Script(u"for (var i = 0; i < 2000; ++i) table.insertItem('row ' + i);"
           u"CollectGarbage();");
    EndScript();
    ASSERT_EQ(table->GetItemCount(), 2000);
    EXPECT_EQ(Rows()[1999], u"row 1999");
    // Every column gone takes every row along.
    run = std::make_unique<script_values::ScriptRun>(u"JScript");
    run->Add(u"table", table->GetIDispatch(FALSE));
    Script(u"var last = table.insertItem('last'); table.deleteColumn(0);"
           u"if (last.getNextItem() !== undefined) throw 'gone';");
    EXPECT_EQ(table->GetItemCount(), 0);
    EXPECT_EQ(table->GetRoot()->firstChild, nullptr);
}

} // namespace
