// The Application object's and the help engine object's member tables:
// every member a script or page may call is there by name with its
// parameters, optional parameters and result; a page's own object refuses
// what a page may not do; members whose part of the program is missing say
// so; and the members built so far behave as scripts rely on.
#include "scripting/CXApplication.h"
#include "scripting/CXHelpEngine.h"
#include "editor/dialogs/CXStop.h"
#include "scripting/CXStopCommand.h"
#include "scripting/ScheduledCall.h"
#include "app/documents/FileIdentity.h"
#include "app/shell/CStopCommand.h"
#include "scripting/objects/ApplicationMemberTable.h"

#include "app/shared/AppServices.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "app/shell/GlobalObjects.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "platform/base/registry.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "tests/scriptobjects/data/DispatchCalls.h"
#include "tests/scripting/objects/HostScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace dispatch_calls;
using vesk::Utf16ToUtf8;

namespace {

// The result column of the tables below, in the test's own terms. ResultMatches translates each
// value into the variant type a member must declare, so a new value here needs a case there too.
enum Result { kNothing, kBool, kText, kInt, kAny, kObject };
enum Kind { kMethod, kProperty };

// One row of what a member must look like from a script. For a method, params counts the optional
// parameters as well, so {u"schedule", 4, 3, kBool} is one required and three optional parameters.
struct Expected {
    const char16_t* name;
    int params; // for a property: 1 when scripts may set it
    // CheckTable compares this for methods and leaves it unread for properties. ArgumentsFor
    // subtracts it from params, so a settable property written as 1, 1 needs no arguments.
    int optional;
    Result result;
    // The default lets method rows leave the kind out; a property row has to name kProperty, or
    // its params would be compared as a parameter count.
    Kind kind = kMethod;
};

// The expected side of two tests: CheckTable compares it with the dispatch table in both
// directions, and the page test walks it to find restricted methods and settable properties.
// Adding or removing a member means changing this list, the two counts of 127 and, for a
// restricted one, kRestricted.
const Expected kApplication[] = {
    // The program, its folders and settings, windows, panels, documents.
    {u"type", 0, 0, kText, kProperty},
    {u"path", 0, 0, kText, kProperty},
    {u"buildNumber", 0, 0, kInt, kProperty},
    {u"trace", 1, 1, kBool, kProperty},
    {u"workingDirectory", 1, 1, kText, kProperty},
    {u"runCount", 0, 0, kInt, kProperty},
    {u"defaultFileType", 1, 1, kText, kProperty},
    {u"lastDirectory", 1, 1, kText, kProperty},
    {u"userName", 1, 1, kText, kProperty},
    {u"userOrganization", 1, 1, kText, kProperty},
    {u"dataPath", 1, 1, kText, kProperty},
    {u"shuttingDown", 0, 0, kBool, kProperty},
    {u"outputPanelVisible", 1, 1, kBool, kProperty},
    {u"workspacePanelVisible", 1, 1, kBool, kProperty},
    {u"mode", 0, 0, kText, kProperty},
    {u"name", 1, 1, kText, kProperty},
    {u"projectLoading", 0, 0, kBool, kProperty},
    {u"MyProjectsDirectory", 1, 1, kText, kProperty},
    {u"showOutputPanel", 1, 0, kBool},
    {u"showWorkspacePanel", 1, 0, kBool},
    {u"drawMenuBar", 0, 0, kNothing},
    {u"getScreenSize", 0, 0, kObject},
    {u"setWindowRect", 1, 1, kNothing},
    {u"getWindowRect", 1, 1, kObject},
    {u"getWindowID", 0, 0, kInt},
    {u"showNoteWindow", 4, 3, kAny},
    {u"postStatusMessage", 1, 0, kNothing},
    {u"getActiveMDIWindow", 0, 0, kText},
    {u"setActiveMDIWindow", 1, 0, kNothing},
    {u"getWindowAtMDITabIndex", 1, 0, kAny},
    {u"moveWindowToMDITabIndex", 2, 0, kNothing},
    {u"getOpenedDocument", 1, 0, kAny},
    {u"backupAll", 1, 0, kNothing},
    {u"autoSave", 0, 0, kNothing},
    {u"releaseFileLocks", 0, 0, kNothing},
    {u"acquireFileLocks", 0, 0, kNothing},
    {u"lockWorkspacePanelUpdate", 1, 0, kNothing},
    {u"sendCommand", 3, 1, kNothing},
    {u"setStartupOptions", 1, 1, kNothing},
    {u"getJScriptVersion", 0, 0, kInt},
    {u"getReleaseDate", 0, 0, kText},
    {u"solutionSupportInstalled", 0, 0, kBool},
    {u"solutionSupportEnabled", 0, 0, kBool},
    // Scheduler, events, notifications.
    {u"schedule", 4, 3, kBool},
    {u"killScheduledEvents", 0, 0, kNothing},
    {u"setEvent", 2, 1, kNothing},
    {u"getEvent", 2, 0, kAny},
    {u"registerNotify", 2, 1, kBool},
    {u"unregisterNotify", 2, 1, kBool},
    // Document, package and build types.
    {u"createDocumentType", 8, 4, kObject},
    {u"defineFileGroup", 3, 1, kNothing},
    {u"addCreateCustomType", 2, 0, kNothing},
    {u"addNewMenuDialogItem", 2, 0, kNothing},
    {u"getDocumentTemplate", 1, 0, kAny},
    {u"getDocumentTemplateList", 0, 0, kObject},
    {u"getUserTemplateFolder", 1, 0, kText},
    {u"addPackageType", 14, 10, kAny},
    {u"addBuildType", 14, 10, kAny},
    {u"getPropertyTree", 2, 2, kObject},
    // Registry, clipboards, keys, accelerators, workspace tabs, settings.
    {u"getRegistryValue", 3, 0, kAny},
    {u"setRegistryValue", 4, 1, kBool},
    {u"getRegistrySubkeys", 2, 0, kAny},
    {u"getClipboardText", 0, 0, kAny},
    {u"setClipboardText", 1, 0, kBool},
    {u"getPrivateClipboard", 1, 1, kAny},
    {u"setPrivateClipboard", 2, 1, kNothing},
    {u"simulateKeyPress", 3, 0, kBool},
    {u"simulateKeyPressEx", 1, 1, kNothing},
    {u"isKeyDown", 1, 0, kBool},
    {u"getKeyState", 1, 1, kBool},
    {u"getNextKey", 2, 2, kAny},
    {u"registerAccelerator", 4, 2, kBool},
    {u"updateAccelerators", 1, 1, kNothing},
    {u"getHotkey", 1, 0, kText},
    {u"getHotkeyList", 0, 0, kObject},
    {u"addWorkspaceTab", 6, 3, kAny},
    {u"activateCurrentTab", 0, 0, kAny},
    {u"selectWorkspaceTab", 1, 1, kBool},
    {u"updateWorkspaceTab", 1, 1, kNothing},
    {u"getWorkspaceTab", 1, 1, kAny},
    {u"getWorkspaceTabIndex", 0, 0, kInt},
    {u"getConfiguration", 3, 0, kText},
    {u"setConfiguration", 3, 0, kNothing},
    {u"addNamedDirectory", 2, 0, kNothing},
    {u"expandNamedDirectoryPath", 1, 0, kText},
    {u"getNamedDirectoryList", 0, 0, kObject},
    {u"getColorStyle", 1, 0, kText},
    {u"setColorStyle", 2, 0, kText},
    {u"registerSmartKeyHandler", 6, 2, kBool},
    // The macro recorder.
    {u"startMacroRecord", 0, 0, kBool},
    {u"endMacroRecord", 0, 0, kAny},
    {u"pauseResumeMacroRecord", 1, 0, kNothing},
    {u"inMacroRecord", 0, 0, kBool},
    {u"macroRecordPaused", 0, 0, kBool},
    {u"insertMacroCode", 1, 0, kNothing},
    {u"insertMacroLibraryCode", 1, 0, kNothing},
    {u"doNotRecordDoCommand", 1, 0, kNothing},
    {u"createRecordMacroContext", 1, 0, kAny},
    // Help.
    {u"showHelp", 3, 2, kBool},
    {u"isKernoInstalled", 0, 0, kBool},
    {u"isKernoLoaded", 0, 0, kBool},
    {u"getKernoItemList", 3, 2, kAny},
    // Pages, generators, debuggers, the environment, stop entries.
    {u"openUrl", 1, 0, kBool},
    {u"IEInstalled", 0, 0, kBool},
    {u"activeXInstalled", 1, 0, kBool},
    {u"showGeneratedPage", 3, 3, kNothing},
    {u"compileGenerator", 3, 2, kAny},
    {u"previewGenerator", 4, 4, kAny},
    {u"parseGenerator", 2, 1, kAny},
    {u"newCALContext", 2, 2, kObject},
    {u"newDashContext", 2, 2, kObject},
    {u"newImage", 8, 4, kAny},
    {u"openImage", 2, 1, kAny},
    {u"newCLDebugger", 5, 2, kObject},
    {u"newScriptDebugger", 1, 0, kAny},
    {u"newInfoPanel", 1, 0, kAny},
    {u"getInfoPanel", 2, 1, kAny},
    {u"getEnvironmentVariable", 1, 0, kAny},
    {u"setEnvironmentVariable", 2, 0, kAny},
    {u"getFolder", 1, 0, kText},
    {u"hash", 1, 0, kText},
    {u"showLogonDialog", 5, 2, kAny},
    {u"newStopCommand", 3, 1, kObject},
    {u"activateApplication", 2, 1, kBool},
    {u"attachToDotNetForm", 1, 0, kNothing},
    {u"runDotNetApplication", 1, 0, kInt},
    {u"getDotNetVersion", 0, 0, kText},
};

// The three members share one shape: a single required parameter followed by optional ones.
// ProgramValues relies on this when it calls each of them with one text.
const Expected kHelpEngine[] = {
    {u"lookup", 3, 2, kAny},
    {u"showKeyword", 3, 2, kAny},
    {u"showContent", 2, 1, kAny},
};

// What a page's object refuses: everything that starts a process, runs
// script code, injects keys or writes the registry, environment, settings,
// files or the clipboard.
const std::set<std::u16string> kRestricted = {
    u"backupAll", u"sendCommand", u"setStartupOptions", u"schedule", u"registerNotify",
    u"createDocumentType", u"defineFileGroup", u"addCreateCustomType", u"addNewMenuDialogItem",
    u"addPackageType", u"addBuildType", u"setRegistryValue", u"setClipboardText", u"setPrivateClipboard",
    u"simulateKeyPress", u"simulateKeyPressEx", u"registerAccelerator", u"addWorkspaceTab",
    u"setConfiguration", u"addNamedDirectory", u"setColorStyle", u"registerSmartKeyHandler",
    u"insertMacroCode", u"insertMacroLibraryCode", u"openUrl", u"showGeneratedPage", u"previewGenerator",
    u"parseGenerator", u"newCLDebugger", u"setEnvironmentVariable", u"runDotNetApplication",
};

// Compares a declared result with the expected kind. kAny accepts nothing but VT_VARIANT, while
// kObject also accepts VT_VARIANT, because a member that gives an object may be declared either
// way.
bool ResultMatches(Result expected, VARTYPE actual)
{
    switch (expected) {
    case kNothing: return actual == VT_EMPTY;
    case kBool: return actual == VT_BOOL;
    case kText: return actual == VT_BSTR;
    case kInt: return actual == VT_I4;
    case kAny: return actual == VT_VARIANT;
    case kObject: return actual == VT_DISPATCH || actual == VT_VARIANT;
    }
    return false;
}

// Checks a dispatch table against a list in both directions: first that each listed member exists
// in the right shape, then that the table has no named member outside the list. The names gathered
// in the first pass are what the second pass looks up.
void CheckTable(const DispatchTable& table, std::span<const Expected> expected, const char* object)
{
    std::set<std::u16string> names;
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(object) + "." + Utf16ToUtf8(e.name));
        // insert reports false in its second part when the name is already in the set, which
        // catches a row entered twice that the count alone might hide.
        EXPECT_TRUE(names.insert(e.name).second) << "listed twice";
        const DispMember* get = nullptr;
        const DispMember* put = nullptr;
        // A settable property has two entries under one name, one to read and one to write, so the
        // whole table is searched instead of stopping at the first hit. A method or a read-only
        // property leaves put null.
        for (const DispMember& m : table.Members()) {
            if (m.name != e.name) continue;
            if (m.kind == DISPATCH_PROPERTYPUT) put = &m;
            else get = &m;
        }
        // ASSERT leaves CheckTable at once, which keeps the lines below from using a null get. The
        // price is that a missing member also ends the check of the rows after it.
        ASSERT_NE(get, nullptr) << "missing";
        EXPECT_EQ(get->kind, e.kind == kProperty ? DISPATCH_PROPERTYGET : DISPATCH_METHOD);
        EXPECT_TRUE(ResultMatches(e.result, get->result)) << "result type " << get->result;
        if (e.kind == kProperty) {
            EXPECT_EQ(put != nullptr, e.params == 1) << "settable or not";
            // For a property params means "settable", not a number of parameters, so the parameter
            // checks below must be skipped.
            continue;
        }
        EXPECT_EQ(static_cast<int>(get->params.size()), e.params);
        int optional = 0;
        for (const DispParam& p : get->params) optional += p.optional ? 1 : 0;
        EXPECT_EQ(optional, e.optional);
    }
    for (const DispMember& m : table.Members()) {
        // Entries without a name cannot be listed by name, so they are passed over here.
        if (m.name.empty()) continue;
        EXPECT_TRUE(names.count(m.name)) << object << " has an unlisted member " << Utf16ToUtf8(m.name);
    }
}

TEST(ApplicationMemberTable, EveryMemberIsThereWithItsParametersAndResult)
{
    // The fixed counts stand beside the comparison by name: a member added to both the program's
    // rows and this list still fails until the numbers are changed on purpose.
    EXPECT_EQ(std::size(kApplication), 127u);
    EXPECT_EQ(ApplicationMemberRows().size(), 127u);
    CheckTable(CXApplication::GetThisDispatchTable(), kApplication, "Application");
    EXPECT_EQ(std::size(kHelpEngine), 3u);
    CheckTable(CXHelpEngine::GetThisDispatchTable(), kHelpEngine, "HelpEngine");
}

// Collects the names flagged as restricted and compares the two sets whole, so a newly restricted
// member fails here just as a member that lost its restriction does.
TEST(ApplicationMemberTable, RestrictedRowsAreTheOnesPagesMayNotUse)
{
    std::set<std::u16string> rows;
    for (const HostMemberRow* row : ApplicationMemberRows())
        if (row->restricted) rows.insert(row->name);
    EXPECT_EQ(rows, kRestricted);
}

// The objects as scripts and pages get them.
class ApplicationObject : public ::testing::Test {
protected:
    // Makes the three objects, a private folder and an output collector for one test. COM is
    // started first because the objects are handed out as IDispatch pointers.
    void SetUp() override
    {
        CoInitialize(nullptr);
        // The constructor's flag selects the kind of object: false gives the one with full rights,
        // true the one a page gets. FALSE asks GetIDispatch not to add a reference, so the fixture
        // holds the object's first reference and a single Release in TearDown ends it.
        app = (new CXApplication(false))->GetIDispatch(FALSE);
        page = (new CXApplication(true))->GetIDispatch(FALSE);
        help = (new CXHelpEngine(true))->GetIDispatch(FALSE);
        // The process number and the test's name keep the folders apart when several test programs
        // run side by side or one test follows another.
        dir = fs::temp_directory_path() / ("vesk_app_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The sink holds this and appends each piece of output to out, so it has to be taken away
        // before the fixture is destroyed.
        SetOutputSink([this](const OutputRequest& r, WPARAM) { out += std::u16string(static_cast<LPCTSTR>(r.text)); });
    }
    // Undoes SetUp in an order that matters: the sink that points at the fixture goes first, then
    // the objects, then the shared tables, and COM is closed last because releasing objects and
    // clearing stored values still needs it.
    void TearDown() override
    {
        SetOutputSink(nullptr);
        app->Release();
        page->Release();
        help->Release();
        // Events and notification scripts live outside the objects, so releasing those does not
        // empty the tables. Without these two calls a value set in one test could be read in the
        // next.
        ClearScriptEvents();
        ClearNotifyScripts();
        std::error_code ec;
        // The overload with an error code reports a failure there instead of throwing, so a
        // leftover file cannot stop the rest of the clean-up.
        fs::remove_all(dir, ec);
        CoUninitialize();
    }
    std::u16string U(const fs::path& p) const { return vesk::Utf8ToUtf16(p.string()); }
    IDispatch* app = nullptr;
    IDispatch* page = nullptr;
    IDispatch* help = nullptr;
    fs::path dir;
    // Output text in the order it arrived, for tests that compare a trace line.
    std::u16string out;
};

// Arguments that get every member past its parameter checks.
std::vector<VARIANT> ArgumentsFor(const Expected& e)
{
    std::vector<VARIANT> args;
    // One text for each required parameter, and nothing for the optional ones. createDocumentType,
    // with 8 parameters of which 4 are optional, gets four; schedule, with 4 and 3, gets one.
    for (int i = 0; i < e.params - e.optional; ++i) args.push_back(Str(u"1"));
    return args;
}

// Goes through the whole member list with the page's object. The check is on the exact message, so
// a call that failed for some other reason, such as a wrong argument, does not pass as a refusal.
TEST_F(ApplicationObject, APageObjectRefusesEveryRestrictedMemberAndEveryWrite)
{
    for (const Expected& e : kApplication) {
        SCOPED_TRACE(Utf16ToUtf8(e.name));
        if (kRestricted.count(e.name)) {
            Outcome o = Call(page, e.name, ArgumentsFor(e));
            EXPECT_TRUE(FAILED(o.hr));
            EXPECT_EQ(o.code, 1000);
            EXPECT_EQ(o.error, u"Application." + std::u16string(e.name) + u"() is not allowed for this page");
        }
        if (e.kind == kProperty && e.params == 1) {
            // The number 1 goes to text properties and flags alike, since the refusal must come
            // whatever the value is. The message carries "()" after the name for a property too.
            Outcome o = Put(page, e.name, Int(1));
            EXPECT_EQ(o.error, u"Application." + std::u16string(e.name) + u"() is not allowed for this page");
        }
    }
}

// The generators are there: a piece of template text gives its generator
// script, which defines and calls Run.
TEST_F(ApplicationObject, ParseGeneratorGivesTheGeneratedScript)
{
    Outcome o = Call(app, u"parseGenerator", {Str(u"hi\n")});
    EXPECT_EQ(o.code, 0) << Utf16ToUtf8(o.error);
    const std::string script = Utf16ToUtf8(o.Text());
    // rfind with start position 0 can match at the very beginning and nowhere else, so this is a
    // test for how the script starts. The call of Run stands before its definition.
    EXPECT_EQ(script.rfind("Run();\r\nfunction Run()\r\n{\r\n", 0), 0u) << script;
    // The line break in the template has to arrive inside the script's string literal as a
    // backslash and an n; a real line break there would cut the literal in two.
    EXPECT_NE(script.find("\tgContext.appendOutput(\"hi\\n\", -3);\r\n"), std::string::npos) << script;
}

// A command-line debugger needs a cleanup script that exists (as given or
// under the tools folder) and a debugger program that exists; the cleanup
// script is asked about first.
TEST_F(ApplicationObject, NewCLDebuggerRefusesAMissingCleanupScriptOrTool)
{
    // Both rows use this missing tool. The first therefore has two things wrong with it, and the
    // message it gets shows which of them is looked at first.
    const std::u16string missingTool = U(dir / "no-debugger");
    // The second row gives the test's own folder as the cleanup path. It exists, which is enough
    // to pass the cleanup check and let the call reach the tool check.
    const struct {
        std::u16string tool, cleanup, error;
    } cases[] = {
        {missingTool, u"no/such/cleanup.script", u"Invalid onCleanupHandlerPath in call to newCLDebugger"},
        {missingTool, U(dir), u"Invalid toolpath of \"" + missingTool + u"\" in call to newCLDebugger"},
    };
    for (const auto& c : cases) {
        Outcome o = Call(app, u"newCLDebugger", {Str(c.tool), Str(u"gdb"), Str(c.cleanup)});
        EXPECT_EQ(o.code, 1000) << Utf16ToUtf8(c.error);
        EXPECT_EQ(o.error, c.error);
    }
}

// Values a script can read when the program has no main window, no open project and no loaded help
// engine. Several members answer with an empty or zero result here instead of an error, and
// scripts can depend on that.
TEST_F(ApplicationObject, ProgramValues)
{
    EXPECT_EQ(Call(app, u"type").Text(), u"Application");
    EXPECT_EQ(Call(app, u"mode").Text(), u"release");
    EXPECT_EQ(Call(app, u"name").Text(), u"Vesk Pro");
    // The program keeps its build number as text while the member gives a number, so the text is
    // converted here before comparing.
    EXPECT_EQ(Call(app, u"buildNumber").Long(), std::stol(Utf16ToUtf8(std::u16string(g_buildNumber.GetString()))));
    EXPECT_EQ(Call(app, u"getReleaseDate").Text().size(), 10u);
    EXPECT_FALSE(Call(app, u"projectLoading").Bool());
    EXPECT_FALSE(Call(app, u"isKernoLoaded").Bool());
    EXPECT_EQ(Call(app, u"runDotNetApplication", {Str(u"x")}).Long(), -1);
    // Empty texts are texts, not flags.
    for (const Outcome& o : [&] {
             // The lambda is called on the spot and returns its vector by value; the loop keeps
             // that vector alive until it ends, so the references to its outcomes stay valid.
             std::vector<Outcome> all;
             all.push_back(Call(app, u"getDotNetVersion"));
             all.push_back(Call(app, u"expandNamedDirectoryPath", {Str(u"@NoSuchNamedFolder")}));
             return all;
         }()) {
        // The type is checked besides the text because an empty text and an empty variant are
        // different answers to a script.
        EXPECT_EQ(o.value.vt, VT_BSTR);
        EXPECT_EQ(o.Text(), u"");
    }
    // Without a main window there is no information panel to give.
    for (const char16_t* member : {u"newInfoPanel", u"getInfoPanel"}) {
        // One argument suits both members: newInfoPanel takes exactly one, and the second one of
        // getInfoPanel is optional.
        Outcome panel = Call(app, member, {Str(u"Tree")});
        EXPECT_TRUE(SUCCEEDED(panel.hr)) << Utf16ToUtf8(member);
        EXPECT_EQ(panel.value.vt, VT_EMPTY) << Utf16ToUtf8(member);
    }
    // Without a main window: a rectangle of zeros, whatever is named.
    for (const char16_t* which : {u"", u"main", u"Main", u"output", u"nonsense"}) {
        Outcome rect = Call(app, u"getWindowRect", {Str(which)});
        // Stops the test if no object came back, since the next line calls a member on it.
        ASSERT_NE(rect.Object(), nullptr);
        EXPECT_EQ(Call(rect.Object(), u"right").Long(), 0) << Utf16ToUtf8(which);
    }
    Outcome size = Call(app, u"getScreenSize");
    ASSERT_NE(size.Object(), nullptr);
    EXPECT_GT(Call(size.Object(), u"x").Long(), 0);
    // Paths separate their parts with '/'.
    const CString saved = g_programPath;
    // The literal holds single backslashes once compiled, and both of them must come back as '/'.
    // The path is a global of the program, which is why the old value is put back afterwards.
    g_programPath = u"C:\\Vesk\\bin\\veskpro";
    EXPECT_EQ(Call(app, u"path").Text(), u"C:/Vesk/bin/veskpro");
    g_programPath = saved;
    // The help engine's members answer empty until it has loaded, even for a page.
    for (const Expected& e : kHelpEngine) {
        Outcome o = Call(help, e.name, {Str(u"k")});
        EXPECT_EQ(o.hr, S_OK) << Utf16ToUtf8(e.name);
        EXPECT_EQ(o.value.vt, VT_EMPTY);
    }
}

// Shows that the trace line is written even though the call itself can do nothing. The trace
// switch is global, so it is restored before the expectations.
TEST_F(ApplicationObject, ShowHelpIsFalseWithoutTheHelpEngineAndStillTraces)
{
    const int saved = g_bTraceScripts;
    g_bTraceScripts = 1;
    Outcome o = Call(app, u"showHelp", {Str(u"word"), Str(u"tab")});
    g_bTraceScripts = saved;
    EXPECT_EQ(o.value.vt, VT_BOOL);
    EXPECT_FALSE(o.Bool());
    // The third parameter was left out of the call, yet it keeps its place in the trace: the text
    // after the second comma is empty.
    EXPECT_EQ(out, u"Trace: Application::showHelp(word,tab,)\r\n");
}

TEST_F(ApplicationObject, UserNameFallsBackToTheLoginNameWithoutStoringIt)
{
    // No application object: nothing stored, the login name answers.
    const std::u16string name = Call(app, u"userName").Text();
    EXPECT_FALSE(name.empty());
    // The organisation has no such fallback, so with nothing stored it is an empty text.
    EXPECT_EQ(Call(app, u"userOrganization").Text(), u"");
}

TEST_F(ApplicationObject, DataPathKeepsTheOldFolderWhenTheNewOneCannotBeMade)
{
    const CString saved = g_dataPath;
    std::vector<CString> boxes;
    // The handler answers in place of a real message box, which would wait for a user. It stores
    // into the local vector boxes, so it must be removed before this test returns.
    AppServices::SetMessageBoxHandler([&](const CString& text, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    g_dataPath = U(dir).c_str();
    // A file where a folder of the path must go: the folder cannot be made.
    std::ofstream(dir / "file") << "x";
    // "file" is an ordinary file, so "data" cannot be created beneath it, whatever rights the user
    // has.
    const std::u16string bad = U(dir / "file" / "data");
    Put(app, u"dataPath", Str(bad));
    EXPECT_EQ(std::u16string(g_dataPath.GetString()), U(dir));
    // Exactly one message is expected, and the ASSERT also guards the access to boxes[0] on the
    // next line.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::u16string(boxes[0].GetString()), u"The Data Path, \"" + bad + u"\", is not a valid path");
    // A missing folder is made with its parents; one trailing separator goes.
    const std::u16string good = U(dir / "a" / "b");
    // The path is given with a trailing '/' and expected back without it. Neither "a" nor "b"
    // exists yet, so this also covers making more than one level.
    Put(app, u"dataPath", Str(good + u"/"));
    EXPECT_EQ(std::u16string(g_dataPath.GetString()), good);
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
    EXPECT_EQ(Call(app, u"dataPath").Text(), good);
    AppServices::SetMessageBoxHandler(nullptr);
    g_dataPath = saved;
}

// A settings tree by name lives in a ".map.prop" file of the data folder (of
// its Solution folder when asked); an empty name gives a tree in memory.
TEST_F(ApplicationObject, PropertyTreesByName)
{
    const CString saved = g_dataPath;
    g_dataPath = U(dir).c_str();
    // The rows cover a plain name, the Solution flag, a name that already ends in ".map.prop", an
    // empty name and no argument at all. The last two must behave the same.
    const struct {
        std::vector<VARIANT> args;
        fs::path file; // empty: no file
    } cases[] = {
        {{Str(u"Tools")}, dir / "Tools.map.prop"},
        {{Str(u"Build"), Bool(true)}, dir / "Solution" / "Build.map.prop"},
        {{Str(u"Named.map.prop")}, dir / "Named.map.prop"},
        {{Str(u"")}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        Outcome tree = Call(app, u"getPropertyTree", c.args);
        ASSERT_NE(tree.Object(), nullptr);
        EXPECT_EQ(Call(tree.Object(), u"type").Text(), u"PropertyTree");
        // The item gives the tree something to keep, and the file is looked for after it has been
        // added. The order matters for rows that expect a file on disk.
        Call(tree.Object(), u"addLabelItem", {Str(u"item"), Str(u"Item"), Str(u"")});
        // isDefined tells a tree that belongs to a file from one that exists in memory alone, so
        // it must agree with whether the row names a file.
        EXPECT_EQ(Call(tree.Object(), u"isDefined").Bool(), !c.file.empty());
        if (!c.file.empty()) EXPECT_TRUE(fs::exists(c.file));
    }
    // A name that already carries the ending must not get it a second time.
    EXPECT_FALSE(fs::exists(dir / "Named.map.prop.map.prop"));
    g_dataPath = saved;
}

// Writes through workingDirectory and reads through MyProjectsDirectory, so it also shows that the
// two names stand for one setting.
TEST_F(ApplicationObject, FoldersThatDoNotExistAreIgnored)
{
    const CString saved = g_myProjectsPath;
    g_myProjectsPath = U(dir).c_str();
    // A missing folder and an empty text leave the setting as it was. The same folder with a
    // trailing '/' is accepted and loses the separator, so the expected value is the same in the
    // three rows and their order does not matter.
    const struct {
        std::u16string value;
        std::u16string after;
    } kRows[] = {
        {U(dir / "missing"), U(dir)},
        {U(dir) + u"/", U(dir)},
        {u"", U(dir)},
    };
    for (const auto& row : kRows) {
        Put(app, u"workingDirectory", Str(row.value));
        EXPECT_EQ(Call(app, u"MyProjectsDirectory").Text(), row.after) << Utf16ToUtf8(row.value);
    }
    g_myProjectsPath = saved;
}

TEST_F(ApplicationObject, ThePanelLockIsReleasedByUnlockAndByAScriptError)
{
    Call(app, u"lockWorkspacePanelUpdate", {Bool(true)});
    ASSERT_TRUE(WorkspacePanelUpdateLocked());
    // The event is the lock as other threads see it: unsignalled while updates are locked,
    // signalled once they may go on. A wait of 0 only asks for its state and does not block.
    HANDLE event = WorkspacePanelUpdateEvent();
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    Call(app, u"lockWorkspacePanelUpdate", {Bool(false)});
    EXPECT_FALSE(WorkspacePanelUpdateLocked());
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // Unlocking twice changes nothing; locking again blocks the waiters again.
    Call(app, u"lockWorkspacePanelUpdate", {Bool(false)});
    Call(app, u"lockWorkspacePanelUpdate", {Bool(true)});
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // The lock outlives the Application object, so it is released by hand to keep later tests from
    // starting locked.
    LockWorkspacePanelUpdate(false);
}

// Events: each reader takes a value once; a new set re-arms every reader.
TEST_F(ApplicationObject, EventsAreTakenOncePerReaderAndSet)
{
    // The steps form one sequence, and the result of a step depends on those before it. Reader a
    // finds nothing, takes "one" once and then finds nothing; b can still take "one" for itself.
    // After "two" is set both may read again. The name "E" finds nothing because event names are
    // case-sensitive, and the reader named "$$EVENT$$" gets nothing although a value is set.
    const struct {
        const char16_t* action; // "set" or "get"
        const char16_t* name;
        const char16_t* argument; // the value or the reader
        const char16_t* expected; // for a get; null: empty
    } kSteps[] = {
        {u"get", u"e", u"a", nullptr},          {u"set", u"e", u"one", nullptr},
        {u"get", u"e", u"a", u"one"},           {u"get", u"e", u"a", nullptr},
        {u"get", u"e", u"b", u"one"},           {u"get", u"e", u"$$EVENT$$", nullptr},
        {u"get", u"E", u"c", nullptr},          {u"set", u"e", u"two", nullptr},
        {u"get", u"e", u"a", u"two"},           {u"get", u"e", u"b", u"two"},
        {u"get", u"e", u"b", nullptr},          {u"get", u"other", u"a", nullptr},
    };
    int step = 0;
    for (const auto& s : kSteps) {
        SCOPED_TRACE(step++);
        if (std::u16string(s.action) == u"set") {
            Call(app, u"setEvent", {Str(s.name), Str(s.argument)});
            continue;
        }
        Outcome o = Call(app, u"getEvent", {Str(s.name), Str(s.argument)});
        // A null expectation means there was nothing for this reader, which has to be an empty
        // variant.
        if (s.expected) EXPECT_EQ(o.Text(), s.expected);
        else EXPECT_EQ(o.value.vt, VT_EMPTY);
    }
    // A page object shares the table, and a 1 MB value goes through whole.
    const std::u16string big(1 << 20, u'v');
    Call(app, u"setEvent", {Str(u"big"), Str(big)});
    // The value was set through the full object and is read through the page's: getEvent is not a
    // restricted member. Its length is 1 << 20, or 1,048,576 characters.
    EXPECT_EQ(Call(page, u"getEvent", {Str(u"big"), Str(u"p")}).Text(), big);
}

TEST_F(ApplicationObject, NotificationScriptsAreKeptInOrderWithDuplicates)
{
    // The two files are never created. Registering stores the path and succeeds without them.
    const std::u16string a = U(dir / "a.script"), b = U(dir / "b.script");
    EXPECT_TRUE(Call(app, u"registerNotify", {Str(a), Str(u"n")}).Bool());
    EXPECT_TRUE(Call(app, u"registerNotify", {Str(b), Str(u"n")}).Bool());
    EXPECT_TRUE(Call(app, u"registerNotify", {Str(a), Str(u"n")}).Bool());
    EXPECT_EQ(NotifyScriptsOf(u"n"), (std::vector<std::u16string>{a, b, a}));
    // One unregister removes one entry; names and paths compare exactly.
    EXPECT_TRUE(Call(app, u"unregisterNotify", {Str(a), Str(u"n")}).Bool());
    // The entry removed is the earliest match: from a, b, a the first a goes and leaves b, a.
    // Removing the last one would have left a, b.
    EXPECT_EQ(NotifyScriptsOf(u"n"), (std::vector<std::u16string>{b, a}));
    // The three refusals differ from a real entry in one thing each: the letter case of the
    // notification name, the letter case of the path, and a name that was not registered. They
    // answer false and raise no error.
    EXPECT_FALSE(Call(app, u"unregisterNotify", {Str(a), Str(u"N")}).Bool());
    EXPECT_FALSE(Call(app, u"unregisterNotify", {Str(U(dir / "A.script")), Str(u"n")}).Bool());
    EXPECT_FALSE(Call(app, u"unregisterNotify", {Str(a), Str(u"never")}).Bool());
}

// Eight threads use both tables at once while this thread reads them.
TEST_F(ApplicationObject, TheTablesHoldUnderManyThreads)
{
    std::vector<std::thread> workers;
    // Counts the values taken by the workers. It is atomic because eight threads add to it.
    std::atomic<int> taken{0};
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([&, t] {
            // COM has to be started on each thread that uses it, and is closed again on the same
            // thread below.
            CoInitialize(nullptr);
            // Gives the readers r0 to r7. The name is made from a single digit, so more than ten
            // threads would need another way of naming them.
            const std::u16string reader = u"r" + std::u16string(1, char16_t(u'0' + t));
            for (int i = 0; i < 200; ++i) {
                // The workers write the same event but read it under their own names, so they
                // compete for the stored value and not for each other's turn to read.
                Call(app, u"setEvent", {Str(u"shared"), Int(i)});
                Outcome o = Call(app, u"getEvent", {Str(u"shared"), Str(reader)});
                if (o.value.vt == VT_I4) ++taken;
                // Each worker registers and removes an entry of its own name, so its removal
                // cannot take another worker's entry and the list must be empty at the end.
                Call(app, u"registerNotify", {Str(reader), Str(u"busy")});
                Call(app, u"unregisterNotify", {Str(reader), Str(u"busy")});
            }
            CoUninitialize();
        });
    }
    for (int i = 0; i < 500; ++i) {
        (void)NotifyScriptsOf(u"busy");
        // The value comes back as a variant that this thread owns, so it is cleared in each round.
        VARIANT v = GetScriptEvent(u"shared", u"main");
        VariantClear(&v);
    }
    // The workers use taken and app by reference, so they must have ended before the count is read
    // and before the test returns.
    for (auto& w : workers) w.join();
    // A lower bound is enough here: there are 8 × 200 = 1600 reads at most, and the test is about
    // the tables holding together, not about who reads which value.
    EXPECT_GT(taken.load(), 0);
    EXPECT_TRUE(NotifyScriptsOf(u"busy").empty());
}

// Follows a notification from registration to the script's own function. The script reports back
// through a second notification name, "told", which is never dispatched, so its entries merely
// pile up as a record.
TEST_F(ApplicationObject, DispatchNotificationRunsEachRegistrationAndNothingWhileClosing)
{
    // Each run of OnNotify leaves one entry under "told", with the name and value it got.
    const fs::path script = dir / "n.script";
    std::ofstream(script) << "!!script\nfunction OnNotify(name, value) {\n"
                             "  Application.registerNotify(name + '=' + value, 'told');\n"
                             "}\n!!/script\n";
    const std::u16string path = U(script);
    // The same script is registered twice on purpose: duplicates are kept, so one notification
    // must run it twice.
    Call(app, u"registerNotify", {Str(path), Str(u"editor.saved")});
    Call(app, u"registerNotify", {Str(path), Str(u"editor.saved")});
    // Passed by pointer to three dispatches and still owned by the test, which clears it at the
    // end.
    VARIANT value = Str(u"v");
    CXApplication::DispatchNotification(u"editor.saved", &value);
    EXPECT_EQ(NotifyScriptsOf(u"told"), (std::vector<std::u16string>{u"editor.saved=v", u"editor.saved=v"}));
    // One unregister removes one of the two runs.
    Call(app, u"unregisterNotify", {Str(path), Str(u"editor.saved")});
    CXApplication::DispatchNotification(u"editor.saved", &value);
    // Two entries from the first dispatch and one from the second make three.
    EXPECT_EQ(NotifyScriptsOf(u"told").size(), 3u);
    // Once closing began nobody is told.
    g_bShuttingDown = 1;
    CXApplication::DispatchNotification(u"editor.saved", &value);
    // The flag belongs to the whole program, so it is cleared before the expectation; left set, it
    // would silence notifications in later tests.
    g_bShuttingDown = 0;
    EXPECT_EQ(NotifyScriptsOf(u"told").size(), 3u);
    VariantClear(&value);
}

TEST_F(ApplicationObject, RegistryValuesAndBadHives)
{
    // The process number in the key keeps test programs that run at the same time from sharing
    // values. The tree is deleted at the end of the test.
    const std::u16string key = u"Software\\VeskTest\\App" + vesk::Utf8ToUtf16(std::to_string(::getpid()));
    EXPECT_TRUE(Call(app, u"setRegistryValue", {Str(u"HKEY_CURRENT_USER"), Str(key), Str(u"v"), Str(u"text")}).Bool());
    EXPECT_EQ(Call(app, u"getRegistryValue", {Str(u"HKEY_CURRENT_USER"), Str(key), Str(u"v")}).Text(), u"text");
    // The long names in any letter case reach their hive.
    for (const char16_t* hive : {u"hkey_current_user", u"Hkey_Current_User"}) {
        SCOPED_TRACE(Utf16ToUtf8(hive));
        EXPECT_EQ(Call(app, u"getRegistryValue", {Str(hive), Str(key), Str(u"v")}).Text(), u"text");
    }
    // The loop above covers reading with a differently written hive name; this covers writing,
    // checked by reading back through the usual spelling.
    EXPECT_TRUE(Call(app, u"setRegistryValue", {Str(u"hkey_current_user"), Str(key), Str(u"w"), Str(u"lower")}).Bool());
    EXPECT_EQ(Call(app, u"getRegistryValue", {Str(u"HKEY_CURRENT_USER"), Str(key), Str(u"w")}).Text(), u"lower");
    // Short hive names and others are refused: false on write, empty on read.
    for (const char16_t* hive : {u"HKCU", u"HKEY_USERS", u"", u"HKEY_CURRENT_USERS"}) {
        SCOPED_TRACE(Utf16ToUtf8(hive));
        // A hive must match as a whole name: HKEY_CURRENT_USERS, one letter too long, is refused
        // just like the short HKCU.
        EXPECT_FALSE(Call(app, u"setRegistryValue", {Str(hive), Str(key), Str(u"v"), Str(u"x")}).Bool());
        EXPECT_EQ(Call(app, u"getRegistryValue", {Str(hive), Str(key), Str(u"v")}).Text(), u"");
    }
    // Huge names and values: an answer, no crash.
    const std::u16string huge(100000, u'k');
    // The result is not looked at, because either answer is acceptable for a value name of 100,000
    // characters. What counts is that the following read still works.
    Call(app, u"setRegistryValue", {Str(u"HKEY_CURRENT_USER"), Str(key), Str(huge), Str(huge)});
    EXPECT_EQ(Call(app, u"getRegistryValue", {Str(u"HKEY_CURRENT_USER"), Str(key), Str(u"missing")}).Text(), u"");
    // The subkeys as a List.
    Call(app, u"setRegistryValue", {Str(u"HKEY_CURRENT_USER"), Str(key + u"\\child"), Str(u""), Str(u"d")});
    // The values written earlier are not subkeys, so "child" is the single entry in the list.
    Outcome list = Call(app, u"getRegistrySubkeys", {Str(u"HKEY_CURRENT_USER"), Str(key)});
    ASSERT_NE(list.Object(), nullptr);
    EXPECT_EQ(Call(list.Object(), u"count").Long(), 1);
    // A refused hive gives an empty variant here, not an empty List, so a script has to test the
    // result before using it.
    EXPECT_EQ(Call(app, u"getRegistrySubkeys", {Str(u"HKCU"), Str(key)}).value.vt, VT_EMPTY);
    // Deletes the key together with the child made above.
    RegDeleteTree(HKEY_CURRENT_USER, key.c_str());
}

// The last shown window of a class comes forward: letter case does not
// count, a hidden one is not found, a minimised one is restored.
TEST_F(ApplicationObject, ActivateApplicationBringsTheLastShownWindowOfTheClassForward)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.lpszClassName = u"VeskActivateTarget";
    ::RegisterClass(&wc);
    // Belongs to the class searched for but lacks WS_VISIBLE, so a search that ignored visibility
    // could pick it.
    const HWND hidden = ::CreateWindowEx(0, u"VeskActivateTarget", u"hidden", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80,
                                         nullptr, nullptr, nullptr, nullptr);
    const HWND target = ::CreateWindowEx(0, u"VeskActivateTarget", u"shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                         100, 80, nullptr, nullptr, nullptr, nullptr);
    // A window of another class takes the foreground first; otherwise the target might already be
    // in front and the test would prove nothing.
    const HWND other = ::CreateWindowEx(0, u"Static", u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 80,
                                        nullptr, nullptr, nullptr, nullptr);
    ::SetForegroundWindow(other);
    ::ShowWindow(target, SW_MINIMIZE);
    EXPECT_FALSE(Call(app, u"activateApplication", {Str(u"NoSuchClass")}).Bool());
    // A search that finds nothing must leave the foreground window where it was.
    EXPECT_EQ(::GetForegroundWindow(), other);
    EXPECT_TRUE(Call(app, u"activateApplication", {Str(u"veskactivatetarget")}).Bool());
    EXPECT_EQ(::GetForegroundWindow(), target);
    EXPECT_FALSE(::IsIconic(target));
    // Activating the class must not show its hidden window as a side effect.
    EXPECT_FALSE(::IsWindowVisible(hidden));
    ::DestroyWindow(other);
    ::DestroyWindow(target);
    ::DestroyWindow(hidden);
}

TEST_F(ApplicationObject, EnvironmentVariables)
{
    // The answer is the value the variable had before. On the first call it had none, which gives
    // an empty text; the second call gives back "one".
    EXPECT_EQ(Call(app, u"setEnvironmentVariable", {Str(u"VESK_APP_TEST"), Str(u"one")}).Text(), u"");
    EXPECT_EQ(Call(app, u"setEnvironmentVariable", {Str(u"VESK_APP_TEST"), Str(u"two")}).Text(), u"one");
    EXPECT_EQ(Call(app, u"getEnvironmentVariable", {Str(u"VESK_APP_TEST")}).Text(), u"two");
    // Reading a variable that does not exist gives an empty variant, unlike the empty text that
    // the first write returned.
    EXPECT_EQ(Call(app, u"getEnvironmentVariable", {Str(u"VESK_APP_NEVER_SET")}).value.vt, VT_EMPTY);
    // A name holding "=" is no variable name.
    EXPECT_EQ(Call(app, u"setEnvironmentVariable", {Str(u"A=B"), Str(u"x")}).value.vt, VT_EMPTY);
    ::unsetenv("VESK_APP_TEST");
}

// The private clipboard is one store shared by the full object and the page's. A page may read it,
// while setPrivateClipboard is among the members refused to it.
TEST_F(ApplicationObject, PrivateClipboardKeepsACopy)
{
    Call(app, u"setPrivateClipboard", {Str(u"kept")});
    EXPECT_EQ(Call(app, u"getPrivateClipboard").Text(), u"kept");
    EXPECT_EQ(Call(page, u"getPrivateClipboard", {Int(3)}).Text(), u"kept");
    Call(app, u"setPrivateClipboard", {Int(7)});
    // A number comes back as a number: the stored value keeps its type and is not turned into
    // text.
    EXPECT_EQ(Call(app, u"getPrivateClipboard").Long(), 7);
    // What the main window does when the clipboard's data go, or it goes.
    ClearPrivateClipboard();
    EXPECT_EQ(Call(app, u"getPrivateClipboard").value.vt, VT_EMPTY);
}

TEST_F(ApplicationObject, SpecialFoldersByName)
{
    const char* savedData = ::getenv("XDG_DATA_HOME");
    // The text is copied because the pointer from getenv may no longer be valid after setenv. From
    // here on savedData serves only to tell whether the variable was set at all.
    const std::string keep = savedData ? savedData : "";
    fs::create_directories(dir / "data");
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const std::u16string data = U(dir / "data");
    // An empty name means the same as APPDATA, and letter case does not count. Names without a
    // folder here, known or not, give an empty text and not an error, which is why the type is
    // checked as well.
    const struct {
        const char16_t* name;
        std::u16string folder;
    } kRows[] = {
        {u"", data}, {u"APPDATA", data}, {u"appData", data}, {u"BITBUCKET", u""}, {u"DRIVES", u""},
        {u"NoSuchFolder", u""}, {u"SYSTEM", u"/usr/bin"},
    };
    for (const auto& row : kRows) {
        Outcome o = Call(app, u"getFolder", {Str(row.name)});
        EXPECT_EQ(o.value.vt, VT_BSTR) << Utf16ToUtf8(row.name);
        EXPECT_EQ(o.Text(), row.folder) << Utf16ToUtf8(row.name);
    }
    if (savedData) ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST_F(ApplicationObject, NamedDirectoriesAddExpandAndList)
{
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "one" / "two");
    Call(app, u"addNamedDirectory", {Str(u"AppTestOne"), Str(U(dir / "one"))});
    Call(app, u"addNamedDirectory", {Str(u"AppTestTwo"), Str(U(dir / "one" / "two"))});
    // The part from '@' to the first separator is replaced by the folder and the rest is kept. An
    // unknown name makes the whole result empty, whereas a path without '@' comes back unchanged.
    EXPECT_EQ(Call(app, u"expandNamedDirectoryPath", {Str(u"@AppTestOne/x.txt")}).Text(), U(dir / "one" / "x.txt"));
    EXPECT_EQ(Call(app, u"expandNamedDirectoryPath", {Str(u"@AppTestNever/x.txt")}).Text(), u"");
    EXPECT_EQ(Call(app, u"expandNamedDirectoryPath", {Str(u"plain/x")}).Text(), u"plain/x");
    // The list runs against the table's order: the longer path comes first
    // in the table, so last here.
    Outcome list = Call(app, u"getNamedDirectoryList");
    ASSERT_NE(list.Object(), nullptr);
    const long count = Call(list.Object(), u"count").Long();
    std::vector<std::u16string> names;
    for (long i = 0; i < count; ++i) names.push_back(Call(list.Object(), u"item", {Int(i)}).Text());
    // Gives the position of a name, or the number of names when it is absent. The two ASSERTs
    // against count are therefore the check that both names are present, and they must precede the
    // comparison of positions.
    auto at = [&](const std::u16string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    ASSERT_LT(at(u"@AppTestOne"), count);
    ASSERT_LT(at(u"@AppTestTwo"), count);
    EXPECT_LT(at(u"@AppTestOne"), at(u"@AppTestTwo"));
    SetNamedDirectory(u"AppTestOne", u"", 0);
    SetNamedDirectory(u"AppTestTwo", u"", 0);
}

// Fixes the exact results, sixteen upper-case hex digits each, for an empty text, plain texts and
// one outside ASCII. Scripts may have stored such values, so a change in the hash must show up
// here.
TEST_F(ApplicationObject, HashVectors)
{
    const struct {
        const char16_t* text;
        const char16_t* hash;
    } kRows[] = {
        {u"", u"DD3E1D5BE64B7805"},
        {u"abc", u"32C0D24ED51C4EAE"},
        {u"Vesk Pro", u"63CEB6E6159D825A"},
        {u"\u00E9\u20AC", u"A09FD4DD3DFFBD77"},
    };
    for (const auto& row : kRows) EXPECT_EQ(Call(app, u"hash", {Str(row.text)}).Text(), row.hash);
}

TEST_F(ApplicationObject, ColourStylesTakeSixHexDigitsOrNothing)
{
    // The table of colours must be filled before a name can be looked up in it.
    EnsureBuiltinSyntaxColors();
    CSyntaxColorItem* item = FindSyntaxColor(u"comment");
    ASSERT_NE(item, nullptr);
    const COLORREF saved = item->m_color;
    // A known starting colour, so the first row can expect "#123456" as the previous value.
    item->m_color = RGB(0x12, 0x34, 0x56);
    // The rows run in order on one item, and each accepted row answers with the colour it
    // replaces. "#A0b1C2" is red, green, blue, so it becomes RGB(0xA0, 0xB1, 0xC2), which is
    // stored as 0x00C2B1A0. A refused text answers empty and changes nothing. "# 1 2 3" and
    // "#-1-2-3" have the right length but hold blanks and signs that a lenient number parser would
    // accept.
    const struct {
        const char16_t* name;
        const char16_t* colour;
        const char16_t* answer;
        COLORREF after;
    } kRows[] = {
        {u"comment", u"#A0b1C2", u"#123456", RGB(0xA0, 0xB1, 0xC2)},
        {u"comment", u"#00000G", u"", RGB(0xA0, 0xB1, 0xC2)},
        {u"comment", u"#12345", u"", RGB(0xA0, 0xB1, 0xC2)},
        {u"comment", u"#1234567", u"", RGB(0xA0, 0xB1, 0xC2)},
        {u"comment", u"A0B1C2x", u"", RGB(0xA0, 0xB1, 0xC2)},
        {u"comment", u"# 1 2 3", u"", RGB(0xA0, 0xB1, 0xC2)},
        {u"comment", u"#-1-2-3", u"", RGB(0xA0, 0xB1, 0xC2)},
        {u"no such element", u"#FFFFFF", u"", RGB(0xA0, 0xB1, 0xC2)},
        {u"comment", u"#ffffff", u"#A0B1C2", RGB(0xFF, 0xFF, 0xFF)},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(Utf16ToUtf8(row.colour));
        EXPECT_EQ(Call(app, u"setColorStyle", {Str(row.name), Str(row.colour)}).Text(), row.answer);
        EXPECT_EQ(item->m_color, row.after);
    }
    EXPECT_EQ(Call(app, u"getColorStyle", {Str(u"comment")}).Text(), u"#FFFFFF");
    EXPECT_EQ(Call(app, u"getColorStyle", {Str(u"no such element")}).Text(), u"");
    // The item belongs to the shared colour table, so its colour is put back for other tests.
    item->m_color = saved;
}

TEST_F(ApplicationObject, KeyCodesOutsideTheRangeAreRefused)
{
    // Accepted codes run from 1 to 254. The rows sit on both sides of each end: 0 and 1, 254 and
    // 255.
    const struct {
        long key;
        bool accepted;
    } kRows[] = {{0, false}, {-1, false}, {255, false}, {100000, false}, {1, true}, {254, true}};
    for (const auto& row : kRows)
        EXPECT_EQ(Call(app, u"simulateKeyPress", {Int(row.key), Bool(false), Bool(false)}).Bool(), row.accepted)
            << row.key;
    // Nothing held: no key is down afterwards, and no state for -1 or none.
    EXPECT_FALSE(Call(app, u"isKeyDown", {Int(254)}).Bool());
    EXPECT_FALSE(Call(app, u"getKeyState", {Int(-1)}).Bool());
    EXPECT_FALSE(Call(app, u"getKeyState").Bool());
}

// With no key coming, getNextKey ends at its limit even though no message
// arrives meanwhile.
TEST_F(ApplicationObject, GetNextKeyWithoutAKeyEndsEmptyAtItsLimit)
{
    std::atomic<bool> done{false};
    // The call runs on its own thread so that this one can give up after 20 seconds; made
    // directly, a call that did not end would hang the whole test run.
    std::thread watcher([&] {
        Outcome o = Call(app, u"getNextKey", {Int(50)});
        EXPECT_EQ(o.value.vt, VT_EMPTY);
        done = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_TRUE(done.load()) << "getNextKey waited past its limit";
    watcher.join();
}

// A script's own stop entry: listed under the key of the file it names,
// with the flags deciding what happens to an entry already listed there.
TEST_F(ApplicationObject, StopCommandsAndTheirFlags)
{
    const fs::path file = dir / "Loop.script";
    std::ofstream(file) << "x";
    CString key;
    // The key that the entries are listed under is worked out from the file, which has to exist by
    // now.
    ASSERT_TRUE(GetFileIdentity(U(file).c_str(), key));
    // A running operation already listed under the file's key.
    auto* running = new CStopCommand(u"Loop script", key, CStopCommand::DeferRegistration{});
    // LinkStopCommand lists an entry when its first argument is 1 and unlists it when that is 0.
    // The entry was built with its registration deferred, so it is not listed until this call.
    ASSERT_EQ(LinkStopCommand(1, reinterpret_cast<LPARAM>(running)), 1);
    // What the flags do when the file's key is already taken: with 0 the running entry stays and
    // the new object gets no key; with 2 both are listed; with 1 the new one takes the place of
    // the running one.
    const struct {
        long flags;
        bool keyed;          // the new object has the key
        bool runningListed;  // the running entry is still listed afterwards
    } kRows[] = {{0, false, true}, {2, true, true}, {1, true, false}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.flags);
        // Brings back the running entry if an earlier row removed it, so the rows can be put in
        // another order.
        if (!CStopCommand::IsRegistered(running)) LinkStopCommand(1, reinterpret_cast<LPARAM>(running));
        Outcome o = Call(app, u"newStopCommand", {Str(u"Mine"), Str(U(file)), Int(row.flags)});
        ASSERT_NE(o.Object(), nullptr);
        // Goes from the script's interface back to the C++ object in order to see its key, which
        // the calls made here do not show. The object still belongs to the outcome o.
        auto* command = static_cast<CXStopCommand*>(CCmdTarget::FromIDispatch(o.Object()));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(!command->Key().IsEmpty(), row.keyed);
        // Without a main window the program is only asked to unlist; here
        // the list is changed as its handler would.
        if (row.flags == 1 && CStopCommand::IsRegistered(running)) LinkStopCommand(0, reinterpret_cast<LPARAM>(running));
        EXPECT_EQ(CStopCommand::IsRegistered(running), row.runningListed);
        // Nobody has chosen Stop, so the loop may go on, even for the object that got no key.
        EXPECT_TRUE(Call(o.Object(), u"continueOperation").Bool());
        EXPECT_TRUE(Call(o.Object(), u"clear").Bool());
    }
    // The entry is taken out of the list before it is deleted; the other way round the list would
    // hold a pointer to freed memory.
    CStopCommand::Withdraw(running);
    delete running;
}

TEST_F(ApplicationObject, AChosenStopEntryEndsTheScriptsLoop)
{
    const fs::path file = dir / "Own.script";
    std::ofstream(file) << "x";
    Outcome o = Call(app, u"newStopCommand", {Str(u"Own"), Str(U(file))});
    auto* command = static_cast<CXStopCommand*>(CCmdTarget::FromIDispatch(o.Object()));
    ASSERT_NE(command, nullptr);
    CXStop* entry = command->Entry();
    ASSERT_NE(entry, nullptr);
    // The user's choice, as the main window makes it: Stop, then delete.
    LinkStopCommand(1, reinterpret_cast<LPARAM>(entry));
    // After this the test does not touch entry again. What follows asks the script's object, which
    // must still know that it was stopped.
    ASSERT_TRUE(StopRegisteredCommand(entry));
    EXPECT_FALSE(Call(o.Object(), u"continueOperation").Bool());
    // clear gives the same kind of answer as continueOperation: false once the user has stopped
    // the work, true if it ran to its end.
    EXPECT_FALSE(Call(o.Object(), u"clear").Bool());
    // Without a key nothing is listed and the loop always goes on.
    Outcome keyless = Call(app, u"newStopCommand", {Str(u"Free"), Str(u"")});
    EXPECT_TRUE(Call(keyless.Object(), u"continueOperation").Bool());
    EXPECT_TRUE(Call(keyless.Object(), u"clear").Bool());
}

// A scheduled call's delivery as the main window would get it.
class Scheduled : public ApplicationObject {
protected:
    // Opens the scheduler in case it was closed before, then replaces the delivery to the main
    // window by a sink that writes down each call as "function:argument".
    void SetUp() override
    {
        ApplicationObject::SetUp();
        ReopenScheduledCalls();
        SetScheduledCallSink([this](const ScheduledCall& call) {
            // The sink can be called from a scheduled call's thread while the test waits, so runs
            // is changed under the lock.
            std::lock_guard guard(lock);
            VARIANT text;
            VariantInit(&text);
            // The argument may be of any type and is turned into text for the record. The source
            // is only read; the cast is there because the function takes a pointer that is not
            // const.
            VariantChangeType(&text, const_cast<VARIANT*>(&call.argument), 0, VT_BSTR);
            runs.push_back(call.functionName + u":" + (text.bstrVal ? text.bstrVal : u""));
            VariantClear(&text);
            ran.notify_all();
        });
    }
    // The order keeps threads from using things that are gone: calls still waiting are killed,
    // closing waits for their threads, and only then are the sink and the hook removed. The
    // scheduler is reopened for later tests before the base releases the objects.
    void TearDown() override
    {
        KillScheduledCalls();
        CloseScheduledCalls(); // every thread ended: nothing outlives the test
        SetScheduledCallSink(nullptr);
        SetScheduledCallStartHook(nullptr);
        ReopenScheduledCalls();
        ApplicationObject::TearDown();
    }
    // Waits until at least count calls have been delivered and answers false after ten seconds.
    // Checking the size inside the wait covers a call that was delivered before the wait began.
    bool WaitForRuns(size_t count)
    {
        std::unique_lock guard(lock);
        return ran.wait_for(guard, std::chrono::seconds(10), [&] { return runs.size() >= count; });
    }
    bool WaitForNoThreads()
    {
        // A killed call's thread ends when the scheduler next looks at it; under a loaded test
        // run that can take far longer than a fixed number of yields, so bound it by time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ScheduledCallsPending() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        return ScheduledCallsPending() == 0;
    }
    // Guards runs; ran is signalled after an entry has been added.
    std::mutex lock;
    std::condition_variable ran;
    std::vector<std::u16string> runs;
};

TEST_F(Scheduled, ACallNoSecondsAheadRunsAtOnce)
{
    EXPECT_TRUE(Call(app, u"schedule", {Str(u"Work"), Int(0), Str(u"1"), Str(u"s.script")}).Bool());
    ASSERT_TRUE(WaitForRuns(1));
    EXPECT_EQ(runs[0], u"Work:1");
}

TEST_F(Scheduled, OddArgumentsScheduleNothing)
{
    // The callback has to be a text. A number, a fraction, a flag and an empty variant are
    // answered with false and no error, and no call may be left pending.
    const struct {
        VARIANT callback;
        bool accepted;
    } kRows[] = {
        {Int(5), false}, {Dbl(1.5), false}, {Bool(true), false}, {VARIANT{}, false},
    };
    for (const auto& row : kRows)
        EXPECT_EQ(Call(app, u"schedule", {row.callback, Int(0)}).Bool(), row.accepted) << row.callback.vt;
    EXPECT_TRUE(WaitForNoThreads());
    EXPECT_TRUE(runs.empty());
}

// Seconds become whole milliseconds in 32 bits. 1.5 gives 1500. 4294968 seconds would be
// 4,294,968,000, just above the largest value 4,294,967,295; wrapped round it would be 704 and
// fire almost at once, so it is held at the maximum. Negative values and not-a-number become 0.
TEST_F(Scheduled, DelaysAreClampedNotWrapped)
{
    const struct {
        double seconds;
        uint32_t delay;
    } kRows[] = {
        {0, 0}, {-5, 0}, {1.5, 1500}, {4294968.0, 0xFFFFFFFFu}, {1e300, 0xFFFFFFFFu}, {std::nan(""), 0},
    };
    for (const auto& row : kRows) EXPECT_EQ(ScheduleDelay(row.seconds), row.delay) << row.seconds;
}

TEST_F(Scheduled, KilledCallsNeverRunAndLaterOnesDo)
{
    EXPECT_TRUE(Call(app, u"schedule", {Str(u"Late"), Int(3600), Str(u"a")}).Bool());
    // A delay far beyond 32 bits of milliseconds: it must be held at the maximum and wait, not run
    // early.
    EXPECT_TRUE(Call(app, u"schedule", {Str(u"Late"), Dbl(1e12), Str(u"b")}).Bool());
    Call(app, u"killScheduledEvents");
    EXPECT_TRUE(WaitForNoThreads());
    // Killing affects the calls made up to then and does not close the scheduler. The record
    // afterwards holds "Now:c" alone, so neither of the late calls got through.
    EXPECT_TRUE(Call(app, u"schedule", {Str(u"Now"), Int(0), Str(u"c")}).Bool());
    ASSERT_TRUE(WaitForRuns(1));
    EXPECT_EQ(runs, (std::vector<std::u16string>{u"Now:c"}));
}

// A kill made before a call's thread begins to wait still stops the call.
TEST_F(Scheduled, AKillBeforeTheThreadWaitsStillStopsIt)
{
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> held{0};
    // The hook stops the call's thread before it starts to wait. It uses locals of this test by
    // reference, so the thread must have ended before they go out of scope; WaitForNoThreads below
    // waits for that.
    SetScheduledCallStartHook([&] {
        ++held;
        std::unique_lock guard(gate);
        opened.wait(guard, [&] { return open; });
    });
    EXPECT_TRUE(Call(app, u"schedule", {Str(u"Held"), Int(0), Str(u"x")}).Bool());
    // Waits until the thread has reached the hook, with a limit on the tries. Killing earlier
    // would not prove that the kill fell into the gap before the wait.
    for (int i = 0; i < 100000 && held.load() == 0; ++i) std::this_thread::yield();
    ASSERT_EQ(held.load(), 1);
    Call(app, u"killScheduledEvents");
    {
        // open is changed under the same mutex the hook waits with, so the thread cannot miss the
        // change between its check and its sleep.
        std::lock_guard guard(gate);
        open = true;
    }
    opened.notify_all();
    EXPECT_TRUE(WaitForNoThreads());
    EXPECT_TRUE(runs.empty());
}

TEST_F(Scheduled, NothingRunsOnceClosingBegan)
{
    EXPECT_TRUE(Call(app, u"schedule", {Str(u"Waiting"), Int(3600), Str(u"a")}).Bool());
    g_bShuttingDown = 1;
    // A new call is turned down with false once closing has begun, even one that is due at once.
    EXPECT_FALSE(Call(app, u"schedule", {Str(u"New"), Int(0), Str(u"b")}).Bool());
    KillScheduledCalls(); // what the main window's close does
    // The result is kept so that the global flag can be reset before any expectation is evaluated.
    const bool ended = WaitForNoThreads();
    g_bShuttingDown = 0;
    EXPECT_TRUE(ended);
    EXPECT_TRUE(runs.empty());
}

TEST_F(Scheduled, APageMayNotSchedule)
{
    Outcome o = Call(page, u"schedule", {Str(u"F"), Int(0)});
    EXPECT_EQ(o.error, u"Application.schedule() is not allowed for this page");
    // The refusal comes before anything is started: no thread is left waiting.
    EXPECT_EQ(ScheduledCallsPending(), 0);
}

// Scripts reach the one shared object by its name.
class ApplicationScripts : public HostScriptRunner {};

TEST_F(ApplicationScripts, ScriptsPassEventsThroughTheSharedObject)
{
    // The three scripts are run one after the other and share nothing but the Application object,
    // so the event is what carries the text between them.
    EXPECT_EQ(Run("set.script", Js("Application.setEvent('ready', 'from one'); return Application.type;")), "Application");
    // The same reader asks twice. The first read takes the value, and the second gives something
    // that equals null in script, hence "from one|true".
    EXPECT_EQ(Run("get.script", Js("return Application.getEvent('ready', 'two') + '|' + "
                              "(Application.getEvent('ready', 'two') == null);")),
              "from one|true");
    // A script in the other language, reading under a new name, still gets the value that reader
    // "two" has already taken.
    EXPECT_EQ(Run("vb.script", "!!script language = VBScript\nFunction Test()\n"
                           "Test = Application.getEvent(\"ready\", \"three\")\nEnd Function\n!!/script\n"),
              "from one");
    // This fixture does not share the clean-up of ApplicationObject, so the event is cleared here.
    ClearScriptEvents();
}

// A script that fails while it holds the panel lock cannot release it any more, so the error
// itself must do so; otherwise threads waiting for the panel would stay blocked.
TEST_F(ApplicationScripts, AScriptErrorLetsThePanelUpdatesGo)
{
    const std::string answer = Run("lock.script", Js("Application.lockWorkspacePanelUpdate(true);\n"
                                                     "throw new Error('failed while holding the lock');"));
    EXPECT_NE(answer.find("<error>"), std::string::npos) << answer;
    EXPECT_FALSE(WorkspacePanelUpdateLocked());
    ASSERT_NE(WorkspacePanelUpdateEvent(), nullptr);
    // Checks the event besides the flag, because the event is what waiting threads depend on.
    EXPECT_EQ(::WaitForSingleObject(WorkspacePanelUpdateEvent(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // A script that ends well keeps its lock.
    EXPECT_EQ(Run("keep.script", Js("Application.lockWorkspacePanelUpdate(true); return 'held';")), "held");
    // Ending normally is not an error, so the lock stays with the program for a later script to
    // release, and the test has to let it go itself.
    EXPECT_TRUE(WorkspacePanelUpdateLocked());
    LockWorkspacePanelUpdate(false);
}

} // namespace
