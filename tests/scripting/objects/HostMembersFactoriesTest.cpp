// The Host's factory, toolbar and editor members as scripts call them
// without a main window, and the refusals of members whose part of the
// program is not there.
#include "scripting/objects/HostMemberTable.h"
#include "scripting/objects/ScriptGlobals.h"
#include "scripting/objects/ScriptMenus.h"
#include "scripting/objects/ScriptingLifecycle.h"
#include "scriptobjects/data/CXBreakpoint.h"

#include "app/shared/CXList.h"
#include "tests/scripting/objects/HostScriptRunner.h"

#include <filesystem>

namespace {

using HostFactoryMembers = HostScriptRunner;

TEST_F(HostFactoryMembers, ValueObjects)
{
    const std::string file = Path("some file.txt");
    struct Case {
        std::string expression;
        std::string expected;
    } cases[] = {
        {"var a = newAssociation('k', 5); a.key + '=' + a.value", "k=5"},
        {"var r = newRange(3, 4); [r.startLineIndex, r.startCharIndex, r.endLineIndex, r.endCharIndex].join()",
         "3,4,3,4"},
        {"var r = newRange(1, 2, 5, 6); [r.startLineIndex, r.startCharIndex, r.endLineIndex, r.endCharIndex].join()",
         "1,2,5,6"},
        {"var t = newToken('word', 7, 9); [t.string, t.lineIndex, t.charIndex].join()", "word,7,9"},
        {"newFile('" + file + "').path", file},
        {"newFile(newFile('" + file + "')).name", "some file.txt"},
        {"typeof newFile()", "object"},
        {"newMap().type + newArray().type + newArray(3).type", "MapArrayArray"},
        // The VM debugger's object by its name in any case; any other text is a tool.
        {"[newTool('MSJDebug').type, newTool('msjdebug').type, newTool('MSJDebugger').type, newTool().type].join()",
         "MSJDebug,MSJDebug,Tool,Tool"},
        // Without a main window a width and a height centre on nothing.
        {"var r = newRect(); [r.left, r.top, r.right, r.bottom].join()", "0,0,0,0"},
        {"var r = newRect(1, 2, 30, 40); [r.left, r.top, r.right, r.bottom].join()", "1,2,30,40"},
        {"var r = newRect(10, 10, 5, 5); [r.left, r.top, r.right, r.bottom].join()", "-5,-5,5,5"},
        {"var r = newRect(300, 200); [r.left, r.top, r.right, r.bottom].join()", "-150,-100,150,100"},
        // Outside objects: only what the layer's class table has; the
        // browser application is the program's own, in a wrapper.
        {"var b = createObject('internetExplorer'); [typeof b, String(b.webBrowserApp.Busy)].join()", "object,false"},
        {"String(createObject('netscape'))", "undefined"},
        {"String(createObject('No.Such.Class'))", "undefined"},
        {"String(createObject('{00000000-0000-0000-0000-00000000000X}'))", "undefined"},
        // Without a main window no browser view shows the page.
        {"String(openBrowser('page.html', false))", "undefined"},
        // Without a main window a toolbar is not made; a stored one is found.
        {"String(newToolBar('Mine', 'float'))", "undefined"},
        {"String(getToolBar('Stored').count)", "0"},
        {"String(getToolBar('stored'))", "undefined"},
        // "Main" is always there, as one object.
        {"var m = getToolBar('Main'); [m.type, getToolBar('Main').type, String(getToolBar('main'))].join()",
         "ToolBar,ToolBar,undefined"},
    };
    VARIANT stored;
    VariantInit(&stored);
    V_VT(&stored) = VT_DISPATCH;
    stored.pdispVal = (new CXList)->GetIDispatch(FALSE);
    SetScriptGlobal(u"ToolBar.Stored", stored);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const size_t last = c.expression.rfind(';');
        const std::string body = last == std::string::npos ? "return " + c.expression + ";"
                                                           : c.expression.substr(0, last + 1) + " return " +
                                                                 c.expression.substr(last + 1) + ";";
        EXPECT_EQ(Run("values.script", Js(body)), c.expected);
    }
    RemoveScriptGlobal(u"ToolBar.Stored");
    // The main toolbar's object was stored once.
    EXPECT_TRUE(RemoveScriptGlobal(u"ToolBar.Main"));
    VariantClear(&stored);
    // Required numbers of a range are checked.
    const std::string bad = Run("bad.script", Js("try { newRange('x', 1); return 'made'; } catch (e) { return e.description; }"));
    EXPECT_NE(bad.find("Host.newRange()"), std::string::npos) << bad;
}

// Every member whose object class, service or main-window handler is not
// there refuses with error 1000 before doing anything.
TEST_F(HostFactoryMembers, MissingTargetsRefuse)
{
    const char* calls[] = {
        "showHTMLDialog('u', 1)",
        "showHtmlPopup('u', 't', null)", "showHtmlWindow('u', 't')", "showHtmlToolWindow('u', 't', null)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        const std::string member = std::string(call).substr(0, std::string(call).find('('));
        EXPECT_EQ(Run("refuse.script",
                      Js(std::string("try { ") + call +
                         "; return 'called'; } catch (e) { return (e.number & 0xFFFF) + ':' + e.description; }")),
                  "1000:Host." + member + "() is not available in this version");
    }
}

// With no HTML designer in front neither the designer's script object nor
// its page's document is there.
TEST_F(HostFactoryMembers, NoDesignerIsActive)
{
    EXPECT_EQ(Run("designer.script", Js("return getActiveDHTMLEditor() == null ? 'none' : 'designer';")), "none");
    EXPECT_EQ(Run("dom.script", Js("return getActiveDOM() == null ? 'none' : 'document';")), "none");
}

// With no solution open the solution members answer nothing; they no longer refuse.
TEST_F(HostFactoryMembers, NoSolutionIsOpen)
{
    EXPECT_EQ(Run("solution.script", Js("return getCurrentSolution() ? 'solution' : 'none';")), "none");
}

// An option keeps what it was made from; the flags and the description may
// be left out.
TEST_F(HostFactoryMembers, NewOptionKeepsItsParts)
{
    EXPECT_EQ(Run("option.script", Js("var o = newOption('Debug', 5, 4, 'With debug data');"
                                      "var p = newOption('Release', 'r');"
                                      "return [o.type, o.name, o.value, o.flags, o.description,"
                                      "        p.name, p.value, p.flags, '[' + p.description + ']'].join(',');")),
              "Option,Debug,5,4,With debug data,Release,r,0,[]");
}

// A package of a built-in type gets its folders made; a name left out is the
// folder's for any type but Java, whose name is its Java package; every other
// type, and folders that cannot be made, are refused.
TEST_F(HostFactoryMembers, NewPackageMakesPackagesOfTheBuiltInTypes)
{
    const std::string root = Path("pkg");
    struct Case {
        std::string call;
        std::string expected;
    } cases[] = {
        {"newPackage('Java', '" + root + "/src/com/acme/', '" + root + "/out', 'com.acme')",
         "Package,Java,com.acme," + root + "/src/com/acme," + root + "/out," + root + "/src,true"},
        {"newPackage('java', '" + root + "/j/com/acme', '" + root + "/j/com/acme', 'com.acme')",
         "Package,java,com.acme," + root + "/j/com/acme," + root + "/j," + root + "/j,false"},
        {"newPackage('html', '" + root + "/site', undefined, '', '.htm.html', '*.gif')",
         "Package,html,site," + root + "/site," + root + "/site," + root + "/site,false"},
        {"newPackage('Fortran', '" + root + "/src')",
         "1000:Build type, \"Fortran\", is not a valid type in call to Host.newPackage()"},
        {"newPackage('Generic', '" + root + "/src')",
         "1000:Build type, \"Generic\", is not a valid type in call to Host.newPackage()"},
        {"newPackage('HTML', '')", "1000:Build type, \"HTML\", is not a valid type in call to Host.newPackage()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Run("package.script",
                      Js("try { var p = " + c.call +
                         "; return [p.type, p.packageType, p.name, p.sourcePath, p.destinationPath,"
                         " p.getJavaSourceClassPath(), p.destinationNotSource].join(); }"
                         " catch (e) { return (e.number & 0xFFFF) + ':' + e.description; }")),
                  c.expected);
    }
    EXPECT_TRUE(std::filesystem::is_directory(root + "/out"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/site"));
}

// A popup list needs an Editor and a List: anything else is refused with
// error 1000 naming the member and the parameter.
TEST_F(HostFactoryMembers, ShowPopupListRefusesWhatIsNoEditorOrList)
{
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"showPopupList(null, null, null, newList(), 's')", "Expected Editor object."},
        {"showPopupList(newList(), null, null, newList(), 's')", "Expected Editor object."},
        {"showPopupList(null, null, null, null, 's')", "Expected Editor object."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string answer = Run("popup.script", Js(std::string("try { ") + c.call +
                                                          "; return 'called'; } catch (e) { return (e.number & "
                                                          "0xFFFF) + ':' + e.description; }"));
        EXPECT_EQ(answer.rfind("1000:", 0), 0u) << answer;
        EXPECT_NE(answer.find("showPopupList()"), std::string::npos) << answer;
        EXPECT_NE(answer.find(c.expected), std::string::npos) << answer;
    }
}

// Script menus: free-standing popups, popups appended to a parent or put
// after one of its items, each entered once in the list of script menus.
TEST_F(HostFactoryMembers, MenusMadeByScripts)
{
    const size_t before = CountScriptMenuHandles();
    const std::string js = Js(
        "var top = newMenu('Top', 'java', '');\n"
        "var r = [top.type, top.valid, top.count, top.fileType, top.appendSeparator()];\n"
        "var sub = newMenu('&Sub\\tCtrl+S', 'ignored', '', top);\n"
        "r.push(top.count, top.getItemLabel(1), sub.fileType);\n"
        "var after = newMenu('After', '', 'sub', top);\n"
        "r.push(top.count, top.getItemLabel(2), top.getItemIndex('After'), top.getItemIndex('Sub'));\n"
        "r.push(String(newMenu('None', '', 'no such item', top)), top.count);\n"
        "r.push(top.insertSeparator(99), top.getItemLabel(3), top.getItemIndex('missing'));\n"
        "r.push(String(getMenu('File', '.main')));\n"
        "return r.join('|');");
    EXPECT_EQ(Run("menus.script", js),
              "Menu|true|0|.java|1|2|&Sub\tCtrl+S|.java|3|After|2|1|undefined|3|4|After|0|undefined");
    EXPECT_EQ(CountScriptMenuHandles(), before + 3);
}

// Members that ask the main window answer empty while there is none, and
// touch no file.
TEST_F(HostFactoryMembers, EditorMembersWithoutAMainWindow)
{
    const std::string file = Path("never.txt");
    struct Case {
        std::string call;
        std::string expected;
    } cases[] = {
        {"openEditor('" + file + "')", "undefined"},
        {"newEditor('" + file + "')", "undefined"},
        {"getEditor(0)", "undefined"},
        {"getEditor(0, true)", "undefined"},
        {"getActiveWindow('*.txt')", "undefined"},
        {"getBreakpointList().count", "0"},
        {"openFileIn('" + Path("") + "/.txt')", "false"},
        {"saveProject()", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Run("editors.script", Js("return String(" + c.call + ");")), c.expected);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A registered breakpoint whose mark can no longer be found (here: no
// document answers for it) is not listed and leaves the registry.
TEST_F(HostFactoryMembers, BreakpointsWithoutTheirMarkAreDroppedFromTheList)
{
    auto* breakpoint = new CXBreakpoint(u"/nowhere/A.java", u"bp1");
    RegisterScriptBreakpoint(breakpoint->Registered(), u"/nowhere/A.java", u"bp1");
    breakpoint->Release(); // the registry holds it now
    ASSERT_EQ(CountScriptBreakpoints(), 1);
    EXPECT_EQ(Run("breakpoints.script", Js("return String(getBreakpointList().count);")), "0");
    EXPECT_EQ(CountScriptBreakpoints(), 0);
}

} // namespace
