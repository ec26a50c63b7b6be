// The script objects Output and ProgressBar in the started program: JScript
// and VBScript on a worker thread (as a script run from a menu or a hot key)
// reach the real output panel's tabs through Host.getOutput and
// Host.getNotes, and a progress dialog through Host.newProgressBar, while
// the user-interface thread serves them.
#include "scriptobjects/ui/CXOutput.h"
#include "scriptobjects/ui/CXProgressBar.h"

#include "app/shared/OutputLines.h"
#include "controls/CProgressDialog.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputEdit.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/com/objidl.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/win/commctrl/progress.h"
#include "scripting/CXScript.h"
#include "scripting/HostScriptData.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(std::u16string_view(s.GetString(), s.GetLength())); }

// What a worker run hands back; shared with the thread, which may outlive a
// test that gave up waiting for it.
struct WorkerRun {
    std::atomic<bool> done{false};
    std::string answer;
};

// Calls the script file's function Test and gives its value as text, or
// "<error> " and the error's text.
std::string CallTest(const std::u16string& path)
{
    auto script = NewScript();
    if (!script->Load(path)) return "<no load>";
    script->Start();
    IDispatch* d = script->GetScriptDispatch();
    if (!d) return "<no dispatch>";
    LPOLESTR fn = const_cast<LPOLESTR>(u"Test");
    DISPID id = 0;
    std::string answer = "<no Test>";
    if (SUCCEEDED(d->GetIDsOfNames(IID_NULL, &fn, 1, 0x400, &id))) {
        VARIANT r;
        VariantInit(&r);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        EXCEPINFO error{};
        const HRESULT hr = d->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &none, &r, &error, nullptr);
        if (SUCCEEDED(hr) && SUCCEEDED(VariantChangeType(&r, &r, 0, VT_BSTR)))
            answer = vesk::Utf16ToUtf8(r.bstrVal ? std::u16string(r.bstrVal, SysStringLen(r.bstrVal)) : u"");
        else
            answer = "<error> " + vesk::Utf16ToUtf8(error.bstrDescription ? error.bstrDescription : u"");
        SysFreeString(error.bstrDescription);
        SysFreeString(error.bstrSource);
        SysFreeString(error.bstrHelpFile);
        VariantClear(&r);
    }
    d->Release();
    return answer;
}

class OutputObjectsTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        if (g_pOutputWriter) g_pOutputWriter->Clear();
    }
    void TearDown() override
    {
        ReleaseThreadScripts();
        StartedMainFrameFixture::TearDown();
    }

    // Runs the file's Test on a thread of its own while this thread serves
    // the main window; a run that does not end fails the test.
    std::string OnWorker(const std::string& file, const std::string& text)
    {
        MakeFile(file, text);
        auto run = std::make_shared<WorkerRun>();
        const std::u16string path = P(file);
        std::thread worker([run, path] {
            CoInitialize(nullptr);
            run->answer = CallTest(path);
            CoUninitialize();
            run->done = true;
        });
        const bool ended = dt::PumpUntil([&] { return run->done.load(); }, 30000);
        if (!ended) {
            worker.detach();
            ADD_FAILURE() << file << " did not end";
            return "<hung>";
        }
        worker.join();
        dt::PumpUntilIdle();
        return run->answer;
    }
    static std::string Js(const std::string& body)
    {
        return "!!script\nfunction Test() {\n" + body + "\n}\n!!/script\n";
    }
    COutputEdit* Tab(const char16_t* name, bool note = false)
    {
        return reinterpret_cast<COutputEdit*>(Frame()->m_wndOutputPanel.SendMessage(
            note ? UM_GET_NOTE_TAB : UM_GET_OUTPUT_TAB, 0, reinterpret_cast<LPARAM>(name)));
    }
};

TEST_F(OutputObjectsTest, WritesReachTheNamedTabWithEveryLineEndAsCrLf)
{
    ASSERT_NE(Frame(), nullptr);
    // One text with a lone CR, a lone LF and a final CR LF: three lines and
    // the empty one after them, no empty line between; writeLine adds
    // exactly one more line end.
    const std::string answer = OnWorker("write.script", Js("var o = getOutput('Mine');\n"
                                                           "o.write('a\\rb\\nc\\r\\n');\n"
                                                           "var first = o.count;\n"
                                                           "o.writeLine('d\\r\\ne');\n"
                                                           "return o.type + '|' + first + '|' + o.count;"));
    EXPECT_EQ(answer, "Output|4|6");
    COutputEdit* mine = Tab(u"Mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(U8(mine->GetText()), "a\r\nb\r\nc\r\nd\r\ne\r\n");
    // Nothing of it went to Results.
    EXPECT_EQ(U8(g_pOutputWriter->GetEditor()->GetText()).find("a\r\nb"), std::string::npos);
}

TEST_F(OutputObjectsTest, EmptyNamesMeanResultsAndNotesAndTheNoteTabIsANote)
{
    ASSERT_NE(Frame(), nullptr);
    const std::string answer = OnWorker("names.script", Js("getOutput('').writeLine('to results');\n"
                                                           "getNotes('').writeLine('to notes');\n"
                                                           "getOutput().writeLine('again');\n"
                                                           // Names that would leave the tabs' folder bind
                                                           // nothing: the current tab gets the text.
                                                           "getOutput('..').writeLine('dots');\n"
                                                           "getNotes('a\\u0001b').writeLine('control');\n"
                                                           "return getNotes().count;"));
    EXPECT_EQ(answer, "2");
    EXPECT_NE(U8(g_pOutputWriter->GetEditor()->GetText()).find("to results\r\nagain\r\ndots\r\ncontrol\r\n"),
              std::string::npos)
        << U8(g_pOutputWriter->GetEditor()->GetText());
    EXPECT_EQ(Frame()->m_wndOutputPanel.Container().GetPageCount(), 8) << "only the Notes tab was added";
    COutputEdit* notes = Tab(u"Notes", true);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(U8(notes->GetText()), "to notes\r\n");
    EXPECT_NE(U8(notes->GetDocument()->GetPathName()).find("/Notes/Notes.output"), std::string::npos);

    // While tracing, a name that binds nothing says so in the output.
    g_bTraceScripts = 1;
    EXPECT_EQ(OnWorker("trace.script", Js("getOutput('..'); return 1;")), "1");
    g_bTraceScripts = 0;
    EXPECT_NE(U8(g_pOutputWriter->GetEditor()->GetText()).find("Trace: Host::openEditor(\"..\") - invalid path\r\n"),
              std::string::npos)
        << U8(g_pOutputWriter->GetEditor()->GetText());
}

TEST_F(OutputObjectsTest, EventCountsLogFileAndFlagsActOnTheBoundEditor)
{
    ASSERT_NE(Frame(), nullptr);
    const std::string log = N("out.log");
    const std::string empty = N("empty.log");
    const std::string answer = OnWorker(
        "events.script",
        Js("var o = getOutput('Events');\n"
           "var r = [o.eventCount('err')];\n"                  // never counted: -1
           "o.countEvents('err', 0);\n"
           "o.write('err: one, err: two');\n"
           "r.push(o.eventCount('err'));\n"                    // 2
           "r.push(o.enableEventCounts(false));\n"             // was on: true
           "o.write('err');\n"
           "r.push(o.eventCount('err'));\n"                    // still 2
           "r.push(o.enableEventCounts(true));\n"              // was off: false
           "o.removeAllEventCounts();\n"
           "r.push(o.eventCount('err'));\n"                    // -1 again
           "r.push(o.openLog('" + empty + "'));\n"
           "o.closeLog();\n"
           "r.push(o.openLog('" + log + "'));\n"
           "o.write('hi');\n"
           "o.writeLog('\\u00e9x');\n"
           "o.closeLog();\n"
           "o.write('not logged');\n"
           "r.push(o.openLog('" + N("no such folder/x.log") + "'));\n"
           "o.autoActivate = true; o.autoShow = true;\n"
           "r.push(o.autoActivate); r.push(o.autoShow);\n"
           // A file that is not there: a new document of that name, which
           // is no output editor.
           "var u = getOutput('" + N("missing folder/x.txt") + "');\n"
           "r.push(u.eventCount('x')); r.push(u.enableEventCounts(true)); r.push(u.openLog('" + N("u.log") + "'));\n"
           "u.autoActivate = true;\n"
           "r.push(u.autoActivate); r.push(u.autoShow);\n"
           "o.processLines = true;\n"
           "return r.join(',');"));
    EXPECT_EQ(answer, "-1,2,true,2,false,-1,true,true,false,true,true,-1,false,false,false,false");
    EXPECT_EQ(Read("empty.log"), std::string("\xFF\xFE", 2));
    EXPECT_EQ(Read("out.log"), std::string("\xFF\xFEh\0i\0\xE9\0x\0", 10));
    EXPECT_FALSE(Exists("u.log"));
    COutputEdit* events = Tab(u"Events");
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->m_bAutoActivate, 1);
    EXPECT_EQ(events->m_bAutoShow, 1);
    EXPECT_EQ(events->m_nProcessLines, 1);
    // An object bound to nothing keeps its own auto-activate value and has
    // none of an output editor's state.
    auto* unbound = new CXOutput;
    unbound->SetAutoActivate(TRUE);
    EXPECT_TRUE(unbound->GetAutoActivate());
    EXPECT_FALSE(unbound->GetAutoShow());
    EXPECT_EQ(unbound->EventCount(u"x"), -1);
    EXPECT_FALSE(unbound->OpenLog(P("unbound.log").c_str()));
    unbound->ExternalRelease();
}

TEST_F(OutputObjectsTest, ALocatedMessageIsAClickablePlaceAndGoToErrorOpensIt)
{
    ASSERT_NE(Frame(), nullptr);
    MakeFile("src/Place.txt", "one\ntwo\nthree\nfour\n");
    const std::string file = N("src/Place.txt");
    const std::string answer = OnWorker("place.script", Js("var o = getNotes('Places');\n"
                                                           "o.writeLine('no place');\n"
                                                           "o.writeMessage('" + file + "', 2, 'the third line');\n"
                                                           "var e = o.getEditor();\n"
                                                           "return e.type + '|' + o.goToError(true) + '|' + "
                                                           "o.goToError(true);"));
    // The second Next Error finds no further place.
    EXPECT_EQ(answer, "Editor|true|false");
    COutputEdit* places = Tab(u"Places", true);
    ASSERT_NE(places, nullptr);
    EXPECT_EQ(U8(places->LineText(1)), "File \"" + file + "\" Line 3: the third line");
    // The place opened: the file's editor is active with line 3 selected.
    CMDIChildWnd* child = Frame()->MDIGetActive();
    ASSERT_NE(child, nullptr);
    auto* view = dynamic_cast<CSourceEdit*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(U8(view->GetDocument()->GetPathName()), file);
    EXPECT_EQ(view->GetCaretLinePosition().line, 2);
}

// An object bound to a file's editor (no output tab) writes into that
// editor: each piece at the end of its text, the located form as a line of
// its own; the file itself changes only when the user saves it.
TEST_F(OutputObjectsTest, WritesToAnEditorOpenedByItsPathAppendToItsText)
{
    ASSERT_NE(Frame(), nullptr);
    MakeFile("doc/Log.txt", "first\n");
    MakeFile("src/Place.txt", "one\n");
    const std::string file = N("doc/Log.txt");
    const std::string place = N("src/Place.txt");
    const std::string answer = OnWorker("editor.script", Js("var o = getOutput('" + file + "');\n"
                                                            "o.write('a\\rb');\n"
                                                            "o.writeLine(' end');\n"
                                                            "o.write('');\n"
                                                            "o.writeMessage('" + place + "', 0, 'here');\n"
                                                            "return o.getEditor().type;"));
    EXPECT_EQ(answer, "Editor");
    CMDIChildWnd* child = Frame()->MDIGetActive();
    ASSERT_NE(child, nullptr);
    auto* view = dynamic_cast<CSourceEdit*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(U8(view->GetDocument()->GetPathName()), file);
    CSourceDoc* doc = view->GetSourceDocument();
    ASSERT_NE(doc, nullptr);
    std::string text;
    for (int i = 0; i < doc->m_lines.GetLineCount(); ++i) {
        const CLineData* line = doc->GetLine(i);
        text += (i ? "\n" : "") + (line && line->m_pText ? U8(CString(std::u16string_view(
                                                            line->m_pText, static_cast<size_t>(line->m_nLength))))
                                                      : std::string());
    }
    // The editor's own append continues its last line, as Editor.append does.
    EXPECT_EQ(text, "firsta\nb end\nFile \"" + place + "\" Line 1: here\n");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Read("doc/Log.txt"), "first\n");
    // None of it went to the current output tab.
    EXPECT_EQ(U8(g_pOutputWriter->GetEditor()->GetText()).find("here"), std::string::npos);
}

TEST_F(OutputObjectsTest, ClickHandlersClearAndActivationReachTheEditorAndTheMainWindow)
{
    ASSERT_NE(Frame(), nullptr);
    MakeFile("inst/Tools/Handlers/click.script", "!!script\nfunction OnClick() { return false; }\n!!/script\n");
    const std::string answer = OnWorker("click.script",
                                        Js("var o = getOutput('Clicks');\n"
                                           "var r = [o.setOnClickHandler('Handlers/nothing.script')];\n"
                                           "r.push(o.setOnClickHandler('Handlers/click.script'));\n"
                                           "o.writeLine('x'); o.writeLine('y');\n"
                                           "r.push(o.count);\n"
                                           "o.clear(); r.push(o.count);\n"
                                           "o.setActive(true);\n"
                                           "return r.join(',');"));
    EXPECT_EQ(answer, "false,true,3,1");
    COutputEdit* clicks = Tab(u"Clicks");
    ASSERT_NE(clicks, nullptr);
    // Clearing an output editor forgets its handler; the main window's own
    // output keeps the one the script set.
    EXPECT_NE(U8(g_pOutputWriter->GetEditor()->GetClickHandlerScript()).find("Handlers/click.script"),
              std::string::npos);
    CString active;
    Frame()->m_wndOutputPanel.GetActiveTabName(active);
    EXPECT_EQ(U8(active), "Clicks");
    // Without waiting: the tab comes forward once the request is served.
    EXPECT_EQ(OnWorker("post.script", Js("getOutput('Build').setActive(false); return 1;")), "1");
    EXPECT_TRUE(dt::PumpUntil([&] {
        Frame()->m_wndOutputPanel.GetActiveTabName(active);
        return U8(active) == "Build";
    }));
}

TEST_F(OutputObjectsTest, VBScriptReachesTheSameMembers)
{
    ASSERT_NE(Frame(), nullptr);
    const std::string answer = OnWorker("vb.script", "!!script language = VBScript\nFunction Test()\n"
                                                     "  Dim o\n"
                                                     "  Set o = getNotes(\"VbNotes\")\n"
                                                     "  o.writeLine \"first\"\n"
                                                     "  o.write \"sec\" & vbLf & \"ond\"\n"
                                                     "  o.countEvents \"o\", 0\n"
                                                     "  o.writeLine \"oo\"\n"
                                                     "  Test = o.type & \"|\" & o.count & \"|\" & o.eventCount(\"o\")\n"
                                                     "End Function\n!!/script\n");
    EXPECT_EQ(answer, "Output|4|2");
    COutputEdit* notes = Tab(u"VbNotes", true);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(U8(notes->GetText()), "first\r\nsec\r\nondoo\r\n");
}

// Both objects can be stored inside a stored value; they store nothing of
// their own, so a stream stays where it was and what follows is read intact.
TEST(OutputObjectsPersistence, BothObjectsStoreNothingAndNameTheirClasses)
{
    struct Case {
        const char* what;
        CCmdTarget* object;
        uint32_t data1;
        uint16_t data2;
    } cases[] = {
        {"Output", new CXOutput, 0xDFC4DB25u, 0x130C},
        {"ProgressBar", new CXProgressBar, 0xA9563421u, 0x2B63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IPersistStreamInit* persist = nullptr;
        ASSERT_EQ(c.object->GetIDispatch(FALSE)->QueryInterface(IID_IPersistStreamInit,
                                                               reinterpret_cast<void**>(&persist)),
                  S_OK);
        CLSID id{};
        EXPECT_EQ(persist->GetClassID(&id), S_OK);
        EXPECT_EQ(id.Data1, c.data1);
        EXPECT_EQ(id.Data2, c.data2);
        EXPECT_EQ(id.Data4[7], 0x00);
        EXPECT_EQ(id.Data4[2], 0x44);
        EXPECT_EQ(persist->IsDirty(), S_OK);
        EXPECT_EQ(persist->InitNew(), S_OK);
        ULARGE_INTEGER size{};
        EXPECT_EQ(persist->GetSizeMax(&size), E_NOTIMPL);
        IStream* stream = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
        EXPECT_EQ(persist->Save(stream, TRUE), S_OK);
        LARGE_INTEGER zero{};
        ULARGE_INTEGER at{};
        stream->Seek(zero, STREAM_SEEK_CUR, &at);
        EXPECT_EQ(at.QuadPart, 0u);
        const char after[] = "next";
        stream->Write(after, 4, nullptr);
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        EXPECT_EQ(persist->Load(stream), S_OK);
        char read[4] = {};
        ULONG got = 0;
        stream->Read(read, 4, &got);
        EXPECT_EQ(std::string(read, got), "next");
        stream->Release();
        persist->Release();
        c.object->ExternalRelease();
    }
}

// --- Progress bar --------------------------------------------------------------------------

TEST_F(OutputObjectsTest, AProgressBarDrivesItsDialogAndClosesItWhenItGoes)
{
    ASSERT_NE(Frame(), nullptr);
    const std::string answer = OnWorker(
        "progress.script",
        Js("var b = newProgressBar('Counting', 'counting up', 0, 10, 2);\n"
           "var r = [b.type];\n"
           "b.setRange(50, 50);\n"                // equal ends: the range stays 0..10
           "r.push(b.setPosition(4));\n"          // the previous position
           "r.push(b.step());\n"                  // 4, now 6
           "r.push(b.setStepSize(0));\n"          // ignored
           "r.push(b.step());\n"                  // 6, now 8
           "r.push(b.offset(-3));\n"              // 8, now 5
           "r.push(b.setPosition(1));\n"          // 5
           "try { b.setPosition('many'); } catch (e) { r.push(e.description); }\n"
           "try { b.setRange(1, 'x'); } catch (e) { r.push(e.description); }\n"
           "b.setMessage('almost');\n"
           "b.show();\n"
           "setGlobal('bar', b);\n"
           "return r.join(',');"));
    EXPECT_EQ(answer.rfind("ProgressBar,0,4,0,6,8,5,", 0), 0u) << answer;
    EXPECT_NE(answer.find("ProgressBar.setPosition()"), std::string::npos) << answer;
    EXPECT_NE(answer.find("ProgressBar.setRange()"), std::string::npos) << answer;
    const HWND dialog = ::FindWindow(nullptr, u"Counting");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(::SendDlgItemMessage(dialog, CProgressDialog::IDC_PROGRESS, PBM_GETPOS, 0, 0), 1);
    EXPECT_EQ(::SendDlgItemMessage(dialog, CProgressDialog::IDC_PROGRESS, PBM_GETRANGE, FALSE, 0), 10);
    char16_t message[64] = {};
    ::GetDlgItemText(dialog, CProgressDialog::IDC_MESSAGE, message, 64);
    EXPECT_EQ(std::u16string(message), u"almost");
    // The last reference goes: the dialog closes and is gone.
    EXPECT_EQ(OnWorker("drop.script", Js("removeGlobal('bar'); return 1;")), "1");
    EXPECT_TRUE(dt::PumpUntil([&] { return !::IsWindow(dialog); }, 5000));
}

TEST_F(OutputObjectsTest, CancelStopsTheRunThatMadeTheBar)
{
    ASSERT_NE(Frame(), nullptr);
    // A run of its own, listed for Stop, as a menu or a hot key starts it.
    MakeFile("loop.script", "!!script\nfunction DoCommand() {\n"
                            "  var b = newProgressBar('Looping', 'round and round', 0, 100, 1);\n"
                            "  b.show();\n"
                            "  for (var i = 0; ; ++i) { b.step(); setGlobal('rounds', i); }\n"
                            "}\n!!/script\n");
    auto script = NewScript();
    ASSERT_TRUE(script->Load(P("loop.script")));
    ASSERT_TRUE(CXScript::RunAsync(std::move(script), u"", 0, nullptr));
    HWND dialog = nullptr;
    ASSERT_TRUE(dt::PumpUntil([&] {
        dialog = ::FindWindow(nullptr, u"Looping");
        return dialog && ::IsWindowVisible(dialog);
    }, 10000));
    const HWND cancel = ::GetDlgItem(dialog, IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(dt::PumpUntil([&] { return ::IsWindowEnabled(cancel) != FALSE; }, 5000));
    ::SendMessage(cancel, BM_CLICK, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(dialog));
    // The loop ends, the run leaves the stop list and its bar closes the dialog.
    EXPECT_TRUE(dt::PumpUntil([] { return RunningScriptCount() == 0; }, 10000));
    EXPECT_TRUE(dt::PumpUntil([&] { return !::IsWindow(dialog); }, 5000));
}

} // namespace
