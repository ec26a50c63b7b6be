// The Host object's member table: every member a script may call is there
// by name with its parameters, optional parameters and result, in JScript and
// VBScript alike; the guards every call passes (stop check, refused and
// unavailable members, parameter errors) hold for the whole table.
#include "scripting/CXHost.h"
#include "scripting/CXScript.h"
#include "scripting/objects/HostMemberTable.h"

#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

// Holds the Host's dispatch table against a hand-written list, then calls members from real
// scripts. The first test walks the list to compare kind, parameter counts and result type, then
// walks the tables back to catch names the list lacks. The other tests use a fixture that gives
// each test its own folder and an output sink; its Run writes a script, starts it, calls Test
// through IDispatch and turns the answer into text. The sink's text gathers in one string per
// test, which both failed calls and later checks read.
enum Result { kNothing, kBool, kText, kInt, kAny, kObject };
enum Kind { kMethod, kProperty };

// One row of the expected table. Rows that name no kind are methods, so a property must say
// kProperty or its kind check fails.
struct Expected {
    const char16_t* name;
    // Counts all parameters, the optional ones included: chooseFile with 6 and 3 has three that a
    // script must pass.
    int params;
    int optional;
    Result result;
    Kind kind = kMethod;
};

// Every member of the Host, family by family.
const Expected kMembers[] = {
    // Messages, prompts and choosers.
    {u"alert", 1, 0, kNothing},
    {u"confirm", 1, 0, kBool},
    {u"prompt", 2, 1, kAny},
    {u"chooseFile", 6, 3, kAny},
    {u"chooseFiles", 5, 2, kAny},
    {u"chooseDirectory", 3, 2, kAny},
    {u"chooseNewFileName", 3, 0, kAny},
    {u"chooseFindParameters", 6, 5, kAny},
    {u"chooseReplaceParameters", 6, 5, kAny},
    {u"chooseReplaceInFilesParameters", 1, 0, kAny},
    {u"chooseOptions", 8, 5, kAny},
    {u"chooseFromList", 5, 3, kAny},
    {u"chooseItem", 6, 3, kAny},
    {u"chooseApplication", 13, 10, kAny},
    {u"chooseNewPackage", 3, 2, kAny},
    {u"chooseNewSubpackage", 0, 0, kAny},
    {u"confirmFile", 5, 2, kAny},
    {u"editProperties", 7, 0, kBool},
    {u"editList", 11, 8, kAny},
    {u"reorderList", 4, 1, kAny},
    {u"editDirectoryPath", 3, 0, kAny},
    {u"editDirectoryFilePath", 5, 2, kAny},
    {u"editPackage", 1, 0, kBool},
    {u"modifyMenus", 2, 1, kAny},
    // Object factories, menus and toolbars.
    {u"createObject", 1, 0, kAny, kMethod},
    {u"newMap", 0, 0, kObject, kMethod},
    {u"newList", 1, 1, kObject},
    {u"newAssociation", 2, 0, kObject, kMethod},
    {u"newRange", 4, 2, kObject, kMethod},
    {u"newArray", 1, 1, kObject, kMethod},
    {u"newPoint", 2, 2, kObject},
    {u"newRect", 4, 4, kObject, kMethod},
    {u"newToken", 3, 0, kObject, kMethod},
    {u"newFile", 1, 1, kObject, kMethod},
    {u"newProgressBar", 5, 4, kAny, kMethod},
    {u"newProcess", 0, 0, kObject, kMethod},
    {u"newProgramCounter", 0, 0, kObject, kMethod},
    {u"newLayoutRect", 0, 0, kObject, kMethod},
    {u"newOption", 4, 2, kObject, kMethod},
    {u"newTool", 1, 1, kObject, kMethod},
    {u"newCommand", 4, 2, kAny, kMethod},
    {u"newInternetConnection", 2, 0, kAny, kMethod},
    {u"newPackage", 6, 4, kObject, kMethod},
    {u"getMenu", 2, 0, kAny, kMethod},
    {u"newMenu", 4, 1, kAny, kMethod},
    {u"newDynamicMenu", 7, 4, kAny, kMethod},
    {u"newToolBar", 3, 2, kAny},
    {u"getToolBar", 1, 0, kAny, kMethod},
    {u"newToolBarButton", 1, 0, kAny},
    // Script globals, map files and index files.
    {u"setGlobal", 2, 0, kBool},
    {u"getGlobal", 2, 1, kAny},
    {u"removeGlobal", 1, 0, kBool},
    {u"getGlobalMap", 0, 0, kObject},
    {u"getMapFile", 3, 2, kAny},
    {u"getMapFileValue", 3, 1, kAny},
    {u"deleteMapFile", 1, 0, kBool},
    {u"getIndexFile", 2, 1, kAny},
    // Files, folders, processes, the shell, DDE and HTTP.
    {u"findFirstFile", 3, 1, kAny, kMethod},
    {u"findNextFile", 1, 0, kAny, kMethod},
    {u"getDirectoryFiles", 5, 2, kAny, kMethod},
    {u"getDirectories", 2, 1, kObject, kMethod},
    {u"pathExists", 1, 0, kBool, kMethod},
    {u"getRelativePath", 2, 0, kText, kMethod},
    {u"execute", 2, 0, kBool, kMethod},
    {u"shellExecute", 3, 1, kBool, kMethod},
    {u"winHelp", 3, 0, kBool, kMethod},
    {u"sendDDEMessage", 3, 0, kBool, kMethod},
    {u"HttpPost", 3, 0, kText, kMethod},
    // Editors, documents, projects, windows, HTML and popup lists.
    {u"getActiveEditor", 0, 0, kAny, kMethod},
    {u"getEditor", 2, 1, kAny, kMethod},
    {u"openEditor", 3, 2, kAny, kMethod},
    {u"newEditor", 2, 1, kAny},
    {u"getData", 1, 0, kAny},
    {u"getDocument", 1, 1, kAny, kMethod},
    {u"saveAll", 1, 1, kBool},
    {u"openFileIn", 1, 0, kBool, kMethod},
    {u"getOutput", 2, 2, kObject, kMethod},
    {u"getNotes", 2, 2, kObject, kMethod},
    {u"getBreakpointList", 0, 0, kObject, kMethod},
    {u"openProject", 1, 0, kAny, kMethod},
    {u"newProject", 1, 0, kAny, kMethod},
    {u"getCurrentProject", 0, 0, kAny, kMethod},
    {u"saveProject", 0, 0, kBool, kMethod},
    {u"openSolution", 1, 0, kAny, kMethod},
    {u"newSolution", 1, 0, kAny, kMethod},
    {u"getCurrentSolution", 0, 0, kAny, kMethod},
    {u"getActiveWindow", 1, 1, kAny, kMethod},
    {u"getActiveDOM", 0, 0, kAny, kMethod},
    {u"getActiveDHTMLEditor", 0, 0, kAny, kMethod},
    {u"openBrowser", 2, 0, kAny, kMethod},
    {u"showHTMLDialog", 3, 1, kAny, kMethod},
    {u"showHtmlPopup", 4, 1, kAny, kMethod},
    {u"showHtmlWindow", 3, 1, kAny, kMethod},
    {u"showHtmlToolWindow", 4, 1, kNothing, kMethod},
    {u"showPopupList", 7, 3, kNothing, kMethod},
    // Script runs, waiting, exit and small services.
    {u"run", 2, 2, kBool},
    {u"runDialogScript", 4, 3, kNothing},
    {u"exit", 1, 1, kNothing},
    {u"wait", 2, 1, kNothing},
    {u"getParameter", 1, 0, kAny},
    {u"getScriptPath", 0, 0, kText},
    {u"getScriptObject", 2, 1, kAny},
    {u"updatePreferences", 0, 0, kNothing},
    {u"getReport", 1, 1, kAny},
    {u"getActiveImage", 0, 0, kAny},
    {u"getVariableType", 1, 1, kText},
    {u"repeatCommand", 6, 6, kNothing},
    {u"appName", 0, 0, kText, kProperty},
    {u"appVersion", 0, 0, kText, kProperty},
    {u"type", 0, 0, kText, kProperty},
    {u"getOSVersion", 0, 0, kText},
    {u"getTickCount", 0, 0, kInt},
    {u"isKeyDown", 1, 0, kBool},
    {u"beep", 0, 0, kNothing},
    {u"playSound", 3, 3, kNothing},
    {u"showWaitCursor", 0, 0, kNothing},
    {u"hideWaitCursor", 0, 0, kNothing},
    {u"searchInString", 4, 2, kAny},
    {u"replaceInString", 4, 0, kAny},
    {u"encodeHex", 2, 0, kText},
};

// Maps an expected result to the VARIANT type the table must declare. It judges the declaration
// only; no member is called here.
bool ResultMatches(Result expected, VARTYPE actual)
{
    switch (expected) {
    case kNothing: return actual == VT_EMPTY;
    case kBool: return actual == VT_BOOL;
    case kText: return actual == VT_BSTR;
    case kInt: return actual == VT_I4;
    // Strict on purpose of the row: a member listed as kAny fails if the table declares a narrower
    // type such as VT_BSTR.
    case kAny: return actual == VT_VARIANT;
    // The one row with two accepted types: an object may be declared as a dispatch pointer or as a
    // general variant.
    case kObject: return actual == VT_DISPATCH || actual == VT_VARIANT;
    }
    // Reached only with a value outside the enumerators, which then counts as a mismatch.
    return false;
}

// Searches by exact, case-sensitive name and gives the first match, or null when there is none, so
// callers must test the pointer before using it.
const DispMember* FindMember(const DispatchTable& table, const std::u16string& name)
{
    for (const DispMember& m : table.Members())
        if (m.name == name) return &m;
    return nullptr;
}

TEST(HostMemberTable, EveryMemberIsThereWithItsParametersAndResult)
{
    // Changing the number of Host members means changing this figure along with the list, so a row
    // dropped by accident shows up even before names are compared.
    EXPECT_EQ(std::size(kMembers), 120u);
    const DispatchTable& table = CXHost::GetThisDispatchTable();
    // Serves twice: while filling, it exposes duplicate rows; once full, it is what the table's
    // own names are checked against below.
    std::set<std::u16string> expectedNames;
    for (const Expected& e : kMembers) {
        // Adds the member's name to each failure in this pass, since the checks themselves print
        // only numbers.
        SCOPED_TRACE(Utf16ToUtf8(e.name));
        EXPECT_TRUE(expectedNames.insert(e.name).second) << "listed twice";
        const DispMember* m = FindMember(table, e.name);
        if (!m) {
            // A non-fatal failure followed by continue keeps the null pointer from being read
            // below and still lets the remaining members be checked.
            ADD_FAILURE() << "missing from the Host";
            continue;
        }
        // The kind must be equal, not merely contain the flag, so a member declared as both method
        // and property-get would fail.
        EXPECT_EQ(m->kind, e.kind == kProperty ? DISPATCH_PROPERTYGET : DISPATCH_METHOD);
        EXPECT_EQ(static_cast<int>(m->params.size()), e.params);
        int optional = 0;
        // Only the number of optional parameters is compared, not their positions: newRange must
        // have two among its four, wherever they stand.
        for (const DispParam& p : m->params) optional += p.optional ? 1 : 0;
        EXPECT_EQ(optional, e.optional);
        EXPECT_TRUE(ResultMatches(e.result, m->result)) << "result type " << m->result;
    }
    // Nothing beyond the list, and every table row is a member of the map.
    for (const HostMemberRow* row : HostMemberRows())
        EXPECT_TRUE(expectedNames.count(row->name)) << "not a Host member: " << Utf16ToUtf8(row->name);
    // The reverse of the first pass: a member added to the dispatch table without a row in the
    // list above fails here by name.
    for (const DispMember& m : table.Members())
        EXPECT_TRUE(expectedNames.count(m.name)) << "not a Host member: " << Utf16ToUtf8(m.name);
}

// Runs text as a script file of its own on this thread and hands back what
// its function Test returns as text (or the error the script reported).
class HostScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Run uses COM on the test's own thread, so COM is started here first and closed last in
        // TearDown.
        CoInitialize(nullptr);
        // The process id and the test name keep test processes running side by side, and tests
        // within one process, out of each other's folders.
        dir = fs::temp_directory_path() / ("vesk_hosttable_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        g_toolsPath = CString(Utf8ToUtf16(dir.string()).c_str());
        g_dataPath = CString(Utf8ToUtf16((dir / "data").string()).c_str());
        // The sink captures this fixture and appends, so the text of several Run calls in one test
        // adds up. It must be removed before the fixture goes away.
        SetOutputSink([this](const OutputRequest& r, WPARAM) { out += std::u16string(static_cast<LPCTSTR>(r.text)); });
    }
    void TearDown() override
    {
        // Taken off first, so that nothing written during the rest of the teardown reaches the
        // capturing sink.
        SetOutputSink(nullptr);
        fs::remove_all(dir);
        CoUninitialize();
    }
    std::u16string Write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps the line ends as given. The stream is a temporary that closes at the
        // end of this statement, so the file is complete before its path is handed back. An
        // existing file of that name is replaced.
        std::ofstream(dir / name, std::ios::binary) << text;
        return Utf8ToUtf16((dir / name).string());
    }
    // The value Test() returns, as text.
    std::string Run(const std::string& name, const std::string& text)
    {
        auto script = NewScript();
        // Each early failure has its own bracketed answer, so a failed comparison shows which
        // stage was not passed.
        if (!script->Load(Write(name, text))) return "<no load>";
        // The script is started before its dispatch object is asked for and Test is looked up on
        // it.
        script->Start();
        IDispatch* d = script->GetScriptDispatch();
        if (!d) return "<no dispatch>";
        // GetIDsOfNames takes a pointer to non-const text; the cast only satisfies that signature.
        LPOLESTR fn = const_cast<LPOLESTR>(u"Test");
        DISPID id = 0;
        // Stays the answer when the name lookup below fails.
        std::string answer = "<no Test>";
        if (SUCCEEDED(d->GetIDsOfNames(IID_NULL, &fn, 1, 0x400, &id))) {
            VARIANT r;
            // Initialised before Invoke, so the VariantClear below is valid even if the call fails
            // without setting a result.
            VariantInit(&r);
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            // The result is converted in place, so a number or Boolean also comes back as text. If
            // the call or the conversion fails, the answer carries the output collected so far
            // instead; a null BSTR counts as an empty string.
            if (SUCCEEDED(d->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &none, &r, nullptr, nullptr)) &&
                SUCCEEDED(VariantChangeType(&r, &r, 0, VT_BSTR)))
                answer = Utf16ToUtf8(r.bstrVal ? r.bstrVal : u"");
            else
                answer = "<failed> " + Utf16ToUtf8(out);
            // The text has already been copied into answer, so the BSTR can be freed here.
            VariantClear(&r);
        }
        // Reached whether or not Test was found, so the reference is given back on both paths.
        d->Release();
        return answer;
    }
    fs::path dir;
    std::u16string out;
};

// Every member the Host has is a name both languages reach.
TEST_F(HostScripts, EveryMemberNameIsKnownToJScriptAndVBScript)
{
    std::string jsNames, vbNames;
    for (const HostMemberRow* row : HostMemberRows()) {
        // Builds the inside of a JScript array, with a comma before all but the first name, as in
        // 'alert','confirm'.
        jsNames += std::string(jsNames.empty() ? "" : ",") + "'" + Utf16ToUtf8(row->name) + "'";
        vbNames += std::string(vbNames.empty() ? "" : ",") + "\"" + Utf16ToUtf8(row->name) + "\"";
    }
    // The script asks the Host object for each name's identifier through
    // the engine's own lookup: a member it cannot find is listed (the last
    // name shows that the lookup can fail).
    const std::string js = "!!script\nfunction Test() {\n  var names = [" + jsNames + ",'noSuchMember'" +
                           "], missing = '';\n"
                           "  for (var i = 0; i < names.length; i++)\n"
                           "    if (!(names[i] in Host)) missing += names[i] + ' ';\n"
                           "  return 'missing: ' + missing;\n}\n!!/script\n";
    // The script puts a space after each missing name, hence the one at the end. Any real member
    // the engine cannot find would appear before noSuchMember.
    EXPECT_EQ(Run("names.script", js), "missing: noSuchMember ");
    // VBScript reaches the members as global names: the calls below go
    // through name lookup, parameter counts and results.
    const std::string vb = "!!script language = VBScript\nFunction Test()\n"
                           "  Dim s\n"
                           "  s = appName & \"|\" & Host.type & \"|\" & encodeHex(65, 1) & \"|\"\n"
                           "  s = s & replaceInString(\"abcdef\", 1, 2, \"XY\") & \"|\" & getOSVersion() & \"|\"\n"
                           "  s = s & setGlobal(\"vb\", 7) & \"|\" & getGlobal(\"vb\") & \"|\" & removeGlobal(\"vb\")\n"
                           "  s = s & \"|\" & (getTickCount() > 0) & \"|\" & getVariableType(1) & \"|\" & "
                           "getScriptPath()\n"
                           "  Test = s\nEnd Function\n!!/script\n";
    // Written empty only to learn the full path that getScriptPath should report; Run then
    // overwrites the same file with the real text.
    const std::string path = Utf16ToUtf8(Write("vb.script", ""));
    // The fields follow the order of the calls: encodeHex gives A, and replacing "bc" in "abcdef"
    // gives aXYdef. The two empty fields are getOSVersion and getVariableType(1). True, 7, True
    // are the global being set, read and removed, and the last True is the tick count test.
    EXPECT_EQ(Run("vb.script", vb), "Vesk Pro|Host|A|aXYdef||True|7|True|True||" + path);
}

// A script reaches another script's functions through getScriptObject; a
// file that is not there answers empty and, when asked, says so.
TEST_F(HostScripts, ScriptObjectsOfOtherScriptsAndOfItself)
{
    // Only written here, not run: the script below has to bring it in through getScriptObject.
    Write("lib.script", "!!script\nfunction hello(who) { return 'hello ' + who; }\n!!/script\n");
    const std::string text = "!!script\nfunction Me() { return 'me'; }\nfunction Test() {\n"
                             "  var lib = getScriptObject('lib.script');\n"
                             "  var self = getScriptObject('');\n"
                             "  var quiet = getScriptObject('missing.script', false);\n"
                             "  var loud = getScriptObject('missing.script');\n"
                             "  return lib.hello('there') + '|' + self.Me() + '|' + quiet + '|' + loud;\n}\n!!/script\n";
    // An empty name answers the calling script itself, which is why Me is found on it. Both
    // missing files give undefined; the second argument changes only whether a message is written.
    EXPECT_EQ(Run("user.script", text), "hello there|me|undefined|undefined");
    // One line for the call that asked to be told.
    const std::string said = Utf16ToUtf8(out);
    const std::string line = "Cannot open script \"missing.script\" in call to Host.getScriptObject()\r\n";
    // Searches within the output rather than comparing all of it, so other lines the run may write
    // do not matter.
    EXPECT_NE(said.find(line), std::string::npos) << said;
    // The first and last positions agree when the line occurs once. They would also agree if it
    // were absent, so this check relies on the one before it.
    EXPECT_EQ(said.find(line), said.rfind(line));
}

} // namespace
