// Dynamic menus: when a popup's handler script fills it (every opening, the
// first only, again after forceUpdate, emptied first or not), what the main
// window is told to do after, and the Host members that make dynamic menus
// and commands.
#include "scriptobjects/data/CXDynamicMenu.h"

#include "platform/win/menus/menus.h"
#include "scripting/HostScriptData.h"
#include "scriptobjects/data/CXCommand.h"
#include "scriptobjects/ui/CXMenu.h"
#include "tests/scripting/objects/HostScriptRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The handler logs each call: "I" and the command set for the key set-up,
// "U" and the item count it found (and "D" for a DynamicMenu second
// argument) for each fill; each fill appends one separator.
const char* kHandler = "!!script\nvar log = '';\n"
                       "function OnInitAccelerators(set) { log += 'I' + set; }\n"
                       "function OnUpdate(menu, dyn) { log += 'U' + menu.count + dyn.type.charAt(0); "
                       "menu.appendSeparator(); }\n"
                       "function OnEvent() { var l = log; log = ''; return l; }\n!!/script\n";

class DynamicMenus : public HostScriptRunner {
protected:
    void SetUp() override
    {
        HostScriptRunner::SetUp();
        handler = Write("fill.script", kHandler);
    }
    void TearDown() override
    {
        CXDynamicMenu::ReleaseAll();
        ReleaseThreadScripts();
        HostScriptRunner::TearDown();
    }
    // The handler's log since the last read.
    std::string Log()
    {
        VARIANT r;
        VariantInit(&r);
        std::string log = RunOnEventScript(handler, nullptr, &r) && V_VT(&r) == VT_BSTR
                              ? vesk::Utf16ToUtf8(std::u16string(r.bstrVal, SysStringLen(r.bstrVal)))
                              : "<none>";
        VariantClear(&r);
        return log;
    }
    std::u16string handler;
};

TEST_F(DynamicMenus, OpeningsFillAsTheFlagsSay)
{
    const struct Case {
        const char* name;
        bool clear, once, itemUpdate;
        // One step per opening; "F" is forceUpdate before it.
        std::vector<const char*> openings;
        const char* log;
        int items;
        int answer; // what the main window is told at the last opening
    } cases[] = {
        {"every opening", false, false, false, {"", "", ""}, "U0DU1DU2D", 3, 1},
        {"emptied first", true, false, false, {"", "", ""}, "U0DU0DU0D", 1, 1},
        {"items updated", false, false, true, {"", ""}, "U0DU1D", 2, 2},
        {"once", false, true, false, {"", "", ""}, "U0D", 1, 2},
        {"once, forced", false, true, false, {"", "", "F", ""}, "U0DU0D", 1, 2},
        {"forced empties", false, false, false, {"", "", "F"}, "U0DU1DU0D", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HMENU popup = ::CreatePopupMenu();
        auto* menu = new CXDynamicMenu(u"Dyn", u".main", popup, handler.c_str(), c.clear, c.once, c.itemUpdate);
        CXDynamicMenu::Register(menu);
        menu->GetIDispatch(FALSE)->Release(); // the table's reference stays
        int answer = -1;
        for (const char* step : c.openings) {
            if (std::string(step) == "F") {
                CXDynamicMenu* found = CXDynamicMenu::Find(popup);
                ASSERT_NE(found, nullptr);
                found->ForceUpdate();
                found->InternalRelease();
            }
            answer = CXDynamicMenu::PreparePopup(popup);
        }
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(::GetMenuItemCount(popup), c.items);
        EXPECT_EQ(answer, c.answer);
        CXDynamicMenu::ReleaseAll();
        // A popup that is no dynamic menu (any more) is the main window's own.
        EXPECT_EQ(CXDynamicMenu::PreparePopup(popup), 0);
        ::DestroyMenu(popup);
    }
}

// The Host makes the popup in its parent, registers it and lets the handler
// set up its keys at once; a missing parent or anchor makes nothing.
TEST_F(DynamicMenus, HostMakesThemInAScriptMenu)
{
    const std::string path = vesk::Utf16ToUtf8(handler);
    const struct Case {
        const char* body;
        const char* answer;
        const char* log;
    } cases[] = {
        {"var p = newMenu('Tools', '.main', ''); p.appendSeparator();"
         "var d = newDynamicMenu('Dyn', '', p, 'fill', false, true);"
         "return [d.type, p.count, p.getItemLabel(1)].join();",
         "DynamicMenu,2,Dyn", "I.main"},
        {"var p = newMenu('Tools', '.main', ''); p.appendSeparator(); "
         "var d = newDynamicMenu('Dyn', 'Nothing', p, 'fill');"
         "return String(d) + p.count;",
         "undefined1", ""},
        {"return String(newDynamicMenu('Dyn', '', null, 'fill'));", "undefined", ""},
        {"return String(newDynamicMenu('Dyn', '', newList(), 'fill'));", "undefined", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Run("make.script", Js(c.body)), c.answer);
        EXPECT_EQ(Log(), c.log);
    }
}

TEST_F(DynamicMenus, HostMakesCommandsForScriptsItFinds)
{
    Write("tool.script", "!!script\nfunction DoCommand() {}\n!!/script\n");
    Write("page.html", "<p>");
    const std::string tool = Path("tool.script");
    const struct Case {
        std::string body;
        std::string answer;
    } cases[] = {
        {"var c = newCommand('tool', 'Tool', 'Runs the tool', true);"
         "return [c.type, c.path, c.description, c.runAsync, c.getAccelerator()].join();",
         "Command," + tool + ",Runs the tool,true,"},
        {"var c = newCommand('" + Path("page.html") + "', 'Page', 'Shows it', true); return String(c.runAsync);",
         "false"},
        {"var c = newCommand('tool', 'Tool'); return [c.description, c.runAsync].join();", ",false"},
        {"return String(newCommand('missing', 'Missing'));", "undefined"},
        {"return String(newCommand('', 'Empty'));", "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Run("cmd.script", Js(c.body)), c.answer);
    }
}

// Scripts on worker threads make dynamic menus while the user-interface
// thread opens popups: a popup registered again replaces its object, and
// the one the user-interface thread is filling stays alive until it is done.
TEST_F(DynamicMenus, WorkersRegisterWhileThePopupsOpen)
{
    std::vector<HMENU> popups(32);
    for (HMENU& popup : popups) popup = ::CreatePopupMenu();
    std::atomic<int> running{4};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int round = 0; round < 40; ++round) {
                for (size_t i = size_t(w); i < popups.size(); i += 4) {
                    auto* menu = new CXDynamicMenu(u"D", u".main", popups[i], u"", false, false, false);
                    CXDynamicMenu::Register(menu);
                    menu->InternalRelease();
                }
            }
            --running;
        });
    }
    while (running.load() != 0) {
        for (HMENU popup : popups) CXDynamicMenu::PreparePopup(popup);
    }
    for (std::thread& worker : workers) worker.join();
    // Every popup has its object now; nothing was filled (no handler).
    for (HMENU popup : popups) {
        EXPECT_EQ(CXDynamicMenu::PreparePopup(popup), 1);
        EXPECT_EQ(::GetMenuItemCount(popup), 0);
    }
    CXDynamicMenu::ReleaseAll();
    for (HMENU popup : popups) {
        EXPECT_EQ(CXDynamicMenu::PreparePopup(popup), 0);
        ::DestroyMenu(popup);
    }
}

} // namespace
