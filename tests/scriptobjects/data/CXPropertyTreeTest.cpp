// Property trees as scripts build them: the links that place items (the
// root made on demand, children in the order added, updates in place),
// removal of subtrees, the values of check boxes and radio buttons, the
// parent error, and a tree kept in a map file read back from disk.
#include "scriptobjects/data/CXPropertyTree.h"

#include "scriptobjects/data/CXPropertyTreeItem.h"

#include "app/shared/CXMapFile.h"
#include "platform/base/utf.h"
#include "tests/app/shared/ScriptValueCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using script_values::ScriptRun;

// The tree below the root as "label(kind)[children] ...", walked through the
// links; a check box or radio button shows "+" when checked.
std::string Outline(CXPropertyTree& tree, CXPropertyTreeItem* first, int depth = 0)
{
    std::string out;
    for (CXPropertyTreeItem* item = first; item && depth < 20; item = tree.GetNextSibling(item)) {
        if (!out.empty()) out += ' ';
        out += vesk::Utf16ToUtf8(item->m_keypath.GetString()) + "(" + std::to_string(item->m_kind) + ")";
        if ((item->m_kind == CXPropertyTreeItem::kCheckBox || item->m_kind == CXPropertyTreeItem::kRadioButton) &&
            item->IsChecked())
            out += "+";
        if (CXPropertyTreeItem* child = tree.GetFirstChild(item))
            out += "[" + Outline(tree, child, depth + 1) + "]";
    }
    return out;
}

std::string Outline(CXPropertyTree& tree)
{
    CXPropertyTreeItem* root = tree.FindItem(CXPropertyTree::kRootKey);
    return root ? Outline(tree, tree.GetFirstChild(root)) : "<no root>";
}

class PropertyTreeObject : public ::testing::Test {
protected:
    void TearDown() override { tree->GetIDispatch(FALSE)->Release(); }
    // Runs JScript with the tree as `t`; the last error, or "".
    std::u16string Run(const std::u16string& code)
    {
        ScriptRun run(u"JScript");
        run.Add(u"t", tree->GetIDispatch(FALSE));
        run.Run(code);
        return run.errors.empty() ? u"" : run.errors.back();
    }
    // The text the code leaves in `out.value`, or the script's error.
    std::u16string Answer(const std::u16string& code)
    {
        auto* out = new CXPropertyTreeItem; // a plain holder of a value
        ScriptRun run(u"JScript");
        run.Add(u"t", tree->GetIDispatch(FALSE));
        run.Add(u"out", out->GetIDispatch(FALSE));
        run.Run(code);
        std::u16string answer = run.errors.empty() ? script_values::TextOf(out->m_value) : run.errors.back();
        out->GetIDispatch(FALSE)->Release();
        return answer;
    }
    CXPropertyTree* tree = new CXPropertyTree;
};

TEST_F(PropertyTreeObject, ItemsArePlacedByTheirKeypaths)
{
    const struct Case {
        const char* name;
        const char16_t* code;
        const char* outline;
    } cases[] = {
        {"the first top-level item makes the root", u"t.addLabelItem('a', 'A', 'info a');", "a(0)"},
        {"top-level items are siblings in the order added",
         u"t.addLabelItem('a', 'A', ''); t.addLabelItem('b', 'B', ''); t.addLabelItem('c', 'C', '');",
         "a(0) b(0) c(0)"},
        {"children hang below their parent in the order added",
         u"t.addLabelItem('a', 'A', ''); t.addCheckboxItem('a\\\\x', 'X', '', true, 0);"
         u"t.addEditItem('a\\\\y', 'Y', '', 'v', 0); t.addRadioGroupItem('a\\\\g', 'G', '');"
         u"t.addRadioButtonItem('a\\\\g\\\\r1', 'R1', '', false, 0); t.addRadioButtonItem('a\\\\g\\\\r2', 'R2', '', true, 0);"
         u"t.addComboboxItem('a\\\\z', 'Z', '', 'x', 0);",
         "a(0)[a\\x(2)+ a\\y(6) a\\g(8)[a\\g\\r1(13) a\\g\\r2(13)+] a\\z(4)]"},
        {"adding a keypath again updates the item where it stands",
         u"t.addLabelItem('a', 'A', ''); t.addLabelItem('b', 'B', ''); t.addCheckboxItem('a', 'A2', '', true, 0);",
         "a(2) b(0)"}, // checked takes the value the item stood for so far: a label's is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(u"t.removeAll();");
        EXPECT_EQ(Run(c.code), u"");
        EXPECT_EQ(Outline(*tree), c.outline);
    }
    // The updated item took the new label.
    EXPECT_EQ(tree->FindItem(u"a")->m_label, CString(u"A2"));
}

// The standard items of a build type's tree: a build made from source
// files gets its folders and file types; items there already are kept.
TEST_F(PropertyTreeObject, ToolItemsByKindOfBuild)
{
    const struct Case {
        const char* name;
        DWORD base;
        const char* outline;
    } cases[] = {
        {"a build of other things", 0x4000000,
         "t(0)[t\\version(6) t\\tool(0)[t\\tool\\scriptsFolder(6)]] "
         "t\\build(0)[t\\build\\buildName(6) t\\build\\targets(6) t\\build\\includeInBuild(4)]"},
        {"a build from source files", CXPropertyTree::SOURCE_BUILD,
         "t(0)[t\\version(6) t\\tool(0)[t\\tool\\sourceFileTypes(6) t\\tool\\destinationFileTypes(6) "
         "t\\tool\\extraFileTypes(6) t\\tool\\scriptsFolder(6)]] "
         "t\\build(0)[t\\build\\buildName(6) t\\build\\targets(6) t\\build\\sourceDirectory(6) "
         "t\\build\\destinationDirectory(6) t\\build\\includeInBuild(4) t\\build\\includeFolders(6) "
         "t\\build\\excludeFolders(6) t\\build\\autoInclude(4)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(u"t.removeAll();");
        EXPECT_EQ(tree->AddToolOptionItems(u"t", u"Tool T", u"*.java", u"*.class", u"*.jar", u"/tools", u"1.1", c.base), 1);
        EXPECT_EQ(Outline(*tree), c.outline);
        EXPECT_EQ(tree->FindItem(u"t\\build")->m_options, c.base | 0x30000000);
        EXPECT_EQ(tree->FindItem(u"t")->m_info, CString(u"Tool options for Tool T"));
        EXPECT_EQ(Answer(u"out.value = t.getValue('t\\\\version') + '|' + t.getValue('t\\\\tool\\\\scriptsFolder');"),
                  u"1.1|/tools");
    }
    // Made only when missing: a script's own value survives a second filling.
    EXPECT_EQ(Run(u"t.addEditItem('t\\\\build\\\\targets', 'Mine', '', 'deploy', 0);"), u"");
    tree->AddToolOptionItems(u"t", u"Tool T", u"", u"", u"", u"", u"1.1", CXPropertyTree::SOURCE_BUILD);
    EXPECT_EQ(tree->FindItem(u"t\\build\\targets")->m_label, CString(u"Mine"));
    // The label of a type without options is made once.
    EXPECT_EQ(tree->AddNoPropertiesItem(u"Plain"), 0);
    EXPECT_EQ(tree->AddNoPropertiesItem(u"Plain"), 1);
    EXPECT_EQ(tree->FindItem(u"noproperties")->m_label, CString(u"Plain"));
}

TEST_F(PropertyTreeObject, AMissingParentFailsAndAddsNothing)
{
    Run(u"t.addLabelItem('a', 'A', '');");
    for (const char16_t* code : {u"t.addEditItem('b\\\\c', 'C', '', 'v', 0);", u"t.addLabelItem('a\\\\x\\\\y', 'Y', '');",
                                 u"t.addCheckboxItem('q\\\\r', 'R', '', true, 0);"}) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(code));
        const std::u16string error = Run(code);
        EXPECT_NE(error.find(u"The parent keypath \""), std::u16string::npos) << vesk::Utf16ToUtf8(error);
        EXPECT_NE(error.find(u"must be defined before you can insert a child item"), std::u16string::npos);
        EXPECT_EQ(Outline(*tree), "a(0)");
    }
    EXPECT_EQ(Run(u"t.addEditItem('b\\\\c', 'C', '', 'v', 0);"),
              u"The parent keypath \"b\" for the child keypath \"b\\c\" does not exist. The parent keypath must be "
              u"defined before you can insert a child item into the PropertyTree.");
}

TEST_F(PropertyTreeObject, RemoveTakesTheSubtreeAndRelinksTheRest)
{
    const std::u16string build =
        u"t.removeAll(); t.addLabelItem('a', 'A', ''); t.addLabelItem('a\\\\x', 'X', '');"
        u"t.addLabelItem('a\\\\x\\\\deep', 'D', ''); t.addLabelItem('a\\\\y', 'Y', ''); t.addLabelItem('a\\\\z', 'Z', '');"
        u"t.addLabelItem('b', 'B', '');";
    const struct Case {
        const char16_t* keypath;
        const char* outline;
    } cases[] = {
        {u"a\\\\y", "a(0)[a\\x(0)[a\\x\\deep(0)] a\\z(0)] b(0)"},   // a middle child
        {u"a\\\\x", "a(0)[a\\y(0) a\\z(0)] b(0)"},                  // a first child, with its own child
        {u"a\\\\z", "a(0)[a\\x(0)[a\\x\\deep(0)] a\\y(0)] b(0)"},   // the last child
        {u"a", "b(0)"},                                             // a whole branch
        {u"nothing", "a(0)[a\\x(0)[a\\x\\deep(0)] a\\y(0) a\\z(0)] b(0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.keypath));
        EXPECT_EQ(Run(build + u"t.remove('" + c.keypath + u"');"), u"");
        EXPECT_EQ(Outline(*tree), c.outline);
    }
    // The removed items are gone from the keys, not only from the links.
    Run(build + u"t.remove('a');");
    EXPECT_EQ(tree->Keypaths().size(), 2u); // the root and b
    EXPECT_EQ(tree->FindItem(u"a\\x\\deep"), nullptr);
}

TEST_F(PropertyTreeObject, CheckBoxesAndRadioButtonsStandForTheirValue)
{
    const struct Case {
        const char16_t* call;
        const char16_t* value; // value|data
    } cases[] = {
        {u"t.addCheckboxItem('c', 'C', '', true)", u"true|true"},
        {u"t.addCheckboxItem('c', 'C', '', false)", u"|true"},
        {u"t.addCheckboxItem('c', 'C', '', true, 0, 'on')", u"on|on"},
        {u"t.addRadioButtonItem('c', 'C', '', true, 0, 'tabs')", u"tabs|tabs"},
        {u"t.addRadioButtonItem('c', 'C', '')", u"|true"},
        // An inherited box is never checked by its own argument.
        {u"t.addCheckboxItem('c', 'C', '', true, 0x100)", u"|true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.call));
        EXPECT_EQ(Answer(u"t.removeAll(); var i = " + std::u16string(c.call) +
                         u"; out.value = i.value + '|' + i.data;"
                         u"if (out.value != t.getValue('c') + '|' + t.getItem('c').data) out.value = 'not the same';"),
                  c.value);
    }
    // A box updated unchecked keeps its place and loses its value.
    Run(u"t.removeAll(); t.addCheckboxItem('c', 'C', '', true); t.addCheckboxItem('c', 'C', '', false);");
    EXPECT_EQ(Outline(*tree), "c(2)");
}

TEST_F(PropertyTreeObject, ItemMembersAndSetItem)
{
    EXPECT_EQ(Run(u"var i = t.addEditItem('e', 'Label', 'Info', 'text', 0x400, 'cookie');"
                  u"if (i.type != 'PropertyTreeItem' || t.type != 'PropertyTree') throw 'types';"
                  u"if (i.keypath != 'e' || i.label != 'Label' || i.info != 'Info' || i.value != 'text') throw 'fields';"
                  u"if (i.options != 0x400 || i.cookie != 'cookie' || i.valueFormat != '%s') throw 'more fields';"
                  u"i.label = 'New'; i.valueFormat = '%s ms';"
                  u"if (t.getItem('e').label != 'New') throw 'not the same item';"
                  u"if (t.setItem(5) || t.setItem(t)) throw 'setItem took a non-item';"
                  u"if (t.getItem('none') !== undefined || t.getValue('none') !== undefined) throw 'missing keys';"),
              u"");
    EXPECT_EQ(tree->FindItem(u"e")->m_valueFormat, CString(u"%s ms"));
}

class PropertyTreeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("proptree_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = folder / "tool.map.prop";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // A tree over a fresh map file object for the file.
    CXPropertyTree* Open()
    {
        auto* file = new CXMapFile;
        EXPECT_TRUE(file->SetFileName(CString(vesk::Utf8ToUtf16(path.string()).c_str())));
        auto* tree = new CXPropertyTree;
        tree->BindMapFile(file);
        file->Release();
        return tree;
    }
    std::filesystem::path folder, path;
};

TEST_F(PropertyTreeFile, ItemsAreStoredInTheMapFileAndReadBack)
{
    CXPropertyTree* tree = Open();
    EXPECT_FALSE(tree->IsDefined()) << "an empty file defines nothing";
    {
        ScriptRun run(u"JScript");
        run.Add(u"t", tree->GetIDispatch(FALSE));
        EXPECT_TRUE(run.Run(u"t.addLabelItem('java', 'Java', 'Tool options');"
                            u"t.addCheckboxItem('java\\\\debug', 'Debug', 'With debug data', true, 0, 'yes');"
                            u"t.addComboboxItem('java\\\\level', 'Level', '', '2', 0x20000, 7, '%s ms');"
                            u"t.addEditItem('java\\\\out', 'Out', '', 'bin', 0, 'c1');"));
    }
    tree->FindItem(u"java\\debug")->m_stateMask = 0x6;
    tree->Remove(u"java\\out"); // saves the change of the state mask too
    EXPECT_TRUE(tree->IsDefined());
    tree->GetIDispatch(FALSE)->Release();

    CXPropertyTree* again = Open();
    EXPECT_EQ(Outline(*again), "java(0)[java\\debug(2)+ java\\level(4)]");
    CXPropertyTreeItem* debug = again->FindItem(u"java\\debug");
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->m_label, CString(u"Debug"));
    EXPECT_EQ(debug->m_info, CString(u"With debug data"));
    EXPECT_EQ(debug->m_stateMask, 0x6u);
    EXPECT_EQ(script_values::TextOf(debug->m_data), u"yes");
    CXPropertyTreeItem* level = again->FindItem(u"java\\level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_options, 0x20000u);
    EXPECT_EQ(level->m_valueFormat, CString(u"%s ms"));
    EXPECT_EQ(level->m_stateMask, 0xFFFFFFFFu);
    EXPECT_EQ(level->m_data.vt, VT_I4);
    again->GetIDispatch(FALSE)->Release();
}

} // namespace
