// The Menu script object's popups and single items, through its dispatch
// members as scripts call them: popups appended and inserted under their
// labels, items removed by position or text (popups emptied first), popups
// found by the start of their label, and items enabled by command id.
#include "scriptobjects/ui/CXMenu.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include "platform/base/utf.h"
#include "platform/win/menus/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dispatch_calls::Call;
using dispatch_calls::Int;
using dispatch_calls::Obj;
using dispatch_calls::Outcome;
using dispatch_calls::Str;

namespace {

// The labels of a menu's items, popups marked with '>' and their count.
std::string Labels(HMENU menu)
{
    // Gives the whole bar as one line to compare: a plain File item followed by a Tools popup with
    // two items reads "&File|&Tools>2". An empty popup still shows as ">0", which sets it apart
    // from a plain item.
    std::string out;
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
        if (!out.empty()) out += "|";
        out += vesk::Utf16ToUtf8(MenuItemText(menu, i).View());
        if (HMENU sub = ::GetSubMenu(menu, i)) out += ">" + std::to_string(::GetMenuItemCount(sub));
    }
    return out;
}

// A VARIANT holds true as VARIANT_TRUE, which is -1 and not 1, so the C++ value has to be
// translated.
VARIANT Bool(bool b)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// Each test starts with a bar of four plain items, ids 100 to 103, wrapped as file type ".main".
// Popups are made with type ".other", so a test can see when one has taken over the type of the
// menu it joined.
class MenuObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar_ = ::CreateMenu();
        ::AppendMenu(bar_, MF_STRING, 100, u"&File");
        ::AppendMenu(bar_, MF_STRING, 101, u"&Edit");
        ::AppendMenu(bar_, MF_STRING, 102, u"&View");
        ::AppendMenu(bar_, MF_STRING, 103, u"&Help");
        menu_ = new CXMenu(u"", u".main", bar_);
    }
    void TearDown() override
    {
        // The fixture holds the reference each wrapper was created with. The wrappers go first and
        // the bar last; destroying the bar also destroys the popups still attached to it.
        for (CXMenu* m : made_) m->ExternalRelease();
        menu_->ExternalRelease();
        ::DestroyMenu(bar_);
    }
    // A free popup with `items` plain items, wrapped under a label.
    CXMenu* Popup(const char16_t* label, int items)
    {
        HMENU popup = ::CreatePopupMenu();
        // The ids start at 200 in every popup, so two popups on the same bar share ids; a test
        // that works by command id should attach just one.
        for (int i = 0; i < items; ++i) ::AppendMenu(popup, MF_STRING, 200 + UINT(i), (u"item" + std::u16string(1, char16_t(u'a' + i))).c_str());
        auto* m = new CXMenu(label, u".other", popup);
        // Recorded for TearDown to release, so a test must not release a popup itself.
        made_.push_back(m);
        return m;
    }
    // Adds no reference, so callers must not release what they get.
    IDispatch* Self() { return menu_->GetIDispatch(FALSE); }

    HMENU bar_ = nullptr;
    CXMenu* menu_ = nullptr;
    std::vector<CXMenu*> made_;
};

TEST_F(MenuObjectTest, PopupsGoInUnderTheirLabelsAndJoinTheMenusCommandTable)
{
    CXMenu* tools = Popup(u"&Tools", 2);
    Outcome appended = Call(Self(), u"appendMenu", {Obj(tools->GetIDispatch(FALSE))});
    // The two calls answer differently: appendMenu gives the number of items in the popup, here 2,
    // while insertMenu gives the position where the popup went in.
    EXPECT_EQ(appended.value.lVal, 2) << "the popup's own item count";
    EXPECT_EQ(tools->m_strFileType, CString(u".main"));
    CXMenu* extra = Popup(u"E&xtra", 1);
    EXPECT_EQ(Call(Self(), u"insertMenu", {Obj(extra->GetIDispatch(FALSE)), Int(1)}).value.lVal, 1);
    EXPECT_EQ(Labels(bar_), "&File|E&xtra>1|&Edit|&View|&Help|&Tools>2");
    // Past the end goes before the last item; negative to the front.
    CXMenu* late = Popup(u"Late", 0);
    // The bar has six items at this point, so 99 is brought down to 5, the index of the last one,
    // and &Tools moves on to 6.
    EXPECT_EQ(Call(Self(), u"insertMenu", {Obj(late->GetIDispatch(FALSE)), Int(99)}).value.lVal, 5);
    CXMenu* early = Popup(u"Early", 0);
    EXPECT_EQ(Call(Self(), u"insertMenu", {Obj(early->GetIDispatch(FALSE)), Int(-4)}).value.lVal, 0);
    EXPECT_EQ(Labels(bar_), "Early>0|&File|E&xtra>1|&Edit|&View|&Help|Late>0|&Tools>2");

    // A menu never goes under itself, nor under one of its own popups.
    const int count = ::GetMenuItemCount(bar_);
    EXPECT_EQ(Call(Self(), u"appendMenu", {Obj(Self())}).value.lVal, -1);
    // The popup is already on the bar, so putting the bar under it would close a loop.
    EXPECT_EQ(Call(tools->GetIDispatch(FALSE), u"appendMenu", {Obj(Self())}).value.lVal, -1);
    EXPECT_EQ(Call(Self(), u"insertMenu", {Obj(Self()), Int(0)}).value.lVal, -1);
    EXPECT_EQ(::GetMenuItemCount(bar_), count);
    EXPECT_EQ(::GetMenuItemCount(tools->m_hMenu), 2);

    // Something else than a menu is the script's error; a gone menu -1.
    Outcome wrong = Call(Self(), u"appendMenu", {Str(u"Tools")});
    EXPECT_EQ(wrong.code, 1000);
    EXPECT_EQ(wrong.error, u"Invalid parameter 1 in call to Menu.appendMenu(). Expected Menu object.");
    Outcome wrongInsert = Call(Self(), u"insertMenu", {Int(3), Int(0)});
    EXPECT_EQ(wrongInsert.error, u"Invalid parameter 1 in call to Menu.appendMenu(). Expected Menu object.");
    // The wrapper outlives its menu here: the object is still a Menu, so the script gets -1 and
    // not the error about a wrong parameter.
    CXMenu* gone = Popup(u"Gone", 0);
    ::DestroyMenu(gone->m_hMenu);
    EXPECT_EQ(Call(Self(), u"appendMenu", {Obj(gone->GetIDispatch(FALSE))}).value.lVal, -1);
    EXPECT_EQ(Call(Self(), u"insertMenu", {Obj(gone->GetIDispatch(FALSE)), Int(0)}).value.lVal, -1);
    EXPECT_EQ(::GetMenuItemCount(bar_), count);
}

TEST_F(MenuObjectTest, ItemsGoByPositionOrByTheirWholeText)
{
    CXMenu* tools = Popup(u"&Tools", 2);
    Call(Self(), u"appendMenu", {Obj(tools->GetIDispatch(FALSE))});
    // Kept so that the handle itself can be tested after the item has been removed.
    HMENU toolsMenu = tools->m_hMenu;
    HMENU nested = ::CreatePopupMenu();
    ::AppendMenu(nested, MF_STRING, 300, u"deep");
    ::AppendMenu(toolsMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(nested), u"Nested");
    // The rows work on the same bar one after another, and labels is the bar after that row.
    // &Tools counts three items because "Nested" was added to its two.
    struct Case {
        const char* what;
        VARIANT item;
        bool removed;
        const char* labels;
    } cases[] = {
        {"a text that is only the start of a label", Str(u"&Fi"), false, "&File|&Edit|&View|&Help|&Tools>3"},
        {"a text without the label's '&'", Str(u"Edit"), false, "&File|&Edit|&View|&Help|&Tools>3"},
        {"the whole label, any case", Str(u"&edit"), true, "&File|&View|&Help|&Tools>3"},
        {"a position", Int(0), true, "&View|&Help|&Tools>3"},
        {"a number as text is a position", Str(u"1"), true, "&View|&Tools>3"},
        {"a negative position", Int(-1), false, "&View|&Tools>3"},
        {"past the end: the last item, a popup emptied first", Int(40), true, "&View"},
    };
    for (Case& c : cases) {
        // Text is compared with the whole label first in mind, yet "1" works as a number: with
        // "&View|&Help|&Tools>3" it takes out index 1, which is &Help.
        Outcome out = Call(Self(), u"remove", {c.item});
        EXPECT_EQ(out.value.boolVal != VARIANT_FALSE, c.removed) << c.what;
        EXPECT_EQ(Labels(bar_), c.labels) << c.what;
    }
    // The popup and the one under it were destroyed with their item.
    EXPECT_FALSE(::IsMenu(toolsMenu));
    EXPECT_FALSE(::IsMenu(nested));
    // The wrapper is still alive although its menu was destroyed together with the item, and it
    // has to answer false.
    EXPECT_EQ(Call(tools->GetIDispatch(FALSE), u"remove", {Int(0)}).value.boolVal, VARIANT_FALSE);
}

TEST_F(MenuObjectTest, APopupIsFoundByTheStartOfItsLabelOrMadeForAPlainItem)
{
    CXMenu* tools = Popup(u"&Tools", 2);
    Call(Self(), u"appendMenu", {Obj(tools->GetIDispatch(FALSE))});
    CXMenu* window = Popup(u"Window", 3);
    Call(Self(), u"appendMenu", {Obj(window->GetIDispatch(FALSE))});
    // These rows share the bar too, and the row for "&Edit" changes it: the plain item turns into
    // a popup, which the label check after the loop expects.
    struct Case {
        const char* what;
        const char16_t* name;
        int itemsOfFound; // -1: nothing found
    } cases[] = {
        {"the start of a label, any case", u"&TOO", 2},
        {"a name's '&' goes on the second try", u"&Window", 3},
        {"a plain item becomes an empty popup", u"&Edit", 0},
        {"nothing of that name", u"Nothing", -1},
    };
    for (const Case& c : cases) {
        Outcome out = Call(Self(), u"getMenu", {Str(c.name)});
        auto* found = dynamic_cast<CXMenu*>(CCmdTarget::FromIDispatch(out.Object()));
        if (c.itemsOfFound < 0) {
            // An empty variant is what a script sees as undefined.
            EXPECT_EQ(out.value.vt, VT_EMPTY) << c.what;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.what;
        EXPECT_EQ(::GetMenuItemCount(found->m_hMenu), c.itemsOfFound) << c.what;
        // The wrapper takes the name that was asked for, not the item's label: looking up "&TOO"
        // finds "&Tools" but is labelled "&TOO".
        EXPECT_EQ(found->m_strLabel, CString(c.name)) << c.what;
        EXPECT_EQ(found->m_strFileType, CString(u".main")) << c.what;
    }
    EXPECT_EQ(Labels(bar_), "&File|&Edit>0|&View|&Help|&Tools>2|Window>3");
    // The menu's own file type, in any case, names the menu itself. The answer has the same handle
    // but is another object than menu_.
    Outcome self = Call(Self(), u"getMenu", {Str(u".MAIN")});
    auto* same = dynamic_cast<CXMenu*>(CCmdTarget::FromIDispatch(self.Object()));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->m_hMenu, bar_);
    EXPECT_NE(same, menu_) << "a new wrapper";
}

TEST_F(MenuObjectTest, EnableAnswersTheItemsStateBefore)
{
    CXMenu* tools = Popup(u"&Tools", 2);
    Call(Self(), u"appendMenu", {Obj(tools->GetIDispatch(FALSE))});
    ::EnableMenuItem(bar_, 102, MF_BYCOMMAND | MF_DISABLED);
    // The answer is 1 for an item that was enabled, 0 for one greyed or disabled, and -1 when
    // there is none. The rows run in order: the second finds item 100 grey because the first left
    // it so.
    struct Case {
        const char* what;
        long id;
        bool enable;
        long before;
        UINT stateAfter; // of the item, MF_GRAYED or MF_ENABLED
    } cases[] = {
        {"an enabled item greyed", 100, false, 1, MF_GRAYED},
        {"a greyed item enabled", 100, true, 0, MF_ENABLED},
        {"a disabled item enabled", 102, true, 0, MF_ENABLED},
        {"an item of a popup", 201, false, 1, MF_GRAYED},
        {"no such item", 999, true, -1, 0},
    };
    for (const Case& c : cases) {
        // Id 201 is the second item of the &Tools popup; a lookup by command also searches the
        // popups below the bar.
        EXPECT_EQ(Call(Self(), u"enable", {Int(c.id), Bool(c.enable)}).value.lVal, c.before) << c.what;
        // GetMenuState gives all bits set for an unknown id, so there is no state to compare in
        // the row for 999.
        if (c.before >= 0) {
            // The mask leaves out bits such as the check mark. With both bits kept, MF_ENABLED,
            // which is 0, demands that neither grey nor disabled remains; item 102 started with
            // the disabled bit.
            EXPECT_EQ(::GetMenuState(bar_, UINT(c.id), MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), c.stateAfter) << c.what;
        }
    }
    CXMenu* gone = Popup(u"Gone", 1);
    ::DestroyMenu(gone->m_hMenu);
    EXPECT_EQ(Call(gone->GetIDispatch(FALSE), u"enable", {Int(200), Bool(true)}).value.lVal, -1);
}

// Every member of the object in its dispatch order.
TEST_F(MenuObjectTest, MembersComeInTheirOrder)
{
    const char16_t* names[] = {u"count",      u"type",         u"valid",        u"fileType",     u"appendSeparator",
                               u"appendMenu", u"insertMenu",   u"insertSeparator", u"removeAll", u"drawMenuBar",
                               u"setItemLabel", u"getItemLabel", u"remove",     u"getMenu",      u"enable",
                               u"getItemIndex", u"appendItem",  u"insertItem"};
    // Starting from 0 also requires the first id to be positive. Each id must be greater than the
    // one before, but gaps between them are accepted.
    DISPID previous = 0;
    for (const char16_t* name : names) {
        // GetIDsOfNames takes an array of non-const strings, hence the cast and the array of one.
        LPOLESTR n[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        ASSERT_EQ(Self()->GetIDsOfNames(IID_NULL, n, 1, 0, &id), S_OK) << vesk::Utf16ToUtf8(name);
        EXPECT_GT(id, previous) << vesk::Utf16ToUtf8(name);
        previous = id;
    }
}

} // namespace

// A script path that names nothing is the script's error to catch, never an
// exception escaping the dispatch into the engine.
TEST_F(MenuObjectTest, AnItemWhoseScriptCannotBeFoundIsTheScriptsError)
{
    for (const char16_t* member : {u"appendItem", u"insertItem"}) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(member));
        std::vector<VARIANT> args{Str(u"Run"), Str(u"/no/such/folder/none.script"), Str(u"")};
        // insertItem takes the same three arguments as appendItem and a position after them.
        if (std::u16string(member) == u"insertItem") args.push_back(Int(0));
        const int before = ::GetMenuItemCount(bar_);
        Outcome o = Call(Self(), member, std::move(args));
        // Compared only as far as "Menu.", so the same check serves both members.
        EXPECT_NE(o.error.find(u"is not a valid path in call to method Menu."), std::u16string::npos);
        // The call must fail before it touches the menu, so no half-made item stays behind.
        EXPECT_EQ(::GetMenuItemCount(bar_), before);
    }
}
