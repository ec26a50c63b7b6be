// Tree nodes as scripts use them: their properties, their cells, and what
// they answer once their item has gone.
#include "controlpack/tree/COXTreeSubItem.h"
#include "tests/scriptobjects/ui/TreeTableFixture.h"

using namespace treetable_test;

namespace {

using TreeNode = TreeTableFixture;

// The rows are evaluated from top to bottom and build on one another: size is 5, then 'large',
// then removed, so moving a row changes what later ones see. The comparison is strict, so 5 must
// come back as a number and not as '5'. The second script goes on using n from the first.
TEST_F(TreeNode, PropertiesStoreCopiesByNameWithDefaults)
{
    Script(u"var n = table.insertNode('node');"
           u"var checks = ["
           u"  [n.setProperty('', 1), false],"
           u"  [n.setProperty('size', 5), true],"
           u"  [n.getProperty('size'), 5],"
           u"  [n.setProperty('size', 'large'), true],"
           u"  [n.getProperty('size', 'none'), 'large'],"
           u"  [n.getProperty('colour', 'none'), 'none'],"
           u"  [n.getProperty('colour'), undefined],"
           u"  [n.removeProperty('size'), 'large'],"
           u"  [n.getProperty('size', 0), 0],"
           u"  [n.removeProperty('size'), undefined]"
           u"];"
           u"for (var i = 0; i < checks.length; ++i)"
           u"  if (checks[i][0] !== checks[i][1]) throw 'row ' + i + ': ' + checks[i][0];");
    // An empty name gives every property as a map, which stays good after the node.
    Script(u"n.setProperty('a', 1); n.setProperty('b', 'two');"
           u"var all = n.getProperty('');"
           u"if (all.count != 2 || all.lookup('b', '') != 'two') throw 'map';"
           u"n = null;"
           u"if (all.lookup('a', 0) != 1) throw 'map after';");
}

// setText answers false even where it stores the text, as the cells read afterwards show. getText
// without a column reads column 0, and column 7, which was never set, gives an empty text.
TEST_F(TreeNode, CellTextsAndTheirEditing)
{
    Script(u"table.addColumn('Name'); table.addColumn('Value');"
           u"var n = table.insertNode('name');"
           u"if (n.setText('renamed', 0) !== false) throw 'answer';"
           u"n.setText('free', 2);"
           u"n.setText('chosen', 3, 'list');"
           u"var cells = [n.getText(0), n.getText(), n.getText(2), n.getText(3), n.getText(7)].join('|');"
           u"if (cells != 'renamed|renamed|free|chosen|') throw cells;"
           u"if (n.type != 'TreeNode' || table.type != 'TreeTable') throw 'types';");
    COXTreeItem* item = table->GetRowItem(0);
    ASSERT_NE(item, nullptr);
    // A cell set without edit choices is edited as free text.
    EXPECT_EQ(item->GetEditMode(2), 3);
    // Cell 3 was given 'list' as its edit choices, which leaves it in a different mode from cell
    // 2.
    EXPECT_EQ(item->GetEditMode(3), 0);
    ASSERT_NE(item->GetSubItem(2), nullptr);
    EXPECT_EQ(item->GetSubItem(2)->text, u"free");
}

// Deleting column 0 takes the rows away while the script still holds n and c.
TEST_F(TreeNode, ANodeWhoseItemWentReportsAndAnswersEmpty)
{
    Script(u"var n = table.insertNode('gone soon'); var c = table.insertNode('child', n);"
           u"table.deleteColumn(0);");
    EXPECT_TRUE(Rows().empty());
    // Drops what the first script wrote, so the count below covers the next one alone.
    output.clear();
    // Five empty answers joined by bars leave four bars; join writes null and undefined as
    // nothing.
    Script(u"var answers = [n.getText(0), n.getParentNode(), n.getNextNode(), n.getFirstChild(), c.getParentNode()];"
           u"if (answers.join('|') != '||||') throw answers.join('|');"
           u"n.update(); n.setText('x', 0);");
    // Each member that needs the item says so once.
    std::size_t lines = 0;
    for (std::size_t at = output.find(u"TreeNode has been deleted.\r\n"); at != std::u16string::npos;
         at = output.find(u"TreeNode has been deleted.\r\n", at + 1))
        ++lines;
    // Five reads, one of them through the child c, then update and setText: seven calls, one line
    // each.
    EXPECT_EQ(lines, 7u);
}

} // namespace
