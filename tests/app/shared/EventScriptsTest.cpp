/*
 * Runs real handler scripts and checks which of them ran, with what arguments, and how their
 * answers are taken. Scripts are written below a temporary Tools folder and report through a
 * shared trail object that they create as an ActiveX object; tests then compare the collected
 * lines. Output lines and message boxes are caught by the fixture as well. Much of the state is
 * global, such as the tools path and the start-up and shut-down flags, so TearDown restores it
 * before the next test.
 */
#include "tests/app/TestMainFrame.h"

#include "app/shell/AppFolders.h"
#include "app/shared/AppServices.h"
#include "app/shared/EventScripts.h"
#include "app/shell/CStopCommand.h"
#include "tests/platform/base/TempTree.h"
#include "platform/base/utf.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CDocument.h"
#include "platform/win/menus/menus.h"
#include "scripting/HostScriptData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// What the handler scripts did: they reach it as new ActiveXObject("VeskTest.Trail").
class TrailObject : public DispatchObject {
public:
    TrailObject()
    {
        Table().Method(u"Add", 1, VT_EMPTY, {DispParam{VT_BSTR}}, [this](DispCall& c) {
            // A handler may run on another thread than the test that reads the trail, so both
            // sides take the lock.
            std::lock_guard g(lock);
            // The length comes from the BSTR itself, so text with a zero inside would not be cut.
            trail.push_back(vesk::Utf16ToUtf8(std::u16string(c.Arg(0).bstrVal, SysStringLen(c.Arg(0).bstrVal))));
        });
    }
    std::vector<std::string> Take()
    {
        std::lock_guard g(lock);
        // Taking the lines also empties the trail, so a later check sees only what was added
        // since.
        return std::exchange(trail, {});
    }
    std::mutex lock;
    std::vector<std::string> trail;
};

constexpr CLSID kTrailClsid = {0x5a1b2c3d, 0x0001, 0x4e5f, {0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};

class EventScriptsTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        CoInitialize(nullptr);
        savedTools_ = g_toolsPath;
        // Relative script paths are resolved against this folder. The earlier value is saved first
        // so that TearDown can restore it.
        g_toolsPath = P("Tools").c_str();
        MakeDir("Tools");
        trail = new TrailObject;
        ASSERT_EQ(S_OK, ComRegisterClass(
            kTrailClsid, u"VeskTest.Trail",
            [this](IUnknown*, REFIID riid, void** ppv) { return trail->QueryInterface(riid, ppv); }, &cookie_));
        SetOutputSink([this](const OutputRequest& r, WPARAM) {
            std::lock_guard g(outLock);
            output.push_back({U8(r.text), r.kind});
        });
        AppServices::SetMessageBoxHandler([this](const CString& text, UINT) {
            boxes.push_back(U8(text));
            return IDOK;
        });
        // The clean-up script sets this flag, and while it is set no handler runs.
        g_bScriptingShutDown = 0;
    }
    void TearDown() override
    {
        // Loaded scripts hold the trail object in their Trail variable. They have to go before the
        // class is revoked, the fixture's reference is released and COM is closed.
        ReleaseThreadScripts();
        ComRevokeClass(cookie_);
        trail->Release();
        // The sink and the box handler capture this fixture, so they must not stay installed after
        // it is gone.
        SetOutputSink({});
        AppServices::SetMessageBoxHandler({});
        SetDocumentEventFolderLookup({});
        g_toolsPath = savedTools_;
        g_bScriptingShutDown = 0;
        g_bStartupScriptDone = 0;
        g_bNoStartupScript = 0;
        CoUninitialize();
        TempTree::TearDown();
    }
    // A JScript handler file under the Tools folder.
    void Script(const std::string& rel, const std::string& body)
    {
        // Each body is preceded by a Trail variable, so the handlers can report without creating
        // the object themselves.
        MakeFile("Tools/" + rel, "!!script\nvar Trail = new ActiveXObject(\"VeskTest.Trail\");\n" + body + "\n!!/script\n");
    }
    std::vector<std::string> Output()
    {
        // Works on a copy made under the lock, because lines can arrive from a script thread.
        std::lock_guard g(outLock);
        std::vector<std::string> texts;
        for (auto& o : output) texts.push_back(o.first);
        return texts;
    }
    bool OutputHas(const std::string& part)
    {
        for (auto& t : Output())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

    TrailObject* trail = nullptr;
    std::mutex outLock;
    std::vector<std::pair<std::string, int>> output;
    std::vector<std::string> boxes;

private:
    CString savedTools_;
    DWORD cookie_ = 0;
};

TEST_F(EventScriptsTest, StartUpAndCleanUpScriptsRunInOrderAndNothingRunsAfterCleanUp)
{
    // Each handler reports its own name and its argument. The code after the slash is used, so
    // "Startup/onInit" adds "onInit(...)".
    for (const char* name : {"Startup/onInit", "Startup/onPreStartup", "Startup/onStartup", "Startup/onRestore",
                             "Startup/onPostStartup", "Cleanup/onCleanup"})
        Script(std::string("EventHandlers/") + name + ".script",
               std::string("function OnNotify(text) { Trail.Add('") + (std::strchr(name, '/') + 1) +
                   "(' + text + ')'); }");
    // This one defines OnEvent because its answer matters. The handlers above define OnNotify,
    // whose result is not used.
    Script("EventHandlers/Cleanup/onPreCleanup.script", "function OnEvent() { Trail.Add('onPreCleanup'); return true; }");
    Script("EventHandlers/File/onWarning.script", "function OnNotify(text) { Trail.Add('warning ' + text); }");

    RunInitScript();
    RunPreStartupScript();
    RunStartupScript();
    RunRestoreScript();
    RunPostStartupScript();
    EXPECT_TRUE(RunPreCleanupScript());
    // The warning handler still runs after the pre-clean-up handler. The clean-up script that
    // follows is what ends scripting.
    RunWarningScript(u"before");
    RunCleanupScript();
    // "onInit()" shows that the argument is an empty string. A missing argument would read
    // "onInit(undefined)".
    EXPECT_EQ(trail->Take(), (std::vector<std::string>{"onInit()", "onPreStartup()", "onStartup()", "onRestore()",
                                                       "onPostStartup()", "onPreCleanup", "warning before",
                                                       "onCleanup()"}));
    EXPECT_EQ(g_bStartupScriptDone, 1);
    EXPECT_EQ(g_bNoStartupScript, 0);
    EXPECT_EQ(g_bScriptingShutDown, 1);

    // After the clean-up script no handler runs, though the files are there.
    RunWarningScript(u"after");
    // With scripting shut down this still answers true, so closing is not held up, whereas a
    // notification reports that nothing ran.
    EXPECT_TRUE(RunPreCleanupScript());
    EXPECT_FALSE(RunNotifyScript(u"EventHandlers/Startup/onInit.script"));
    EXPECT_TRUE(trail->Take().empty());
    EXPECT_TRUE(Output().empty()) << Output()[0];
}

TEST_F(EventScriptsTest, MissingHandlersAreNoErrorExceptTheTwoStartUpScripts)
{
    RunInitScript();
    RunPreStartupScript();
    RunStartupScript();
    RunRestoreScript();
    RunPostStartupScript();
    const std::string missing =
        "Error: You are missing one or more script files. You will need to reinstall Vesk Pro to fix this problem\r\n";
    // Five start-up calls find no file, but only two of them complain. The others treat a missing
    // handler as normal.
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[0], std::make_pair(missing, -4));
    EXPECT_EQ(output[1], std::make_pair(missing, -4));
    EXPECT_EQ(g_bStartupScriptDone, 1) << "a missing start-up script counts as run";
    EXPECT_EQ(g_bNoStartupScript, 1);
    output.clear();

    // Neither the folder sub nor the file exists, so the expected answer comes from the text of
    // the path alone.
    CString folder(P("Tools/sub/file.txt").c_str());
    EXPECT_TRUE(RunPreCleanupScript()) << "no handler: closing goes on";
    // A missing handler means "not handled" here, the opposite of the pre-clean-up default of
    // true.
    EXPECT_FALSE(RunEventScriptBool(u"EventHandlers/File/onX.script", nullptr, nullptr, nullptr));
    EXPECT_FALSE(RunEventScript(u"", nullptr, nullptr));
    EXPECT_FALSE(RunApplicationNoticeScript(u"NoMatchFound", u""));
    EXPECT_FALSE(RunGrantUrlSecurityScript(u"http://example.org/"));
    EXPECT_FALSE(CallScriptFunctionChecked(EventScript::ProcessTargetList, nullptr, u"DisplayBrowser", nullptr,
                                           nullptr));
    EXPECT_TRUE(QueryDefaultDirectoryScript(u"open", folder, u""));
    EXPECT_EQ(U8(folder), vesk::Utf16ToUtf8(P("Tools/sub"))) << "without a script the folder part of the path";
    EXPECT_FALSE(HasNewDialogHelpTopic());
    EXPECT_TRUE(Output().empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EventScriptsTest, OnlyAnExplicitFalseFromThePreCleanUpHandlerKeepsTheProgramOpen)
{
    struct Case {
        const char* body;
        // False and 0 keep the program open. No result, null, a thrown error and a call to an
        // unknown function all let it close.
        bool mayClose;
        const char* line; // a part of an output line that must appear
    } cases[] = {
        {"return false;", false, nullptr},
        {"return 0;", false, nullptr},
        {"return true;", true, nullptr},
        {"", true, nullptr},
        {"return null;", true, nullptr},
        {"throw new Error('broken handler');", true, "broken handler"},
        {"undefinedFunction();", true, "closing goes on"},
    };
    for (const auto& c : cases) {
        ReleaseThreadScripts(); // the next case's text is read afresh
        output.clear();
        Script("EventHandlers/Cleanup/onPreCleanup.script", std::string("function OnEvent() { ") + c.body + " }");
        EXPECT_EQ(RunPreCleanupScript(), c.mayClose) << c.body;
        if (c.line) {
            EXPECT_TRUE(OutputHas(c.line)) << c.body;
            EXPECT_TRUE(OutputHas("onPreCleanup.script")) << "the error names the script";
        } else {
            // An ordinary answer, even a missing one, must not put anything in the output.
            EXPECT_TRUE(Output().empty()) << c.body;
        }
    }
    ReleaseThreadScripts();
    Script("EventHandlers/Cleanup/onPreCleanup.script", "function OnEvent( { syntax error");
    EXPECT_TRUE(RunPreCleanupScript()) << "a script that does not even load";
    EXPECT_TRUE(boxes.empty()) << "the pre-clean-up result needs no message box";
}

TEST_F(EventScriptsTest, AHandlerThatNeverEndsIsStoppedAndClosingGoesOn)
{
    TestMainFrame frame;
    Script("EventHandlers/Cleanup/onPreCleanup.script", "function OnEvent() { Trail.Add('looping'); for (;;) {} }");
    // The resolved path identifies the running handler in the list of stop commands.
    const CString key = ResolveEventScriptPath(EventScript::PreCleanup);
    // -1 means that the runner has not finished yet; 0 and 1 are the handler's answer.
    std::atomic<int> mayClose{-1};
    // The handler runs on a script thread; the user-interface thread stays
    // responsive and ends it with Tools/Stop.
    std::thread runner([&] {
        // COM is initialised per thread, so the runner does this for itself. It drops its scripts
        // before closing COM again.
        CoInitialize(nullptr);
        mayClose = RunPreCleanupScript() ? 1 : 0;
        ReleaseThreadScripts();
        CoUninitialize();
    });
    const auto start = std::chrono::steady_clock::now();
    bool stopped = false;
    while (mayClose < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        WaitWithMessages(5);
        bool running;
        {
            std::lock_guard g(trail->lock);
            // The trail is only looked at here. Take would remove the line "looping", which is
            // checked after the loop.
            running = !trail->trail.empty();
        }
        // Stopping waits until the handler has reported from inside its function and its stop
        // entry exists, so the stop hits a script that is really looping. The flag keeps a second
        // stop from being sent.
        if (!stopped && running && IsStopCommandRegistered(key)) {
            EXPECT_EQ(U8(GetStopCommandAt(0)->m_name), "Event handler " + U8(key));
            stopped = StopNewestCommand();
        }
    }
    // The answer, the trail and the list of stop commands are final only once the runner has
    // ended.
    runner.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(mayClose, 1) << "a stopped handler does not keep the program open";
    EXPECT_EQ(trail->Take(), std::vector<std::string>{"looping"});
    EXPECT_EQ(g_stopCommands, nullptr) << "the entry is gone";
    const auto texts = frame.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Script terminated by user\r\n");
    EXPECT_EQ(texts[1], "File \"" + U8(key) + "\" : the clean-up handler failed; closing goes on");

    // A handler that ends by itself leaves no entry behind either.
    Script("EventHandlers/Cleanup/onPreCleanup.script", "function OnEvent() { return false; }");
    // This time the handler runs on the test's own thread, which has not run it before, so the new
    // text is used without releasing scripts first.
    EXPECT_FALSE(RunPreCleanupScript());
    EXPECT_EQ(g_stopCommands, nullptr);
}

TEST_F(EventScriptsTest, ArgumentsAndAnswersFollowTheRunnersRules)
{
    // Each function records how many arguments it was given and their values. The first argument
    // also selects the answer: "none" returns nothing, "zero" returns 0, and other texts used here
    // return 1.
    Script("EventHandlers/Test/args.script",
           "function OnEvent(a, b, c) {\n"
           "  Trail.Add(arguments.length + ':' + a + ',' + b + ',' + c);\n"
           "  if (a == 'none') return; if (a == 'zero') return 0; if (a == 'err') return Trail.Missing;\n"
           "  return 1;\n}\n"
           "function OnNotify(a, b, c) { Trail.Add('notify ' + arguments.length + ':' + a + ',' + b + ',' + c); }\n"
           "function Named(a, b) { Trail.Add('named ' + arguments.length + ':' + a + ',' + b); return 'r'; }\n");
    VARIANT one, two, three, none, zero;
    auto text = [](VARIANT& v, const char16_t* s) {
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        // Each variant owns its string, which the loop at the end of the test frees.
        v.bstrVal = SysAllocString(s);
    };
    text(one, u"x");
    text(two, u"y");
    text(three, u"z");
    text(none, u"none");
    text(zero, u"zero");

    const std::u16string abs = P("Tools/EventHandlers/Test/args.script");
    // The same file is reached by a relative path, by one with a leading slash, and by a full
    // path. Null arguments at the end are left out, so one value gives a count of 1.
    EXPECT_TRUE(RunEventScriptBool(u"EventHandlers/Test/args.script", &one, nullptr, nullptr));
    EXPECT_TRUE(RunEventScriptBool(u"/EventHandlers/Test/args.script", &one, &two, nullptr));
    EXPECT_TRUE(RunEventScriptBool(abs.c_str(), &one, &two, &three));
    // A null before a given argument keeps its place: the handler gets two arguments, the first of
    // them undefined.
    EXPECT_TRUE(RunEventScriptBool(u"EventHandlers\\Test\\ARGS.script", nullptr, &two, nullptr))
        << "backslashes and another letter case reach the same file";
    // Zero is a proper "not handled" answer, so no box appears. Returning nothing also counts as
    // false, but it brings up the box checked next.
    EXPECT_FALSE(RunEventScriptBool(u"EventHandlers/Test/args.script", &zero, nullptr, nullptr));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(RunEventScriptBool(u"EventHandlers/Test/args.script", &none, nullptr, nullptr));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error: the onEvent() function in script \"" + vesk::Utf16ToUtf8(abs) +
                            "\" did not return a result. \nonEvent() handlers must return true if they handled the "
                            "event and false otherwise");
    VARIANT result;
    VariantInit(&result);
    // This call passes the handler's raw value on, so the number 1 arrives as VT_I4 and not as a
    // boolean.
    EXPECT_TRUE(RunEventScript(u"EventHandlers/Test/args.script", &result, &one));
    EXPECT_EQ(V_VT(&result), VT_I4);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(RunNotifyScriptArgs(u"EventHandlers/Test/args.script", nullptr, &two, nullptr));
    EXPECT_TRUE(RunNotifyScriptString(u"EventHandlers/Test/args.script", u"s"));
    EXPECT_TRUE(RunNotifyScript(u"EventHandlers/Test/args.script"));
    VariantClear(&result);
    EXPECT_TRUE(CallScriptFunctionChecked(u"EventHandlers/Test/args.script", &result, u"Named", &one, nullptr));
    EXPECT_EQ(U8(CString(result.bstrVal)), "r");
    // The returned string belongs to the result variant and is freed here. The next call passes
    // null because it has no use for the result.
    VariantClear(&result);
    EXPECT_TRUE(CallScriptFunctionChecked(u"EventHandlers/Test/args.script", nullptr, u"Named", &one, &two));
    // The file loads but has no such function, so the call fails and adds nothing to the trail.
    EXPECT_FALSE(CallScriptFunctionChecked(u"EventHandlers/Test/args.script", nullptr, u"Absent", &one, nullptr));

    // The three notify lines differ in their counts: a null before a value counts, a string is one
    // argument, and RunNotifyScript passes none at all.
    EXPECT_EQ(trail->Take(),
              (std::vector<std::string>{"1:x,undefined,undefined", "2:x,y,undefined", "3:x,y,z",
                                        "2:undefined,y,undefined", "1:zero,undefined,undefined",
                                        "1:none,undefined,undefined", "1:x,undefined,undefined",
                                        "notify 2:undefined,y,undefined", "notify 1:s,undefined,undefined",
                                        "notify 0:undefined,undefined,undefined", "named 1:x,undefined",
                                        "named 2:x,y"}));
    for (VARIANT* v : {&one, &two, &three, &none, &zero}) VariantClear(v);
}

TEST_F(EventScriptsTest, DocumentEventsPreferTheTypesOwnScript)
{
    const std::u16string typeFolder = P("Tools/EventHandlers/Java file");
    MakeDir("Tools/EventHandlers/Java file");
    // The lookup gives the Java folder for any document, so the plain CDocument below counts as a
    // Java file.
    SetDocumentEventFolderLookup([&](CDocument*, CString& folder) {
        folder = typeFolder.c_str();
        return true;
    });
    // Both folders have this handler, and only the type's own may run. The save handler exists
    // only in the common folder and is found there.
    Script("EventHandlers/Java file/onFileOpened.script", "function OnNotify(e) { Trail.Add('java opened'); }");
    Script("EventHandlers/File/onFileOpened.script", "function OnNotify(e) { Trail.Add('common opened'); }");
    Script("EventHandlers/File/onFileSaved.script",
           "function OnNotify(e, flag) { Trail.Add('saved ' + (typeof flag) + ' ' + flag); }");
    Script("EventHandlers/File/onReadOnlyStatusChanged.script", "function OnEvent(e) { return true; }");
    CDocument doc;
    RunFileOpenedScript(trail, &doc);
    // The TRUE flag has to reach the script as a real boolean, which is why the handler reports
    // typeof as well as the value.
    RunFileSavedScript(TRUE, trail, &doc);
    RunFileOpenedScript(nullptr, &doc);  // no object: nothing
    RunFileOpenedScript(trail, nullptr); // no document: nothing
    RunCloseFileScript(trail, &doc);     // neither file exists
    EXPECT_TRUE(RunReadOnlyChangedScript(&doc, trail));
    EXPECT_EQ(trail->Take(), (std::vector<std::string>{"java opened", "saved boolean true"}));
    EXPECT_EQ(U8(GetPrintHeaderScript(&doc)), U8(g_toolsPath) + "/EventHandlers/File/onGetPrintHeader.script")
        << "the common path, whether or not it exists";
    EXPECT_TRUE(GetPrintHeaderScript(nullptr).IsEmpty());
}

TEST_F(EventScriptsTest, ApplicationNoticesAndUrlRequestsAreHandledOnlyOnTrue)
{
    // The handler reports the type of the name, since an empty name reaches it as undefined. No
    // third argument is passed, so its type is undefined in both calls.
    Script("EventHandlers/Application/onProcessApplicationNotice.script",
           "function OnEvent(name, text, third) {\n"
           "  Trail.Add(typeof name + ' ' + name + ' ' + text + ' ' + typeof third);\n"
           "  return name == 'NoMatchFound';\n}");
    // The handler answers with 1 or 0 instead of a boolean, and the runner takes these as granted
    // and refused.
    Script("EventHandlers/Application/onGrantUrlSecurityRequest.script",
           "function OnEvent(url) { return url.indexOf('https:') == 0 ? 1 : 0; }");
    EXPECT_TRUE(RunApplicationNoticeScript(u"NoMatchFound", u"Not found"));
    EXPECT_FALSE(RunApplicationNoticeScript(u"", u"text"));
    EXPECT_EQ(trail->Take(), (std::vector<std::string>{"string NoMatchFound Not found undefined",
                                                       "undefined undefined text undefined"}));
    EXPECT_TRUE(RunGrantUrlSecurityScript(u"https://example.org/"));
    EXPECT_FALSE(RunGrantUrlSecurityScript(u"file:///etc/passwd"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EventScriptsTest, ConfigureFilesScriptDoesNotRaiseItself)
{
    // This script lies beside the file being configured, not in the Tools folder, so the Script
    // helper cannot write it.
    MakeFile("Work/$OnConfigureFiles.script",
             "!!script\nvar Trail = new ActiveXObject(\"VeskTest.Trail\");\n"
             "function OnNotify(f) { Trail.Add('configure'); }\n!!/script\n");
    RunConfigureFilesScript(P("Work/a.txt").c_str(), trail);
    // Configuring the script file itself must not run it. Together with the null object below,
    // this leaves a single line in the trail.
    RunConfigureFilesScript(P("Work/$OnConfigureFiles.script").c_str(), trail);
    RunConfigureFilesScript(P("Work/a.txt").c_str(), nullptr);
    EXPECT_EQ(trail->Take(), std::vector<std::string>{"configure"});
}

TEST_F(EventScriptsTest, ContextMenuScriptsSeeTheMenuAndTheirAdditionsCanBeRemoved)
{
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenu(menu, MF_STRING, 100, u"Cut");
    ::AppendMenu(menu, MF_STRING, 101, u"Copy");
    int removed = 0;
    // The first function makes the object that a script sees as its menu. Here it is the trail
    // object, so menu.Add in the script adds a trail line and leaves the real menu alone. The
    // caller receives a reference of its own, hence the AddRef. The second function is called when
    // the menu object is given up, and it is only counted.
    SetScriptMenuWrapper({[&](HMENU, LPCTSTR, LPCTSTR set) {
                              EXPECT_EQ(std::u16string(set), u".main");
                              trail->AddRef();
                              return static_cast<IDispatch*>(trail);
                          },
                          [&](IDispatch*) { ++removed; }});
    int count = -1;
    EXPECT_TRUE(RunContextMenuScript(menu, u"Editor", nullptr, &count)) << "no script: the menu is shown as it is";
    // The count is the number of items in the menu, reported even when no script ran.
    EXPECT_EQ(count, 2);

    Script("EventHandlers/Context Menus/Editor.script",
           "function OnEvent(menu, data, name) { menu.Add(name + ' ' + data); return name == 'Editor'; }");
    VARIANT data;
    VariantInit(&data);
    V_VT(&data) = VT_I4;
    data.lVal = 7;
    ::AppendMenu(menu, MF_STRING, 20001, u"Script item");
    EXPECT_TRUE(RunContextMenuScript(menu, u"Editor", &data, &count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(trail->Take(), std::vector<std::string>{"Editor 7"});

    // Keeps the first two items, so "Script item" goes, and gives up the menu object made for the
    // script.
    ResetContextMenu(menu, 2);
    EXPECT_EQ(::GetMenuItemCount(menu), 2);
    EXPECT_EQ(removed, 1);
    ::DestroyMenu(menu);
    ResetContextMenu(menu, 0); // no longer a menu: nothing
    EXPECT_EQ(removed, 1);
    // The wrapper's functions capture local variables of this test, so they must be taken out
    // before it ends.
    SetScriptMenuWrapper({});
}

TEST_F(EventScriptsTest, NotificationsReachTheMainWindowOrAreFreed)
{
    PostNotificationDispatch(trail, u"editor.saved"); // no main window: freed
    TestMainFrame frame;
    std::vector<std::string> names;
    // The message carries the record in its LPARAM, and whoever handles it owns the record, so it
    // is deleted here. Other messages are answered with false and so are left unhandled.
    frame.handler = [&](UINT msg, WPARAM, LPARAM l, LRESULT&) {
        if (msg != UM_POST_NAMED_OBJECT) return false;
        auto* record = reinterpret_cast<NamedScriptObject*>(l);
        names.push_back(U8(record->name));
        EXPECT_EQ(record->value.pdispVal, static_cast<IDispatch*>(trail));
        delete record;
        return true;
    };
    PostNotificationDispatch(trail, u"project.changed");
    // A notification sent during shutdown is not queued. The flag is cleared again before the
    // pump, so a message that had been posted would still arrive and show up in names.
    g_bShuttingDown = 1;
    PostNotificationDispatch(trail, u"while closing");
    g_bShuttingDown = 0;
    PumpPendingMessages(TRUE);
    EXPECT_EQ(names, std::vector<std::string>{"project.changed"});
}

} // namespace

TEST_F(EventScriptsTest, TypeEventScriptsAreFoundOnlyWhenTheirFileExists)
{
    MakeDir("Tools/EventHandlers/Java file");
    SetDocumentEventFolderLookup([&](CDocument*, CString& folder) {
        folder = P("Tools/EventHandlers/Java file").c_str();
        return true;
    });
    Script("EventHandlers/Java file/onDoubleClick.script", "function OnNotify(e) {}");
    Script("EventHandlers/File/onMouseDown.script", "function OnEvent(r, e) { return false; }");
    Script("EventHandlers/File/onDoubleClick.script", "function OnNotify(e) {}");
    CDocument doc;
    const std::string typeFolder = U8(CString(P("Tools/EventHandlers/Java file").c_str()));
    struct Case {
        const char16_t* name;
        std::string typeOnly;  // FindTypeEventScript
        // The lookup with the common folder tries the type's own folder first, so a handler
        // present in both, such as onDoubleClick, gives the same path in both columns.
        std::string withCommon; // FindDocumentEventScript
    };
    const Case cases[] = {
        {u"onDoubleClick.script", typeFolder + "/onDoubleClick.script", typeFolder + "/onDoubleClick.script"},
        {u"onMouseDown.script", "", U8(g_toolsPath) + "/EventHandlers/File/onMouseDown.script"},
        {u"onSelectionChange.script", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U8(FindTypeEventScript(&doc, c.name)), c.typeOnly) << U8(CString(c.name));
        // A handler that is in neither folder gives an empty path, unlike GetPrintHeaderScript,
        // which returns the common path without checking for the file.
        EXPECT_EQ(U8(FindDocumentEventScript(&doc, c.name)), c.withCommon) << U8(CString(c.name));
    }
    EXPECT_TRUE(FindTypeEventScript(nullptr, u"onDoubleClick.script").IsEmpty());
    // Without a document the result is empty even though the common folder has this script.
    EXPECT_TRUE(FindDocumentEventScript(nullptr, u"onMouseDown.script").IsEmpty());
}
