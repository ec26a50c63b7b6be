// Files of the built-in editor types opening in the program as start-up
// builds it: one document, one child frame, one view of the type's class,
// the text on screen; new documents of a type; hidden opens; a type's own
// open script taking the request over; the close handling of the type.
#include "app/AppFolders.h"
#include "app/AppServices.h"
#include "app/EditorMultiDocTemplate.h"
#include "app/ExpressDocManager.h"
#include "app/GlobalObjects.h"
#include "app/MacroLines.h"
#include "app/MainWndMessaging.h"
#include "app/StartUpScripts.h"
#include "app/TheApp.h"
#include "app/WorkspaceDoc.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorViewClasses.h"
#include "editor/view/LanguageDocs.h"
#include "editor/view/LanguageEditViews.h"
#include "editor/view/SourceDocViews.h"
#include "mainframe/MainFrame.h"
#include "mainframe/PadFrame.h"
#include "platform/base/synch.h"
#include "platform/base/temp_tree.h"
#include "platform/base/utf.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commdlg/commdlg.h"
#include "scripting/HostScriptData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include <unistd.h>

namespace {

// Opens files through a complete program instance built on a temporary folder tree, then checks
// the document, frame, view and painted pixels that result. The fixture's SetUp resets the
// program's globals and registers one shared trail object as a COM class. A test then calls Start,
// which runs the program's own start-up, and opens files through the application or one of its
// templates. Handler scripts run by those opens add text to the trail, and the test takes it out
// to see what ran. Anything start-up reads, such as the ini file, has to be on disk before Start.
std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// What the handler scripts did: they reach it as new ActiveXObject("VeskTest.OpenTrail").
class TrailObject : public DispatchObject {
public:
    TrailObject()
    {
        // Add takes one string. Its length comes from SysStringLen rather than a terminator, so a
        // NUL inside the text would be kept.
        Table().Method(u"Add", 1, VT_EMPTY, {DispParam{VT_BSTR}}, [this](DispCall& c) {
            std::lock_guard g(lock);
            trail.push_back(vesk::Utf16ToUtf8(std::u16string(c.Arg(0).bstrVal, SysStringLen(c.Arg(0).bstrVal))));
        });
    }
    // Moves the entries out and leaves the trail empty, so each call returns only what was added
    // since the previous one.
    std::vector<std::string> Take()
    {
        std::lock_guard g(lock);
        return std::exchange(trail, {});
    }
    std::mutex lock;
    std::vector<std::string> trail;
};

constexpr CLSID kTrailClsid = {0x5a1b2c3d, 0x0002, 0x4e5f, {0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x78}};

// Gives "" for a null document, a line that does not exist and a line without text alike. A test
// that expects an empty line therefore has to check the line count as well. The text is cut by
// m_nLength, not by a terminator.
std::string LineText(CSourceDoc* doc, int line)
{
    CLineData* data = doc ? doc->GetLine(line) : nullptr;
    return data && data->m_pText ? vesk::Utf16ToUtf8(std::u16string(data->m_pText, size_t(data->m_nLength))) : "";
}

// Walks all views of the document, counts them and returns the first. The count is what proves
// there is only one; with no views the result is null and the count 0.
CView* OnlyView(CDocument* doc, int* count)
{
    *count = 0;
    CView* first = nullptr;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
        CView* v = doc->GetNextView(pos);
        if (!first) first = v;
        ++*count;
    }
    return first;
}

int DocumentCount(CDocTemplate* tpl)
{
    int n = 0;
    // GetNextDoc advances pos itself, so it serves as the loop's step and its result is dropped.
    for (POSITION pos = tpl->GetFirstDocPosition(); pos; tpl->GetNextDoc(pos)) ++n;
    return n;
}

class EditorOpenTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        InstallEditorViewClasses();
        RegisterPadFrameClass();
        MakeDir("inst");
        MakeDir("run");
        // The XDG runtime directory has to be accessible by its owner alone, hence mode 0700.
        chmod(N("run").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", N("run").c_str(), 1);
        // These globals outlive a test, so each is put back to its value for a fresh start before
        // the application object is made.
        g_bStartingUp = 1;
        g_bStartupScriptRun = 0;
        g_bSaveStateAtExit = 1;
        g_bShuttingDown = 0;
        g_bScriptingShutDown = 0;
        g_masterIniPath.Empty();
        app_ = std::make_unique<CTheApp>();
        // Set after the application object is made and before Start, so that start-up looks for
        // its files, handler scripts included, in the temporary install folder.
        g_installPath = P("inst").c_str();
        CoInitialize(nullptr);
        trail_ = new TrailObject;
        // The factory hands out the same object for every request, so what any script adds ends up
        // in the trail the test reads.
        ASSERT_EQ(S_OK, ComRegisterClass(
                            kTrailClsid, u"VeskTest.OpenTrail",
                            [this](IUnknown*, REFIID riid, void** ppv) { return trail_->QueryInterface(riid, ppv); },
                            &cookie_));
    }
    void TearDown() override
    {
        // SetUp or Start may have failed part way, so the application, its main window and the
        // window handle are each checked before use.
        if (app_ && app_->m_pMainWnd && ::IsWindow(app_->m_pMainWnd->m_hWnd)) {
            app_->DestroySplash();
            app_->m_pMainWnd->DestroyWindow();
        }
        // The main window's end posted WM_QUIT; the next test's modal loops must not meet it.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        delete g_currentProject;
        app_.reset();
        // Script engines may still hold the trail object, so they go before the class is revoked
        // and the fixture's own reference is released. COM is shut down after all of them.
        ReleaseThreadScripts();
        ComRevokeClass(cookie_);
        trail_->Release();
        // A recorder set by a test captures that test's locals by reference and must not stay for
        // the next test.
        SetMacroRecorder({});
        CoUninitialize();
        unsetenv("XDG_RUNTIME_DIR");
        TempTree::TearDown();
    }
    // Runs the program's real start-up. The Java template stands for the whole set of built-in
    // types: if it exists, start-up got as far as creating them.
    void Start()
    {
        ASSERT_TRUE(app_->InitInstance());
        app_->DestroySplash();
        ASSERT_NE(app_->m_pJavaTemplate, nullptr);
    }
    // Null when the main window is missing or of another class.
    CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(app_->m_pMainWnd); }
    // A JScript handler file in a type's handler folder under the install folder.
    void TypeScript(const std::string& type, const std::string& name, const std::string& body)
    {
        // The type is the folder's name: "Java file" and "onOpenFile.script" give
        // inst/Tools/EventHandlers/Java file/onOpenFile.script. The body can use Trail, which is
        // created ahead of it.
        MakeFile("inst/Tools/EventHandlers/" + type + "/" + name,
                 "!!script\nvar Trail = new ActiveXObject(\"VeskTest.OpenTrail\");\n" + body + "\n!!/script\n");
    }

    std::unique_ptr<CTheApp> app_;
    // Holds the reference from new until TearDown releases it.
    TrailObject* trail_ = nullptr;
    DWORD cookie_ = 0;
};

} // namespace

TEST_F(EditorOpenTest, EachBuiltInTypeOpensAFileIntoOneDocumentWithOneFrameAndView)
{
    Start();
    struct Case {
        const char* file;
        // A pointer to member lets the table name the template's field; the template itself is
        // read from app_ inside the loop.
        CEditorMultiDocTemplate* CTheApp::*type;
        CRuntimeClass* docClass;
        CRuntimeClass* viewClass;
    };
    // Several types share CSourceDoc, and two share CTextEdit, so template, document class and
    // view class are checked together. "Makefile" has no extension and must land in the type for
    // files without one.
    const Case cases[] = {
        {"notes.txt", &CTheApp::m_pTextTemplate, RUNTIME_CLASS(CSourceDoc), RUNTIME_CLASS(CTextEdit)},
        {"Hello.java", &CTheApp::m_pJavaTemplate, RUNTIME_CLASS(CSourceDoc), RUNTIME_CLASS(CJavaSourceEdit)},
        {"page.html", &CTheApp::m_pHtmlTemplate, RUNTIME_CLASS(CHtmlDoc), RUNTIME_CLASS(CHtmlEdit)},
        {"code.js", &CTheApp::m_pJavaScriptTemplate, RUNTIME_CLASS(CSourceDoc), RUNTIME_CLASS(CJScriptEdit)},
        {"code.vbs", &CTheApp::m_pVBScriptTemplate, RUNTIME_CLASS(CSourceDoc), RUNTIME_CLASS(CVBScriptEdit)},
        {"build.output", &CTheApp::m_pOutputTemplate, RUNTIME_CLASS(COutputDoc), RUNTIME_CLASS(COutputEdit)},
        {"tool.script", &CTheApp::m_pScriptTemplate, RUNTIME_CLASS(CScriptDoc), RUNTIME_CLASS(CScriptEdit)},
        {"Makefile", &CTheApp::m_pNoTypeTemplate, RUNTIME_CLASS(CSourceDoc), RUNTIME_CLASS(CTextEdit)},
    };
    HWND mdiClient = Frame()->m_hWndMDIClient;
    int children = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MakeFile(std::string("work/") + c.file, std::string("first line of ") + c.file + "\nsecond\n");
        const std::u16string path = P(std::string("work/") + c.file);
        CDocument* doc = app_->OpenDocumentFileEx(path.c_str(), TRUE, TRUE, 0);
        ASSERT_NE(doc, nullptr);
        CEditorMultiDocTemplate* type = (*app_).*(c.type);
        EXPECT_EQ(doc->GetDocTemplate(), type);
        EXPECT_EQ(doc->GetRuntimeClass(), c.docClass);
        EXPECT_EQ(DocumentCount(type), 1);
        int views = 0;
        CView* view = OnlyView(doc, &views);
        ASSERT_EQ(views, 1);
        EXPECT_EQ(view->GetRuntimeClass(), c.viewClass);
        CFrameWnd* frame = view->GetParentFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CPadFrame)));
        // The child frame's parent is the MDI client window, not the main frame itself.
        EXPECT_EQ(::GetParent(frame->m_hWnd), mdiClient);
        EXPECT_TRUE(::IsWindowVisible(frame->m_hWnd));
        EXPECT_EQ(LineText(dynamic_cast<CSourceDoc*>(doc), 0), std::string("first line of ") + c.file);
        EXPECT_EQ(U8(doc->GetPathName()), N(std::string("work/") + c.file));
        ++children;

        // The same file again is the open document.
        EXPECT_EQ(app_->OpenDocumentFileEx(path.c_str(), TRUE, TRUE, 0), doc);
        EXPECT_EQ(DocumentCount(type), 1);
    }
    int found = 0;
    // Walks the client's direct children through their sibling chain. All eight documents are
    // still open here, so eight frames are expected; a frame left by opening a file a second time
    // would show up as an extra one.
    for (HWND w = ::GetWindow(mdiClient, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) ++found;
    EXPECT_EQ(found, children);
    // The view list is shared by all editor types, so it must hold one view for each open file.
    EXPECT_EQ(EditorViewList().GetCount(), children);
}

TEST_F(EditorOpenTest, ABareExtensionMakesAnUntitledDocumentOfTheTypeWithOneEmptyLine)
{
    Start();
    std::vector<std::string> recorded;
    // The recorder is a pair: the first function says that recording is on, the second receives
    // each recorded line.
    SetMacroRecorder({[] { return true; }, [&](const CString& line) { recorded.push_back(U8(line)); }});
    CEditorMultiDocTemplate* java = app_->m_pJavaTemplate;
    // Read before the call because the title is built from it: with a count of 0 the new document
    // is called "Java1" and the count becomes 1.
    const UINT untitled = java->m_nUntitledCount;
    auto* doc = dynamic_cast<CSourceDoc*>(java->OpenFileDocument(u".java", TRUE, TRUE, 0));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(java->m_nUntitledCount, untitled + 1);
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_EQ(U8(doc->GetTitle()), "Java" + std::to_string(untitled + 1));
    EXPECT_EQ(doc->m_lines.GetLineCount(), 1);
    EXPECT_EQ(LineText(doc, 0), "");
    // The whole line is compared, including the leading tab and the trailing " //", which the
    // FileOpen line below does not have.
    EXPECT_EQ(recorded, std::vector<std::string>{"\tFileNew(\".java\"); //\n"});

    // A real path records the file, quotes and backslashes escaped.
    recorded.clear();
    MakeFile("work/sub/a\"b.java", "class C {}\n");
    // The path mixes separators and has a quote in the file name. It must still find the file made
    // with forward slashes, and in the recorded line each backslash becomes two and the quote
    // becomes \".
    const std::u16string spelled = P("work") + u"\\sub\\a\"b.java";
    ASSERT_NE(java->OpenFileDocument(spelled.c_str(), TRUE, TRUE, 0), nullptr);
    EXPECT_EQ(recorded, std::vector<std::string>{"\tFileOpen(\"" + N("work") + "\\\\sub\\\\a\\\"b.java\");\n"});
}

TEST_F(EditorOpenTest, AHiddenOpenMakesADisabledFrameAndDoesNotSignalStartUp)
{
    Start();
    MakeFile("work/Hidden.java", "class Hidden {}\n");
    // Start-up may already have signalled this event. It is reset below, so that a later signal
    // can only come from an open made in this test.
    ASSERT_NE(g_startupDoneEvent, nullptr);
    ::ResetEvent(g_startupDoneEvent);
    CDocument* doc = app_->m_pJavaTemplate->OpenFileDocument(P("work/Hidden.java").c_str(), FALSE, FALSE, 0);
    ASSERT_NE(doc, nullptr);
    int views = 0;
    CView* view = OnlyView(doc, &views);
    ASSERT_EQ(views, 1);
    HWND frame = view->GetParentFrame()->m_hWnd;
    const LONG style = ::GetWindowLong(frame, GWL_STYLE);
    // An MDI child always has its caption; the frame is asked for without one.
    EXPECT_TRUE(style & WS_DISABLED);
    EXPECT_FALSE(::IsWindowVisible(frame));
    // A wait of 0 returns at once, so WAIT_TIMEOUT means that the event is not signalled.
    EXPECT_EQ(::WaitForSingleObject(g_startupDoneEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    MakeFile("work/Shown.java", "class Shown {}\n");
    ASSERT_NE(app_->m_pJavaTemplate->OpenFileDocument(P("work/Shown.java").c_str(), TRUE, TRUE, 0), nullptr);
    // The counterpart to the hidden open: a visible one does signal, so the timeout above is not
    // just an event that nobody sets.
    EXPECT_EQ(::WaitForSingleObject(g_startupDoneEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(EditorOpenTest, ATypesOpenScriptTakesEveryRequestOver)
{
    TypeScript("Java file", "onOpenFile.script",
               "function OnEvent(path, visible, second, flag) {\n"
               "  Trail.Add(arguments.length + ':' + path + ',' + visible + ',' + second + ',' + flag); }");
    Start();
    MakeFile("work/Taken.java", "class Taken {}\n");
    CEditorMultiDocTemplate* java = app_->m_pJavaTemplate;
    // Null is the expected answer even though the file exists, because the script now owns the
    // request. The second call shows the same for a new document asked for by bare extension.
    EXPECT_EQ(java->OpenDocumentFile(P("work/Taken.java").c_str(), TRUE), nullptr);
    EXPECT_EQ(java->OpenFileDocument(u".java", FALSE, FALSE, 0), nullptr);
    EXPECT_EQ(DocumentCount(java), 0);
    // Pumped before the trail is read, so that work left in the message queue is done and counted
    // too.
    vesk::display::test::PumpUntilIdle();
    // Each entry is the argument count, then path, visible, second and flag. TRUE arrives as 1 and
    // FALSE as 0, and the third argument joins as empty text in both entries.
    EXPECT_EQ(trail_->Take(), (std::vector<std::string>{"4:" + N("work/Taken.java") + ",1,,0", "4:.java,0,,0"}));
    // The request the script got is not opened afterwards either.
    EXPECT_EQ(DocumentCount(java), 0);
}

TEST_F(EditorOpenTest, ALabelledDocumentShowsItsLabelAndAsksNoScript)
{
    // The script exists only to be left alone: had it been asked, "asked" would be in the trail.
    TypeScript("Text file", "onOpenFile.script", "function OnEvent(p) { Trail.Add('asked'); }");
    Start();
    // The label's leading star is dropped and the rest is put in brackets, so "*Search Results" is
    // shown as "[Search Results]". There is no path.
    CDocument* doc = app_->m_pTextTemplate->OpenFileDocumentEx(nullptr, TRUE, TRUE, 0, u"*Search Results", TRUE);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(U8(doc->GetTitle()), "[Search Results]");
    vesk::display::test::PumpUntilIdle();
    EXPECT_TRUE(trail_->Take().empty());
}

TEST_F(EditorOpenTest, TheDashHookFallsBackToANewDocumentAndTakesTheScriptsEditor)
{
    Start();
    CEditorMultiDocTemplate* text = app_->m_pTextTemplate;
    // No script: a new document of the type.
    CDocument* plain = text->OnInitDashDocument(u"body", TRUE, TRUE, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetDocTemplate(), text);

    // A script that answers nothing: still a new document.
    TypeScript("Text file", "onInitDashDocument.script", "function OnEvent(t, tpl) { Trail.Add('dash ' + t); }");
    CDocument* fromScript = text->OnInitDashDocument(u"hello", TRUE, TRUE, 0);
    ASSERT_NE(fromScript, nullptr);
    EXPECT_NE(fromScript, plain);
    // No messages are pumped here: the script must have run before the hook returned. The entry
    // also shows that its first argument is the text passed in.
    EXPECT_EQ(trail_->Take(), std::vector<std::string>{"dash hello"});
}

TEST_F(EditorOpenTest, TabSettingsReachTheViewsAndCloseHandlingRunsForEachDocument)
{
    // The handler sits in the folder "File", not "Java file", and must still run for Java
    // documents. Its entry point is OnNotify, where the other handlers here use OnEvent.
    TypeScript("File", "onCloseFile.script", "function OnNotify(e) { Trail.Add('closing'); }");
    Start();
    MakeFile("work/A.java", "class A {}\n");
    MakeFile("work/B.java", "class B {}\n");
    CEditorMultiDocTemplate* java = app_->m_pJavaTemplate;
    CDocument* a = java->OpenFileDocument(P("work/A.java").c_str(), TRUE, TRUE, 0);
    CDocument* b = java->OpenFileDocument(P("work/B.java").c_str(), TRUE, TRUE, 0);
    ASSERT_TRUE(a && b);
    // Changing the template's array alone is not enough; ApplyIndentSettings carries it to the
    // views already open and marks the settings as changed.
    java->m_tabSettings[EditorTabSettings::tabWidth] = 7;
    java->ApplyIndentSettings();
    EXPECT_TRUE(java->m_bTabSettingsChanged);
    for (CDocument* doc : {a, b}) {
        int views = 0;
        auto* view = dynamic_cast<CSourceEdit*>(OnlyView(doc, &views));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetTabSettings()[EditorTabSettings::tabWidth], 7);
    }
    EXPECT_TRUE(java->RunCloseScripts());
    const std::vector<std::string> trail = trail_->Take();
    // One entry for each of the two open documents, present as soon as RunCloseScripts returns.
    EXPECT_EQ(trail.size(), 2u);
}

TEST_F(EditorOpenTest, AnOpenFileIsShownInTheMainWindow)
{
    Start();
    CMainFrame* frame = Frame();
    MakeFile("work/Hello.java", "public class Hello {\n\tpublic static void main(String[] args) {\n"
                                "\t\tSystem.out.println(\"Hello\");\n\t}\n}\n");
    CDocument* doc = app_->OpenDocumentFileEx(P("work/Hello.java").c_str(), TRUE, TRUE, 0);
    ASSERT_NE(doc, nullptr);
    int views = 0;
    auto* view = dynamic_cast<CSourceEdit*>(OnlyView(doc, &views));
    ASSERT_NE(view, nullptr);
    // Layout and queued work finish first, then UpdateWindow forces any pending paint. Without it
    // the pixels read below could be from before the text was drawn.
    vesk::display::test::PumpUntilIdle();
    ::UpdateWindow(frame->m_hWnd);
    vesk::display::test::PumpUntilIdle();

    // Text is painted where the first line lies; the area below the last line is blank.
    const COLORREF paper = vesk::display::test::PixelAt(view->m_hWnd, 2, view->GetLineHeight() * 8);
    int inked = 0;
    // Counts the pixels of the first line that differ from the paper, in a strip 150 pixels wide
    // starting at the text margin.
    for (int x = view->GetMargin(); x < view->GetMargin() + 150; ++x)
        for (int y = 0; y < view->GetLineHeight(); ++y)
            if (vesk::display::test::PixelAt(view->m_hWnd, x, y) != paper) ++inked;
    EXPECT_GT(inked, 40);

    // An unset or empty variable sends the picture to the system's temporary folder.
    const char* dir = std::getenv("VESK_ARTIFACTS");
    const std::string png = (dir && *dir ? std::string(dir) : std::filesystem::temp_directory_path().string()) +
                            "/veskpro-open-java-file.png";
    EXPECT_TRUE(vesk::display::test::SaveWindowPng(frame->m_hWnd, png));
}

TEST_F(EditorOpenTest, AViewStateRoundTripsThroughTheArchiveClampedToTheText)
{
    Start();
    MakeFile("work/State.java", "a\nbb\nccc\ndddd\n");
    CDocument* doc = app_->m_pJavaTemplate->OpenFileDocument(P("work/State.java").c_str(), TRUE, TRUE, 0);
    ASSERT_NE(doc, nullptr);
    int views = 0;
    auto* view = dynamic_cast<CSourceEdit*>(OnlyView(doc, &views));
    ASSERT_NE(view, nullptr);
    view->SelectByLineColumn(2, 1, 4, 3);
    EXPECT_EQ(view->GetAnchorLine(), 1);
    EXPECT_EQ(view->GetCaretLine(), 3);
    EXPECT_EQ(view->GetCaretColumn(), 3);

    CMemFile file;
    {
        // The inner scope matters: the archive writes its buffer out when it is destroyed, and the
        // file's length is read right after.
        CArchive ar(&file, CArchive::store);
        view->SaveViewState(ar);
    }
    EXPECT_EQ(file.GetLength(), static_cast<ULONGLONG>(EditorViewState::kSize));

    // Moves the selection away, so that the values checked after loading can only come from the
    // archive.
    view->SelectByLineColumn(1, 0, 1, 0);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        view->LoadViewState(ar);
    }
    EXPECT_EQ(view->GetAnchorLine(), 1);
    EXPECT_EQ(view->GetAnchorColumn(), 1);
    EXPECT_EQ(view->GetCaretLine(), 3);
    EXPECT_EQ(view->GetCaretColumn(), 3);

    // Positions past the text are clamped; a record that no view wrote is refused.
    EditorViewState state = view->GetViewState();
    state.caretLine = 99;
    state.caretColumn = 99;
    EXPECT_TRUE(view->ApplyViewState(state));
    EXPECT_EQ(view->GetCaretLine(), 3);
    EXPECT_EQ(view->GetCaretColumn(), 4);
    // The other fields are still valid, so this value alone must cause the refusal.
    state.showCmd = 77;
    EXPECT_FALSE(view->ApplyViewState(state));

    // A short archive is the framework's end-of-file error.
    CMemFile shortFile;
    {
        CArchive ar(&shortFile, CArchive::store);
        // Two ints are shorter than a full record, so loading runs out of data part way.
        ar << 1 << 2;
    }
    shortFile.SeekToBegin();
    CArchive ar(&shortFile, CArchive::load);
    // No exception leaves -1 here, which fails the check below.
    int cause = -1;
    try {
        view->LoadViewState(ar);
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::endOfFile);
}

TEST_F(EditorOpenTest, TheTypesColourExpressionsColourItsDocumentsOnScreen)
{
    Start();
    CEditorMultiDocTemplate* text = app_->m_pTextTemplate;
    // Added before the file is opened, so the document's lines are coloured with it from the
    // start.
    ASSERT_NE(text->AddSyntaxColorExpression(u"open test mark", u"MARK", 0, RGB(255, 0, 0), u"", 0), nullptr);
    MakeFile("work/marked.txt", "plain MARK plain\n");
    CDocument* doc = app_->OpenDocumentFileEx(P("work/marked.txt").c_str(), TRUE, TRUE, 0);
    ASSERT_NE(doc, nullptr);
    int views = 0;
    auto* view = dynamic_cast<CSourceEdit*>(OnlyView(doc, &views));
    ASSERT_NE(view, nullptr);
    vesk::display::test::PumpUntilIdle();
    ::UpdateWindow(view->m_hWnd);
    // Red ink lies only where "MARK" is drawn, between the two plain words.
    int firstRed = -1, lastRed = -1;
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < view->GetLineHeight(); ++y) {
            const COLORREF c = vesk::display::test::PixelAt(view->m_hWnd, x, y);
            // Glyph edges are blended with the paper, so clearly red pixels are accepted rather
            // than exact RGB(255, 0, 0).
            if (GetRValue(c) > 160 && GetGValue(c) < 90 && GetBValue(c) < 90) {
                // x only grows, so the first hit is the leftmost red column and the last one
                // stored is the rightmost.
                if (firstRed < 0) firstRed = x;
                lastRed = x;
            }
        }
    ASSERT_GE(firstRed, 0);
    // After "plain ", within the four characters of "MARK" (a fixed-pitch font).
    EXPECT_GE(firstRed, view->GetMargin() + 5 * view->GetCharWidth());
    // "MARK" fills columns 6 to 9. The bounds at columns 5 and 11 leave one character of slack on
    // each side; with a width of 8, red must lie 40 to 88 pixels from the margin.
    EXPECT_LE(lastRed, view->GetMargin() + 11 * view->GetCharWidth());
}

TEST_F(EditorOpenTest, ADocumentsViewIsActivatedAndPositioned)
{
    Start();
    MakeFile("work/One.java", "a\nbb\nccc\n");
    MakeFile("work/Two.java", "x\nyy\n");
    auto* one = dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(P("work/One.java").c_str(), TRUE, TRUE, 0));
    auto* two = dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(P("work/Two.java").c_str(), TRUE, TRUE, 0));
    ASSERT_TRUE(one && two);
    int views = 0;
    auto* oneView = dynamic_cast<CSourceEdit*>(OnlyView(one, &views));
    auto* twoView = dynamic_cast<CSourceEdit*>(OnlyView(two, &views));
    ASSERT_TRUE(oneView && twoView);
    // The file opened last holds the active view, yet choosing a view for the first document below
    // must give that document's own.
    EXPECT_EQ(GetActiveEditorView(), twoView);
    EXPECT_EQ(ChooseDocumentView(one), oneView);

    GoToLineInView(one, 3, nullptr, TRUE);
    EXPECT_EQ(GetActiveEditorView(), oneView);
    EXPECT_EQ(oneView->GetCaretLine(), 2);
    EXPECT_EQ(oneView->GetCaretColumn(), 0);

    // Lines from 1, display columns from 0.
    SelectRangeInView(two, nullptr, 1, 1, 2, 2);
    EXPECT_EQ(GetActiveEditorView(), twoView);
    EXPECT_EQ(twoView->GetAnchorLine(), 0);
    EXPECT_EQ(twoView->GetAnchorColumn(), 1);
    EXPECT_EQ(twoView->GetCaretLine(), 1);
    EXPECT_EQ(twoView->GetCaretColumn(), 2);

    // A second position before the first places only the caret.
    ActivateEditorAtLine(one, nullptr, TextPosition{1, 1}, TextPosition{0, 0});
    // TextPosition counts lines from 0, unlike the calls above, so {1, 1} is the second line,
    // column 1. The anchor follows the caret, which leaves nothing selected.
    EXPECT_EQ(GetActiveEditorView(), oneView);
    EXPECT_EQ(oneView->GetCaretLine(), 1);
    EXPECT_EQ(oneView->GetCaretColumn(), 1);
    EXPECT_EQ(oneView->GetAnchorLine(), 1);

    // A document mirroring another positions the other's view.
    two->m_pLinkedDocument = one;
    GoToLineInView(two, 1, nullptr, FALSE);
    EXPECT_EQ(oneView->GetCaretLine(), 0);
    two->m_pLinkedDocument = nullptr;

    // A view that is gone is not activated; a document without views is left alone.
    EXPECT_EQ(::SendMessage(Frame()->m_hWnd, UM_ACTIVATE_EDITOR, 0, reinterpret_cast<LPARAM>(Frame())), 0);
    // Made on the stack without a template, frame or view. The request for it must not change
    // which view is active.
    CSourceDoc lonely;
    GoToLineInView(&lonely, 1, nullptr, TRUE);
    EXPECT_EQ(GetActiveEditorView(), oneView);
}

namespace {

// A timer procedure gets no argument of the caller's choosing, so the file name reaches it through
// this global.
std::u16string g_openAnswer;

// Answers the File/Open dialog once it is up, as the user types a name and presses OK.
void CALLBACK AnswerOpenDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    // Runs inside the dialog's own message loop. The timer was killed first because timers repeat;
    // if the dialog is not up yet, a new one is set for 30 ms later.
    const HWND dialog = ::GetForegroundWindow();
    if (!dialog || !::GetDlgItem(dialog, edt1)) {
        ::SetTimer(nullptr, 0, 30, AnswerOpenDialog);
        return;
    }
    ::SetDlgItemText(dialog, edt1, g_openAnswer.c_str());
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

} // namespace

TEST_F(EditorOpenTest, FileOpenThroughTheDialogOpensTheFileInItsEditor)
{
    Start();
    MakeFile("work/Picked.java", "class Picked {}\n");
    // Name and timer must be ready beforehand: the command below returns only when the dialog has
    // closed, and by then the document must be open.
    g_openAnswer = P("work/Picked.java");
    ::SetTimer(nullptr, 0, 30, AnswerOpenDialog);
    ::SendMessage(Frame()->m_hWnd, WM_COMMAND, ID_FILE_OPEN, 0);
    CDocument* doc = app_->FindOpenDocument(P("work/Picked.java").c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetDocTemplate(), app_->m_pJavaTemplate);
    int views = 0;
    EXPECT_NE(dynamic_cast<CJavaSourceEdit*>(OnlyView(doc, &views)), nullptr);
    EXPECT_EQ(views, 1);
    EXPECT_EQ(GetActiveEditorView(), OnlyView(doc, &views));
}

TEST_F(EditorOpenTest, StartUpGivesEachEditorTypeItsSavedTabSettings)
{
    // Written before Start because the settings are read during start-up. The Java entry has ten
    // values; the Text entry has two and is refused whole, so its tab width of 5 is not used
    // either.
    MakeFile("inst/Ide/Data/Vesk Pro.ini", "[Java file]\r\nTabInfo=2,3,1,1,0,1,1,0,1,0\r\n[Text file]\r\nTabInfo=5,5\r\n");
    Start();
    EXPECT_EQ(app_->m_pJavaTemplate->m_tabSettings[EditorTabSettings::tabWidth], 2);
    EXPECT_EQ(app_->m_pJavaTemplate->m_tabSettings[EditorTabSettings::indentStyle], 0);
    // A damaged entry leaves the editor's defaults.
    EXPECT_EQ(app_->m_pTextTemplate->m_tabSettings, ReadDefaultTabSettings());
    MakeFile("work/Tabbed.java", "class T {}\n");
    CDocument* doc = app_->OpenDocumentFileEx(P("work/Tabbed.java").c_str(), TRUE, TRUE, 0);
    ASSERT_NE(doc, nullptr);
    int views = 0;
    auto* view = dynamic_cast<CSourceEdit*>(OnlyView(doc, &views));
    ASSERT_NE(view, nullptr);
    // The view takes its settings from its type: 3 is the second value of the Java entry.
    EXPECT_EQ(view->GetTabSettings()[EditorTabSettings::indentWidth], 3);
}

TEST_F(EditorOpenTest, AFileThatCannotBeReadLeavesNoDocumentOrFrameBehind)
{
    Start();
    std::vector<std::string> boxes;
    // Collects the messages and answers OK, so no modal box waits for a user. The handler refers
    // to the local list and is removed at the end of the test.
    AppServices::SetMessageBoxHandler([&](const CString& text, UINT) {
        boxes.push_back(U8(text));
        return IDOK;
    });
    MakeFile("work/Locked.java", "class Locked {}\n");
    chmod(N("work/Locked.java").c_str(), 0);
    // A folder with a source file's name exists on disk but cannot be read as a file.
    MakeDir("work/Folder.java");
    CEditorMultiDocTemplate* java = app_->m_pJavaTemplate;
    HWND mdiClient = Frame()->m_hWndMDIClient;
    for (const char* name : {"work/Missing.java", "work/Locked.java", "work/Folder.java"}) {
        SCOPED_TRACE(name);
        // The super-user reads any file.
        if (std::string(name) == "work/Locked.java" && ::geteuid() == 0) continue;
        boxes.clear();
        // Each failure must leave nothing: no document, child frame or view. Nothing else is open,
        // so the counts must be exactly zero. The user gets one message, and it names the path.
        EXPECT_EQ(java->OpenFileDocument(P(name).c_str(), TRUE, TRUE, 0), nullptr);
        EXPECT_EQ(DocumentCount(java), 0);
        EXPECT_EQ(::GetWindow(mdiClient, GW_CHILD), nullptr);
        EXPECT_EQ(EditorViewList().GetCount(), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(N(name)), std::string::npos) << boxes[0];
    }
    chmod(N("work/Locked.java").c_str(), 0644);
    AppServices::SetMessageBoxHandler({});
}
