// The menus the Host's menu members reach: anchors by text, menu-set names,
// popups found or added, and the list of script popups under many threads.
#include "scripting/objects/ScriptMenus.h"

#include "platform/base/utf.h"
#include "platform/win/menus/menus.h"
#include "scriptobjects/ui/CXMenu.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(ScriptMenus, AnchorsSetsAndPopups)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(file), u"&File");
    AppendMenu(bar, MF_STRING, 100, u"&Run\tCtrl+R");
    AppendMenu(bar, MF_SEPARATOR, 0, nullptr);
    struct Case {
        const char16_t* after;
        bool cutAtTab;
        int position;
    } cases[] = {{u"&File", false, 0}, {u"file", false, 0}, {u"FILE", true, 0}, {u"Run", false, 1},
                 {u"&Run\tCtrl+R", false, 1}, {u"&run", true, 1}, {u"Ru", false, -1}, {u"", false, -1},
                 {u"Edit", false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.after));
        EXPECT_EQ(FindMenuAnchor(bar, c.after, c.cutAtTab), c.position);
    }
    EXPECT_EQ(FindMenuAnchor(nullptr, u"File", false), -1);

    EXPECT_EQ(DottedMenuSet(u"java"), CString(u".java"));
    EXPECT_EQ(DottedMenuSet(u".main"), CString(u".main"));
    EXPECT_EQ(DottedMenuSet(u""), CString(u""));

    // Found by its text without '&', or added once at the end.
    EXPECT_EQ(FindOrAppendSubmenu(bar, u"File"), file);
    const size_t before = CountScriptMenuHandles();
    HMENU tools = FindOrAppendSubmenu(bar, u"Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(IsScriptMenuHandle(tools));
    EXPECT_EQ(FindOrAppendSubmenu(bar, u"tools"), tools);
    EXPECT_EQ(GetMenuItemCount(bar), 4);
    EXPECT_EQ(CountScriptMenuHandles(), before + 1);
    EXPECT_EQ(FindOrAppendSubmenu(nullptr, u"Tools"), nullptr);
    // A text of 260 characters or more stays as it is when stripped.
    const CString longText(u'&', 300);
    EXPECT_EQ(StripMenuItemText(longText), longText);
    EXPECT_EQ(StripMenuItemText(u"Save &As...\tCtrl+S"), CString(u"Save As..."));
    DestroyMenu(bar);
}

// Scripts on many threads make popups at once: every handle is listed once.
TEST(ScriptMenus, HandlesFromManyThreads)
{
    const size_t before = CountScriptMenuHandles();
    std::vector<std::thread> threads;
    std::vector<std::vector<HMENU>> made(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                HMENU menu = CreatePopupMenu();
                AddScriptMenuHandle(menu);
                made[size_t(t)].push_back(menu);
                if (!IsScriptMenuHandle(menu)) ADD_FAILURE() << "a handle went missing";
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(CountScriptMenuHandles(), before + 8 * 200);
    for (const auto& list : made)
        for (HMENU menu : list) DestroyMenu(menu);
}
