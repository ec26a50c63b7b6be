// Tree items on their own: links, texts, column records and their removal,
// and the map of live items.
#include "controlpack/tree/COXTreeItem.h"
#include "controlpack/tree/COXTreeSubItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// These tests work on tree items with no window or control involved: they build items directly,
// link them under a parent, and read back the chain of siblings, the column records and
// g_liveTreeItems, the map shared by all live items. Linked children are made with new, because
// destroying a parent destroys whatever is still linked below it. ChildTexts walks the chain
// forward from firstChild and checks the back and parent links at every step, so a test that
// compares its result also checks the links. An item with no text comes back as an empty string.
std::vector<std::u16string> ChildTexts(const COXTreeItem& parent)
{
    std::vector<std::u16string> out;
    for (COXTreeItem* c = parent.firstChild; c; c = c->next) {
        out.emplace_back(c->item.pszText ? c->item.pszText : u"");
        // The back links agree with the forward ones.
        EXPECT_EQ(c->previous == nullptr, c == parent.firstChild);
        if (c->next) {
            EXPECT_EQ(c->next->previous, c);
        }
        EXPECT_EQ(c->parent, &parent);
    }
    return out;
}

TEST(COXTreeItemTest, MadeWithAndWithoutText)
{
    COXTreeItem plain;
    EXPECT_EQ(plain.item.mask, TVIF_HANDLE);
    EXPECT_EQ(plain.item.iImage, 0);
    EXPECT_EQ(plain.item.iSelectedImage, 0);
    EXPECT_EQ(plain.item.pszText, nullptr);
    EXPECT_EQ(plain.item.hItem, plain.Handle());
    COXTreeItem texted(u"abc");
    EXPECT_EQ(texted.item.mask, TVIF_TEXT | TVIF_HANDLE);
    EXPECT_EQ(texted.item.iImage, -1);
    EXPECT_EQ(texted.item.iSelectedImage, -1);
    EXPECT_EQ(std::u16string(texted.item.pszText), u"abc");
    EXPECT_EQ(texted.flags, COXTreeItem::kVisible);
    EXPECT_EQ(texted.textFormat, static_cast<UINT>(DT_END_ELLIPSIS));
    // A callback text is kept as the marker and never freed (ASan would say).
    auto callback = std::make_unique<COXTreeItem>(LPSTR_TEXTCALLBACK);
    EXPECT_EQ(callback->item.pszText, LPSTR_TEXTCALLBACK);
    // The marker is not a readable string, so a comparison gets empty text in its place.
    EXPECT_EQ(std::u16string(callback->CompareText(0)), u"");
    callback->SetText(0, u"now a text");
    EXPECT_EQ(std::u16string(callback->item.pszText), u"now a text");
}

TEST(COXTreeItemTest, LinkPlacesByAfter)
{
    struct Case {
        const char* name;
        int after; // -1 TVI_FIRST, -2 TVI_LAST, -3 null, -4 a stranger, else index of sibling
        std::vector<std::u16string> expected;
    };
    const std::vector<Case> cases = {
        {"first", -1, {u"x", u"a", u"b", u"c"}},
        {"last", -2, {u"a", u"b", u"c", u"x"}},
        {"null", -3, {u"a", u"b", u"c", u"x"}},
        {"stranger goes last", -4, {u"a", u"b", u"c", u"x"}},
        {"after first", 0, {u"a", u"x", u"b", u"c"}},
        {"after last", 2, {u"a", u"b", u"c", u"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COXTreeItem root, other;
        std::vector<COXTreeItem*> kids;
        // The null passed as the after argument appends, so the starting order is a, b, c.
        for (const char16_t* t : {u"a", u"b", u"c"}) {
            kids.push_back(new COXTreeItem(t));
            kids.back()->Link(&root, nullptr);
        }
        // A real item, but a child of other, so it can't serve as a position among root's
        // children.
        auto* stranger = new COXTreeItem(u"s");
        stranger->Link(&other, nullptr);
        // The negative codes must be sorted out before the index is used: cast to size_t, -1 would
        // become a huge subscript. With after 0 the last branch gives kids[0], which is a, and x
        // lands between a and b.
        COXTreeItem* after = c.after == -1   ? COXTreeItem::FromHandle(TVI_FIRST)
                             : c.after == -2 ? COXTreeItem::FromHandle(TVI_LAST)
                             : c.after == -3 ? nullptr
                             : c.after == -4 ? stranger
                                             : kids[static_cast<size_t>(c.after)];
        auto* x = new COXTreeItem(u"x");
        x->Link(&root, after);
        EXPECT_EQ(ChildTexts(root), c.expected);
    }
    // Under a parent without children the item is the only child whatever after says.
    COXTreeItem lone;
    auto* only = new COXTreeItem(u"only");
    auto* elsewhere = new COXTreeItem(u"e");
    only->Link(&lone, elsewhere);
    EXPECT_EQ(ChildTexts(lone), std::vector<std::u16string>{u"only"});
    // It was only named as a position and never linked, so no parent destroys it.
    delete elsewhere;
}

TEST(COXTreeItemTest, UnlinkAndDestroyKeepTheMapExact)
{
    // Made with new so that the test can destroy it and still look at the map afterwards.
    auto* root = new COXTreeItem;
    auto* a = new COXTreeItem(u"a");
    auto* b = new COXTreeItem(u"b");
    a->Link(root, nullptr);
    b->Link(root, nullptr);
    auto* deep = new COXTreeItem(u"deep");
    deep->Link(a, nullptr);
    // Starts as non-null, so that the null checked below must have been written by the lookup.
    void* value = reinterpret_cast<void*>(1);
    ASSERT_TRUE(g_liveTreeItems.Lookup(deep, value));
    EXPECT_EQ(value, nullptr);
    a->Unlink();
    EXPECT_EQ(root->firstChild, b);
    EXPECT_EQ(b->previous, nullptr);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->firstChild, deep); // its children stay with it
    // Once unlinked, a is out of root's reach and has to be deleted here; deep goes with it. Both
    // pointers then serve only as map keys, and no item may be created before the lookups, since
    // it could get the same address.
    delete a;
    EXPECT_EQ(g_liveTreeItems.PLookup(a), nullptr);
    EXPECT_EQ(g_liveTreeItems.PLookup(deep), nullptr);
    EXPECT_NE(g_liveTreeItems.PLookup(b), nullptr);
    delete root;
    EXPECT_EQ(g_liveTreeItems.PLookup(b), nullptr);
}

TEST(COXTreeItemTest, ColumnRecords)
{
    COXTreeItem item(u"t");
    EXPECT_EQ(item.GetSubItem(2), nullptr);
    // Column 0 is the item's own text and image, so SetSubItem takes columns from 1 up.
    EXPECT_FALSE(item.SetSubItem(0, COXTreeSubItem::kText, u"x", 0));
    EXPECT_FALSE(item.SetSubItem(-1, COXTreeSubItem::kText, u"x", 0));
    EXPECT_TRUE(item.SetSubItem(2, COXTreeSubItem::kText | COXTreeSubItem::kImage | COXTreeSubItem::kColor, u"two", 5));
    COXTreeSubItem* sub = item.GetSubItem(2);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->text, CString(u"two"));
    EXPECT_EQ(item.GetSubItemImage(2), 5);
    EXPECT_TRUE(item.HasColor(2));
    // The colour flag was set without a colour being given, and the colour then reads as 0.
    EXPECT_EQ(item.GetColor(2), 0u);
    EXPECT_EQ(item.GetSubItemImage(3), -1);
    item.item.iImage = 7;
    item.item.iSelectedImage = 9;
    EXPECT_EQ(item.GetSubItemImage(0), 9); // the selected image, not the normal one

    CStringArray strings;
    strings.Add(CString(u"one"));
    strings.Add(CString(u"two"));
    // Unlike SetSubItem, this accepts column 0. It returns the number of strings stored.
    EXPECT_EQ(item.SetComboStrings(0, strings, 1), 2);
    EXPECT_EQ(item.GetEditMode(0), 1);
    strings.Add(CString(u"three"));
    EXPECT_EQ(item.SetComboStrings(0, strings, 4), 3); // strings replaced, mode kept
    EXPECT_EQ(item.GetEditMode(0), 1);
    EXPECT_EQ(item.SetComboStrings(7, strings, 2), 0); // no record, nothing happens
    EXPECT_EQ(item.GetEditMode(7), 0);
}

// Records are kept in the order they were added and may be sparse: removing
// a list column must find the record by its column, leave every other text
// under its own column, and number the records to its right one lower.
TEST(COXTreeItemTest, RemoveColumnKeepsOtherTextsInTheirColumns)
{
    struct Case {
        const char* name;
        std::vector<int> columns; // added in this order, text "c<n>"
        int remove;
        std::vector<std::pair<int, std::u16string>> expected;
    };
    const std::vector<Case> cases = {
        {"dense", {1, 2, 3}, 2, {{1, u"c1"}, {2, u"c3"}}},
        {"sparse", {1, 3}, 2, {{1, u"c1"}, {2, u"c3"}}},
        {"out of order", {3, 1, 2}, 1, {{1, u"c2"}, {2, u"c3"}}},
        {"last record's column", {1, 2}, 2, {{1, u"c1"}}},
        {"beyond every record", {1, 2}, 5, {{1, u"c1"}, {2, u"c2"}}},
        {"column zero refused", {1, 2}, 0, {{1, u"c1"}, {2, u"c2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COXTreeItem item(u"t");
        // The text is built from one digit, so columns in the table must stay below 10.
        for (int col : c.columns) item.SetSubItem(col, COXTreeSubItem::kText, (u"c" + std::u16string(1, char16_t(u'0' + col))).c_str(), 0);
        // The result tells whether the column number was acceptable, not whether a record was
        // removed: removing 5 from columns 1 and 2 still returns true.
        EXPECT_EQ(item.RemoveColumn(c.remove), c.remove >= 1);
        std::vector<std::pair<int, std::u16string>> got;
        // Asking column by column gives ascending order however the records are stored. For 3, 1,
        // 2 with column 1 removed, c2 is found at 1 and c3 at 2.
        for (int col = 1; col <= 6; ++col)
            if (COXTreeSubItem* sub = item.GetSubItem(col)) got.emplace_back(col, std::u16string(sub->text));
        EXPECT_EQ(got, c.expected);
        // Catches a leftover record that the lookup by column would not show, such as a second one
        // for the same column.
        EXPECT_EQ(static_cast<size_t>(item.subItems.GetSize()), c.expected.size());
    }
}

TEST(COXTreeItemTest, SubItemFontCopies)
{
    COXTreeSubItem sub(1);
    CFont source;
    LOGFONT lf{};
    lf.lfHeight = -13;
    ASSERT_TRUE(source.CreateFontIndirect(&lf));
    EXPECT_TRUE(sub.SetFont(&source));
    EXPECT_TRUE(sub.flags & COXTreeSubItem::kFont);
    // Different handles show that the record made its own font instead of sharing the caller's.
    EXPECT_NE(sub.font.m_hObject, source.m_hObject);
    // Null takes the font away again and clears the flag.
    EXPECT_TRUE(sub.SetFont(nullptr));
    EXPECT_FALSE(sub.flags & COXTreeSubItem::kFont);
}

} // namespace
