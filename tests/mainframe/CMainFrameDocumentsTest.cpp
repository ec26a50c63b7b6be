// The main window's requests for documents, views and editors as scripts
// and workers send them: the open family against application operations
// that record what they are asked, the lookups over the open documents
// (paths longer than any fixed buffer, hidden windows, documents with an
// alias), closing a view with and without changes, saving all from inside a
// save, help topics, and requests whose record or pointer is missing or
// names no document.
#include "app/shared/AppServices.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/GlobalObjects.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/CReloadFile.h"
#include "editor/document/CSourceDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/IAppDocumentOperations.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/controls/stdctrls.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Application operations that record each call as "Operation(path,v,a,s)"
// and answer with `answer` (per operation name; none: null).
class RecordingOperations : public IAppDocumentOperations {
public:
    std::vector<std::string> calls;
    std::map<std::string, CDocument*> answers;

    CDocument* OpenDocumentFileEx(LPCTSTR p, BOOL v, BOOL a, int s) override
    {
        return Call("OpenDocumentFileEx", p, v, a, s);
    }
    CDocument* OpenDocumentByType(LPCTSTR p, BOOL v, BOOL a, int s) override
    {
        return Call("OpenDocumentByType", p, v, a, s);
    }
    CDocument* OpenInEditor(LPCTSTR p, BOOL v, BOOL a, int s) override
    {
        return Call("OpenInEditor", p, v, a, s);
    }
    CDocument* OpenInEditorByType(LPCTSTR p, BOOL v, BOOL a, int s) override
    {
        return Call("OpenInEditorByType", p, v, a, s);
    }
    CDocument* OpenInWebView(LPCTSTR p, BOOL v, BOOL a, int s) override
    {
        return Call("OpenInWebView", p, v, a, s);
    }
    CDocument* OpenInWebViewByType(LPCTSTR p, BOOL v, BOOL a, int s) override
    {
        return Call("OpenInWebViewByType", p, v, a, s);
    }
    CDocument* OpenDocumentFile(LPCTSTR p) override { return Call("OpenDocumentFile", p, 1, 1, 0); }
    CDocument* ShowInInfoView(LPCTSTR p, int target) override { return Call("ShowInInfoView", p, target, 0, 0); }
    CDocument* OpenWebBrowser(LPCTSTR p, int a, int b, int c) override { return Call("OpenWebBrowser", p, a, b, c); }
    BOOL PromptOpenFileName(LPCTSTR p, CDocTemplate*, LPCTSTR type) override
    {
        calls.push_back("PromptOpenFileName(" + U8(p ? p : u"") + "," + U8(type ? type : u"") + ")");
        return TRUE;
    }

private:
    CDocument* Call(const std::string& name, LPCTSTR path, int v, int a, int s)
    {
        calls.push_back(name + "(" + U8(path ? path : u"") + "," + std::to_string(v) + "," + std::to_string(a) + "," +
                        std::to_string(s) + ")");
        const auto found = answers.find(name);
        return found == answers.end() ? nullptr : found->second;
    }
};

class MainFrameDocumentsTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        AppServices::SetMessageBoxHandler([this](const CString& text, UINT) {
            prompts_.push_back(U8(text));
            return answer_;
        });
    }
    void TearDown() override
    {
        if (Frame()) Frame()->SetDocumentOperations(nullptr);
        g_bShuttingDown = 0;
        g_pfnAnnounceSaved = savedAnnounce_;
        g_createdFiles.RemoveAll();
        AppInstallFixture::TearDown();
        AppServices::SetMessageBoxHandler({});
    }
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) { return ::SendMessage(Frame()->m_hWnd, message, w, l); }
    template <class T> static WPARAM W(T* p) { return reinterpret_cast<WPARAM>(p); }
    template <class T> static LPARAM L(T* p) { return reinterpret_cast<LPARAM>(p); }
    static LPARAM L(const CString& s) { return reinterpret_cast<LPARAM>(LPCTSTR(s)); }
    CSourceDoc* Open(const std::string& rel, const std::string& text)
    {
        MakeFile(rel, text);
        auto* doc = dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(P(rel).c_str(), TRUE, TRUE, 0));
        dt::PumpUntilIdle();
        return doc;
    }
    // Types the letters into the view as the keyboard would.
    static void Type(CView* view, const char* letters)
    {
        for (const char* c = letters; *c; ++c) ::SendMessage(view->m_hWnd, WM_CHAR, static_cast<WPARAM>(*c), 1);
    }
    static CView* FirstView(CDocument* doc)
    {
        POSITION pos = doc->GetFirstViewPosition();
        return pos ? doc->GetNextView(pos) : nullptr;
    }
    static bool IsOpen(CDocument* doc) { return CWndList().Find(doc) != nullptr; }
    // The open documents of every template.
    static CPtrList& CWndList()
    {
        static CPtrList list;
        list.RemoveAll();
        CDocManager* manager = AfxGetApp()->m_pDocManager;
        for (POSITION t = manager->GetFirstDocTemplatePosition(); t;) {
            CDocTemplate* pTemplate = manager->GetNextDocTemplate(t);
            for (POSITION d = pTemplate->GetFirstDocPosition(); d;) list.AddTail(pTemplate->GetNextDoc(d));
        }
        return list;
    }

    std::vector<std::string> prompts_;
    int answer_ = IDCANCEL;
    void (*savedAnnounce_)(const CString&) = g_pfnAnnounceSaved;
};

} // namespace

TEST_F(MainFrameDocumentsTest, TheOpenFamilyServesEachKindOfPathThroughItsPairOfOperations)
{
    RecordingOperations operations;
    Frame()->SetDocumentOperations(&operations);
    CDocument opened;
    MakeFile("work/Existing.java", "class Existing {}\n");
    const std::string existing = N("work/Existing.java");
    const std::string missing = N("work/new/deeper/Made.java");

    OpenDocumentOptions options;
    options.makeVisible = 1;
    options.activate = 0;
    options.viewState = 7;
    struct Case {
        UINT message;
        std::string path;
        std::vector<std::string> answering; // operations that give a document
        std::vector<std::string> calls;
        bool gives;
    };
    const std::string plain = "OpenDocumentFileEx", byType = "OpenDocumentByType";
    const Case cases[] = {
        // An empty path: a new untitled document, tried twice.
        {UM_OPEN_DOCUMENT, "", {plain}, {plain + "(,1,0,7)"}, true},
        {UM_OPEN_DOCUMENT, "", {}, {plain + "(,1,0,7)", plain + "(,1,0,7)"}, false},
        // A type: a new document of it, else the plain open of the same text.
        {UM_OPEN_DOCUMENT, ".java", {byType}, {byType + "(.java,1,0,7)"}, true},
        {UM_OPEN_DOCUMENT, ".java", {plain}, {byType + "(.java,1,0,7)", plain + "(.java,1,0,7)"}, true},
        {UM_OPEN_EDITOR, ".java", {"OpenInEditorByType"}, {"OpenInEditorByType(.java,1,1,0)"}, true},
        {UM_OPEN_DOCUMENT_ALT, ".htm", {"OpenInWebViewByType"}, {"OpenInWebViewByType(.htm,1,1,0)"}, true},
        // A project is refused here; the editor and the web view take it on.
        {UM_OPEN_DOCUMENT, "a.pxv", {plain}, {}, false},
        {UM_OPEN_DOCUMENT, ".pxv", {plain, byType}, {}, false},
        {UM_OPEN_EDITOR, "a.pxv", {"OpenInEditor"}, {"OpenInEditor(a.pxv,1,1,0)"}, true},
        {UM_OPEN_DOCUMENT_ALT, "a.pxv", {"OpenInWebView"}, {"OpenInWebView(a.pxv,1,1,0)"}, true},
        // Files, the missing one made empty with its folders first.
        {UM_OPEN_DOCUMENT, existing, {plain}, {plain + "(" + existing + ",1,0,7)"}, true},
        {UM_OPEN_EDITOR, existing, {"OpenInEditor"}, {"OpenInEditor(" + existing + ",1,1,0)"}, true},
        {UM_OPEN_DOCUMENT, missing, {plain}, {plain + "(" + missing + ",1,0,7)"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " \"" + c.path + "\"");
        operations.calls.clear();
        operations.answers.clear();
        for (const std::string& name : c.answering) operations.answers[name] = &opened;
        const CString path(vesk::Utf8ToUtf16(c.path).c_str());
        const WPARAM w = c.message == UM_OPEN_DOCUMENT ? W(&options) : 1;
        const LRESULT result = Send(c.message, w, c.path.empty() ? 0 : L(path));
        EXPECT_EQ(result, c.gives ? reinterpret_cast<LRESULT>(&opened) : 0);
        EXPECT_EQ(operations.calls, c.calls);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(missing));
    EXPECT_EQ(std::filesystem::file_size(missing), 0u);
    EXPECT_EQ(Read("work/Existing.java"), "class Existing {}\n") << "an existing file is opened as it is";
    void* value = &opened;
    EXPECT_TRUE(g_createdFiles.Lookup(CString(vesk::Utf8ToUtf16(missing).c_str()), value));
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(g_createdFiles.GetCount(), 1) << "only the file that had to be made is recorded";

    // A file that cannot be made: a new untitled document instead.
    MakeFile("work/plainfile", "x");
    const CString blocked(P("work/plainfile/below/None.java").c_str());
    operations.calls.clear();
    operations.answers = {{plain, &opened}};
    EXPECT_EQ(Send(UM_OPEN_DOCUMENT, W(&options), L(blocked)), reinterpret_cast<LRESULT>(&opened));
    EXPECT_EQ(operations.calls, std::vector<std::string>{plain + "(,1,0,7)"});

    // While the program closes nothing opens, and nothing is made.
    g_bShuttingDown = 1;
    operations.calls.clear();
    const CString later(P("work/later/Later.java").c_str());
    for (UINT message : {UM_OPEN_DOCUMENT, UM_OPEN_EDITOR, UM_OPEN_DOCUMENT_ALT})
        EXPECT_EQ(Send(message, message == UM_OPEN_DOCUMENT ? W(&options) : 1, L(later)), 0) << message;
    EXPECT_TRUE(operations.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(N("work/later")));
}

// A page asked for with an anchor reaches the information view whole: the
// target keeps the anchor that the page's name has lost.
TEST_F(MainFrameDocumentsTest, AnUrlOpensInTheInformationViewWithItsAnchor)
{
    RecordingOperations operations;
    Frame()->SetDocumentOperations(&operations);
    const CString page(u"/pages/long.html"), target(u"/pages/long.html#part3"), none(u"");
    Send(UM_OPEN_URL, W(LPCTSTR(target)), L(page));
    Send(UM_OPEN_URL, W(LPCTSTR(none)), L(page));
    Send(UM_OPEN_URL, 0, L(page));
    EXPECT_EQ(operations.calls, (std::vector<std::string>{"ShowInInfoView(/pages/long.html#part3,0,0,0)",
                                                          "ShowInInfoView(/pages/long.html,0,0,0)",
                                                          "ShowInInfoView(/pages/long.html,0,0,0)"}));
}

TEST_F(MainFrameDocumentsTest, TheApplicationsOperationsOpenAMissingFileAndANewDocumentOfAType)
{
    // The real road: the file and its folders are made and opened empty.
    const CString missing(P("work/made/here/Made.java").c_str());
    OpenDocumentOptions options;
    auto* doc = reinterpret_cast<CDocument*>(Send(UM_OPEN_DOCUMENT, W(&options), L(missing)));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), missing);
    EXPECT_TRUE(std::filesystem::is_regular_file(N("work/made/here/Made.java")));
    // ".java" gives a new untitled Java document; an empty path a new one
    // of the default type.
    const CString javaType(u".java");
    auto* java = reinterpret_cast<CDocument*>(Send(UM_OPEN_EDITOR, 1, L(javaType)));
    ASSERT_NE(java, nullptr);
    EXPECT_TRUE(java->GetPathName().IsEmpty());
    EXPECT_NE(java, doc);
    auto* untitled = reinterpret_cast<CDocument*>(Send(UM_OPEN_EDITOR, 1, 0));
    ASSERT_NE(untitled, nullptr);
    EXPECT_NE(untitled, java);
    EXPECT_NE(dynamic_cast<CSourceEdit*>(FirstView(untitled)), nullptr);
}

TEST_F(MainFrameDocumentsTest, OpenDocumentListsCountVisibleWindowsAndCopyWholePaths)
{
    CSourceDoc* first = Open("work/First.java", "class First {}\n");
    CSourceDoc* hidden = Open("work/Hidden.java", "class Hidden {}\n");
    CSourceDoc* aliased = Open("work/Aliased.java", "class Aliased {}\n");
    ASSERT_TRUE(first && hidden && aliased);
    // A path longer than the 260 characters a fixed buffer would hold
    // (as a document of a deep folder tree has it).
    const CString openedPath = first->GetPathName();
    const CString firstPath = openedPath + u"/" + CString(std::u16string(400, u'd').c_str()) + u"/First.java";
    first->m_strPathName = firstPath;
    aliased->m_strAlias = u"[alias]";
    FirstView(hidden)->GetParentFrame()->ShowWindow(SW_HIDE);

    struct Case {
        UINT message;
        int index;
        CDocument* document; // whose path is copied, or null
        LRESULT answer;      // when no document: the answer
    };
    const Case cases[] = {
        // Every document with a visible window counts, aliases included.
        {UM_GET_DOCUMENT_PATH_AT, 0, first, 0},
        {UM_GET_DOCUMENT_PATH_AT, 1, aliased, 0},
        {UM_GET_DOCUMENT_PATH_AT, 2, nullptr, 0},
        {UM_GET_DOCUMENT_PATH_AT, -1, nullptr, 0},
        // The user's files only: the alias is skipped; an index that
        // reaches an open document without a visible window answers -1.
        {UM_GET_OPEN_DOCUMENT, 0, first, 0},
        {UM_GET_OPEN_DOCUMENT, 1, nullptr, -1},
        {UM_GET_OPEN_DOCUMENT, 2, nullptr, -1},
        {UM_GET_OPEN_DOCUMENT, 3, nullptr, 0},
        {UM_GET_OPEN_DOCUMENT, 50, nullptr, 0},
        {UM_GET_OPEN_DOCUMENT, -1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " at " + std::to_string(c.index));
        CString out = u"unchanged";
        const LRESULT result = Send(c.message, W(&out), c.index);
        if (!c.document) {
            EXPECT_EQ(result, c.answer);
            EXPECT_EQ(out, CString(u"unchanged"));
            continue;
        }
        // The path-at request answers the document, the other its view.
        const void* expected = c.message == UM_GET_DOCUMENT_PATH_AT ? static_cast<void*>(c.document)
                                                                    : static_cast<void*>(FirstView(c.document));
        EXPECT_EQ(reinterpret_cast<void*>(result), expected);
        EXPECT_EQ(out, c.document->GetPathName());
    }

    // The list: one new entry per visible document, in order, the caller's.
    CPtrList list;
    EXPECT_EQ(Send(UM_LIST_OPEN_DOCUMENTS, 0, L(&list)), 0);
    ASSERT_EQ(list.GetCount(), 2);
    auto* one = static_cast<OpenDocumentEntry*>(list.GetHead());
    auto* two = static_cast<OpenDocumentEntry*>(list.GetTail());
    EXPECT_EQ(one->path, firstPath);
    EXPECT_TRUE(one->alias.IsEmpty());
    EXPECT_EQ(one->pTemplate, first->GetDocTemplate());
    EXPECT_EQ(two->path, aliased->GetPathName());
    EXPECT_EQ(two->alias, CString(u"[alias]"));
    delete one;
    delete two;
    first->m_strPathName = openedPath;
}

TEST_F(MainFrameDocumentsTest, ClosingAViewAsksSavesOrKeepsAsItsFlagsSay)
{
    struct Case {
        const char* name;
        WPARAM flags;
        int answer;          // to the save question
        LRESULT result;
        bool asked;
        bool stillOpen;
        const char* onDisk;
    };
    const Case cases[] = {
        // Asking: Cancel keeps the document, its changes and its window.
        {"cancel", 0x10001, IDCANCEL, 0, true, true, "class A {}\n"},
        {"no", 0x10001, IDNO, 1, true, false, "class A {}\n"},
        {"yes", 0x10001, IDYES, 1, true, false, "changedclass A {}\n"},
        // The low word alone saves without asking; none closes unsaved.
        {"save", 0x1, IDCANCEL, 1, false, false, "changedclass A {}\n"},
        {"discard", 0, IDCANCEL, 1, false, false, "class A {}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceDoc* doc = Open("work/A.java", "class A {}\n");
        ASSERT_NE(doc, nullptr);
        auto* view = dynamic_cast<CSourceEdit*>(FirstView(doc));
        ASSERT_NE(view, nullptr);
        Type(view, "changed");
        ASSERT_TRUE(doc->IsModified());
        HWND frame = view->GetParentFrame()->m_hWnd;
        prompts_.clear();
        answer_ = c.answer;
        EXPECT_EQ(Send(UM_CLOSE_VIEW, c.flags, L(view)), c.result);
        EXPECT_EQ(!prompts_.empty(), c.asked);
        dt::PumpUntilIdle();
        EXPECT_EQ(IsOpen(doc), c.stillOpen);
        EXPECT_EQ(::IsWindow(frame) != FALSE, c.stillOpen);
        EXPECT_EQ(Read("work/A.java"), c.onDisk);
        if (c.stillOpen) {
            EXPECT_TRUE(doc->IsModified());
            doc->SetModifiedFlag(FALSE);
            doc->OnCloseDocument();
            dt::PumpUntilIdle();
        }
    }
}

TEST_F(MainFrameDocumentsTest, ClosingOneOfTwoWindowsOfADocumentKeepsTheOther)
{
    CSourceDoc* doc = Open("work/Two.java", "class Two {}\n");
    ASSERT_NE(doc, nullptr);
    CView* firstView = FirstView(doc);
    Frame()->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    dt::PumpUntilIdle();
    std::vector<CView*> views;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) views.push_back(doc->GetNextView(pos));
    ASSERT_EQ(views.size(), 2u);
    HWND firstFrame = firstView->GetParentFrame()->m_hWnd;
    CView* other = views[0] == firstView ? views[1] : views[0];
    Type(firstView, "x");
    prompts_.clear();
    const int tabs = Frame()->m_wndTabClient.m_workspace.GetEntryCount();
    // Even with changes and the question asked for, only that window goes.
    EXPECT_EQ(Send(UM_CLOSE_VIEW, 0x10001, L(firstView)), 1);
    EXPECT_FALSE(::IsWindow(firstFrame)) << "closed at once, not by a request of its own";
    dt::PumpUntilIdle();
    EXPECT_TRUE(prompts_.empty());
    EXPECT_FALSE(::IsWindow(firstFrame));
    if (Frame()->m_wndTabClient.IsAttached()) EXPECT_EQ(Frame()->m_wndTabClient.m_workspace.GetEntryCount(), tabs - 1);
    EXPECT_TRUE(IsOpen(doc));
    ASSERT_TRUE(::IsWindow(other->m_hWnd));
    EXPECT_EQ(FirstView(doc), other);
    doc->SetModifiedFlag(FALSE);
}

TEST_F(MainFrameDocumentsTest, AnAutoSaveRequestedFromInsideASaveAnswersOneAndSavesNothing)
{
    CSourceDoc* a = Open("work/SaveA.java", "class SaveA {}\n");
    CSourceDoc* b = Open("work/SaveB.java", "class SaveB {}\n");
    ASSERT_TRUE(a && b);
    Type(FirstView(a), "aaa");
    Type(FirstView(b), "bbb");
    static std::function<std::string()> nestedSave;
    static std::vector<std::string> seen;
    seen.clear();
    nestedSave = [this] {
        const LRESULT nested = Send(UM_AUTO_SAVE, 0, 1);
        return " nested=" + std::to_string(nested) + " saved=" +
               std::to_string(Read("work/SaveA.java").find("aaa") != std::string::npos) +
               std::to_string(Read("work/SaveB.java").find("bbb") != std::string::npos);
    };
    // Each save announces itself; the first announcement asks for another
    // save of everything while the first is still under way.
    g_pfnAnnounceSaved = [](const CString& path) {
        std::string note = U8(path).substr(U8(path).rfind('/') + 1);
        if (seen.empty()) note += nestedSave();
        seen.push_back(note);
    };
    EXPECT_EQ(Send(UM_AUTO_SAVE, 0, 1), 1);
    ASSERT_EQ(seen.size(), 2u) << "each document saved once";
    // When the first file was written the second was still untouched.
    EXPECT_TRUE(seen[0] == "SaveA.java nested=1 saved=10" || seen[0] == "SaveB.java nested=1 saved=01") << seen[0];
    EXPECT_NE(Read("work/SaveA.java").find("aaa"), std::string::npos);
    EXPECT_NE(Read("work/SaveB.java").find("bbb"), std::string::npos);
    EXPECT_FALSE(a->IsModified());
    EXPECT_FALSE(b->IsModified());
}

TEST_F(MainFrameDocumentsTest, HelpTopicsOpenTheirFilePartAndTheBrowserOptionGoesWithIt)
{
    RecordingOperations operations;
    Frame()->SetDocumentOperations(&operations);
    const struct {
        const char* topic;
        const char* file;
    } cases[] = {
        {"help/page.htm#anchor", "help/page.htm"},
        {"help/a#b#c", "help/a#b"},
        {"#top", "#top"},
        {"help/page.htm", "help/page.htm"},
        {"ms-its:file:\\\\\\/opt/help/Guide.chm::/pages/intro.htm", "/opt/help/Guide.chm"},
        {"MS-ITS:Guide.chm::/intro.htm#part", "Guide.chm"},
        {"ms-its:Guide.chm", "Guide.chm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        operations.calls.clear();
        const CString topic(vesk::Utf8ToUtf16(c.topic).c_str());
        EXPECT_EQ(Send(UM_SHOW_HTML_HELP, 2, L(topic)), 0);
        EXPECT_EQ(operations.calls, std::vector<std::string>{std::string("OpenWebBrowser(") + c.file + ",2,2,0)"});
    }
}

TEST_F(MainFrameDocumentsTest, ViewLookupsFollowTheActiveWindowAndTheKindMask)
{
    CSourceDoc* text = Open("work/Notes.txt", "notes\n");
    CSourceDoc* java = Open("work/Main.java", "class Main {}\n");
    ASSERT_TRUE(text && java);
    CView* javaView = FirstView(java);
    CView* textView = FirstView(text);
    EXPECT_EQ(Send(UM_GET_ACTIVE_DOCUMENT), L(static_cast<CDocument*>(java)));
    const struct {
        const char16_t* mask;
        bool matches;
    } masks[] = {{u"", true}, {u"java", true}, {u"JAVA", true}, {u"j?va", true}, {u"*", true},
                 {u"*a", true}, {u"txt", false}, {u"jav", false}, {u"java?", false}};
    for (const auto& m : masks) {
        const CString mask(m.mask);
        EXPECT_EQ(Send(UM_GET_ACTIVE_VIEW_OF_KIND, 0, L(mask)), m.matches ? L(javaView) : 0) << U8(mask);
    }
    // By z-order the active window comes first; by list, opening order.
    EXPECT_EQ(Send(UM_GET_EDITOR, 1, 0), L(static_cast<CWnd*>(javaView)));
    EXPECT_EQ(Send(UM_GET_EDITOR, 1, 1), L(static_cast<CWnd*>(textView)));
    EXPECT_EQ(Send(UM_GET_EDITOR, 0, 0), L(static_cast<CWnd*>(textView)));
    EXPECT_EQ(Send(UM_GET_EDITOR, 0, 1), L(static_cast<CWnd*>(javaView)));
    EXPECT_EQ(Send(UM_GET_EDITOR, 0, 2), 0);
    EXPECT_EQ(Send(UM_GET_FIRST_VIEW, 0, L(text)), L(textView));
    EXPECT_EQ(Send(UM_GET_SOURCE_VIEW, 0, L(text)), L(textView));
    EXPECT_EQ(Send(UM_GET_WEB_VIEW, 0, L(text)), 0);
    const CString notes(P("work/Notes.txt").c_str());
    EXPECT_EQ(Send(UM_FIND_OPEN_DOCUMENT, 0, L(notes)), L(static_cast<CDocument*>(text)));
    // Bringing the text window up makes it the active one.
    Send(UM_ACTIVATE_EDITOR, 0, L(textView));
    dt::PumpUntilIdle();
    EXPECT_EQ(Send(UM_GET_ACTIVE_DOCUMENT), L(static_cast<CDocument*>(text)));
    EXPECT_EQ(Send(UM_GET_EDITOR, 1, 0), L(static_cast<CWnd*>(textView)));

    // The find dialog's request goes on to the editor find acts on, as its
    // owner; the dialog's closing notice goes nowhere.
    FINDREPLACE request{};
    request.Flags = FR_FINDNEXT;
    EXPECT_EQ(Send(CMainFrame::s_findReplaceMessage, 0, L(&request)), 0);
    EXPECT_EQ(request.hwndOwner, textView->m_hWnd);
    FINDREPLACE closing{};
    closing.Flags = FR_DIALOGTERM;
    Send(CMainFrame::s_findReplaceMessage, 0, L(&closing));
    EXPECT_EQ(closing.hwndOwner, nullptr);
}

TEST_F(MainFrameDocumentsTest, MissingRecordsAndPointersThatNameNoDocumentAnswerZero)
{
    CSourceDoc* doc = Open("work/Here.java", "class Here {}\n");
    ASSERT_NE(doc, nullptr);
    const CString title = doc->GetTitle();
    int notADocument = 0;
    const auto stranger = L(&notADocument);
    const CString name(P("work/Renamed.java").c_str());
    const CString javaType(u".java");
    const struct {
        const char* name;
        UINT message;
        WPARAM w;
        LPARAM l;
    } cases[] = {
        {"open without options", UM_OPEN_DOCUMENT, 0, L(javaType)},
        {"new without record", UM_NEW_DOCUMENT, 0, 0},
        {"path at without buffer", UM_GET_DOCUMENT_PATH_AT, 0, 0},
        {"open document without buffer", UM_GET_OPEN_DOCUMENT, 0, 0},
        {"list without list", UM_LIST_OPEN_DOCUMENTS, 0, 0},
        {"find without path", UM_FIND_OPEN_DOCUMENT, 0, 0},
        {"url without url", UM_OPEN_URL, 0, 0},
        {"help without topic", UM_SHOW_HTML_HELP, 0, 0},
        {"find request without record", CMainFrame::s_findReplaceMessage, 0, 0},
        {"title without title", UM_SET_DOCUMENT_TITLE, 0, L(doc)},
        {"title of no document", UM_SET_DOCUMENT_TITLE, W(u"Other"), stranger},
        {"rename without name", UM_RENAME_DOCUMENT, 0, L(FirstView(doc))},
        {"rename of no view", UM_RENAME_DOCUMENT, W(LPCTSTR(name)), stranger},
        {"first view of no document", UM_GET_FIRST_VIEW, 0, stranger},
        {"source view of no document", UM_GET_SOURCE_VIEW, 0, stranger},
        {"web view of no document", UM_GET_WEB_VIEW, 0, stranger},
        {"save of no document", UM_SAVE_DOCUMENT, W(&notADocument), 0},
        {"reload of no document", UM_RELOAD_DOCUMENT, W(&notADocument), 1},
        {"activate no view", UM_ACTIVATE_EDITOR, 0, stranger},
        {"refresh no view", UM_REFRESH_VIEW, 0, stranger},
    };
    for (const auto& c : cases) EXPECT_EQ(Send(c.message, c.w, c.l), 0) << c.name;
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_TRUE(IsOpen(doc));
    EXPECT_FALSE(std::filesystem::exists(N("work/Renamed.java")));
    // A view that is no view of an open document closes nothing.
    EXPECT_EQ(Send(UM_CLOSE_VIEW, 0x10001, stranger), 1);
    dt::PumpUntilIdle();
    EXPECT_TRUE(IsOpen(doc));

    // The posted location request without a record, and with a file that
    // does not exist (its record freed all the same).
    ::PostMessage(Frame()->m_hWnd, UM_OPEN_DOCUMENT_AT_LINE, 0, 0);
    auto* request = new DocumentLocationRequest;
    request->path = P("work/Missing.java").c_str();
    request->line = 2;
    ::PostMessage(Frame()->m_hWnd, UM_OPEN_DOCUMENT_AT_LINE, 0, L(request));
    dt::PumpUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(N("work/Missing.java")));
}

TEST_F(MainFrameDocumentsTest, SavingRenamingAndTitlesGoThroughTheDocument)
{
    CSourceDoc* doc = Open("work/Saved.java", "class Saved {}\n");
    ASSERT_NE(doc, nullptr);
    CView* view = FirstView(doc);
    Type(view, "v");
    // Through the document: saved, but the answer says nothing.
    EXPECT_EQ(Send(UM_SAVE_DOCUMENT, W(static_cast<CDocument*>(doc)), 0), 0);
    EXPECT_EQ(Read("work/Saved.java"), "vclass Saved {}\n");
    Type(view, "w");
    EXPECT_EQ(Send(UM_SAVE_DOCUMENT, 0, L(view)), 1);
    EXPECT_EQ(Read("work/Saved.java"), "vwclass Saved {}\n");
    // A read-only file is left as it is.
    std::filesystem::permissions(N("work/Saved.java"), std::filesystem::perms::owner_read);
    Type(view, "x");
    EXPECT_EQ(Send(UM_SAVE_DOCUMENT, 0, L(view)), 0);
    EXPECT_EQ(Read("work/Saved.java"), "vwclass Saved {}\n");
    std::filesystem::permissions(N("work/Saved.java"), std::filesystem::perms::owner_all);
    doc->SetModifiedFlag(FALSE);

    Send(UM_SET_DOCUMENT_TITLE, W(u"Shown Title"), L(doc));
    EXPECT_EQ(doc->GetTitle(), CString(u"Shown Title"));
    const CString renamed(P("work/Renamed.java").c_str());
    EXPECT_EQ(Send(UM_RENAME_DOCUMENT, W(LPCTSTR(renamed)), L(view)), 1);
    EXPECT_EQ(doc->GetPathName(), renamed);
    EXPECT_FALSE(std::filesystem::exists(N("work/Saved.java")));
    EXPECT_EQ(Read("work/Renamed.java"), "vwclass Saved {}\n");
}

TEST_F(MainFrameDocumentsTest, APostedLocationOpensTheFileAtItsLineOrSelectsItsRange)
{
    MakeFile("work/Lines.java", "one\ntwo\nthree\nfour\nfive\n");
    const auto post = [&](WPARAM activateOnly, int line, TextPosition from, TextPosition to) {
        auto* request = new DocumentLocationRequest;
        request->path = P("work/Lines.java").c_str();
        request->line = line;
        request->startLine = from.line;
        request->startColumn = from.character;
        request->endLine = to.line;
        request->endColumn = to.character;
        ASSERT_TRUE(::PostMessage(Frame()->m_hWnd, UM_OPEN_DOCUMENT_AT_LINE, activateOnly, L(request)));
        dt::PumpUntilIdle();
    };
    // Not open yet: the file opens with the caret on the line (from 1).
    post(1, 3, {}, {});
    CSourceEdit* view = Frame()->GetActiveSourceEdit();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument()->GetPathName(), CString(P("work/Lines.java").c_str()));
    EXPECT_EQ(view->GetCaretLinePosition().line, 2);
    // Open: without a line the range is selected.
    post(0, -1, {4, 1}, {5, 2});
    TextRange range = view->GetSelectionLines();
    EXPECT_EQ(range.start.line, 3);
    EXPECT_EQ(range.start.character, 1);
    EXPECT_EQ(range.end.line, 4);
    EXPECT_EQ(range.end.character, 2);
    // Open, and only to be brought up: the place stays where it was.
    post(1, 5, {}, {});
    range = view->GetSelectionLines();
    EXPECT_EQ(range.start.line, 3);
    EXPECT_EQ(range.end.line, 4);
    EXPECT_EQ(CWndList().GetCount(), 1);
}

TEST_F(MainFrameDocumentsTest, FileLocksFollowThePreferenceOverEveryEditorDocument)
{
    CSourceDoc* doc = Open("work/Locked.java", "class Locked {}\n");
    ASSERT_NE(doc, nullptr);
    const auto locked = [&] { return doc->m_pKeptFile && doc->m_pKeptFile->m_hFile != CFile::hFileNull; };
    const bool savedPreference = g_bLockOpenFiles;
    const struct {
        bool preference;
        UINT message;
        bool lockedAfter;
    } steps[] = {
        {false, UM_ACQUIRE_FILE_LOCKS, false}, // the preference is off: nothing
        {true, UM_ACQUIRE_FILE_LOCKS, true},
        {false, UM_RELEASE_FILE_LOCKS, true},
        {true, UM_RELEASE_FILE_LOCKS, false},
        {true, UM_ACQUIRE_FILE_LOCKS, true}, // the kept file object opens again
        {true, UM_RELEASE_FILE_LOCKS, false},
    };
    int step = 0;
    for (const auto& s : steps) {
        g_bLockOpenFiles = s.preference;
        EXPECT_EQ(Send(s.message), 0);
        EXPECT_EQ(locked(), s.lockedAfter) << "step " << step;
        ++step;
    }
    g_bLockOpenFiles = savedPreference;
}

namespace {

std::function<void(HWND)>* g_onModal = nullptr;

// Acts once on the modal window that comes up, then leaves it alone.
void CALLBACK ActOnModal(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND active = ::GetActiveWindow();
    if (!active || !g_onModal) return;
    char16_t title[64] = {};
    ::GetWindowText(active, title, 64);
    if (std::u16string(title) != u"File Changed") return;
    ::KillTimer(nullptr, id);
    (*g_onModal)(active);
}

void ShiftWriteTime(const std::filesystem::path& path, int seconds)
{
    const auto now = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(path, now + std::chrono::seconds(seconds));
}

} // namespace

// Another program changes an open file: the active document's idle pass
// notices it, the main window asks with the File Changed dialog (starting
// from the last answer), and the answer decides what the editor holds.
TEST_F(MainFrameDocumentsTest, AFileChangedOnDiskIsOfferedForReloadFromTheIdlePass)
{
    CSourceDoc* doc = Open("work/Changed.java", "original\n");
    ASSERT_NE(doc, nullptr);
    const int savedChoice = g_nReloadChoice;
    g_nReloadChoice = 1;
    const auto firstLine = [doc] {
        const CLineData* line = doc->GetLine(0);
        return line ? std::u16string(line->m_pText, size_t(line->m_nLength)) : std::u16string();
    };
    const struct {
        const char* onDisk;
        int button;
        int checkedAtStart;
        const char16_t* text;
        bool modified;
    } cases[] = {
        {"first change\n", CReloadFile::IDC_NO_CHANGES, CReloadFile::IDC_RELOAD, u"original", false},
        {"second change\n", CReloadFile::IDC_RELOAD, CReloadFile::IDC_NO_CHANGES, u"second change", false},
        {"third change\n", CReloadFile::IDC_SET_MODIFIED, CReloadFile::IDC_RELOAD, u"second change", true},
    };
    int shift = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onDisk);
        MakeFile("work/Changed.java", c.onDisk);
        ShiftWriteTime(N("work/Changed.java"), shift += 10);
        std::u16string message;
        int checked = 0;
        int modalCount = 0;
        int asked = 0;
        std::function<void(HWND)> act = [&](HWND dialog) {
            ++asked;
            if (c.button == CReloadFile::IDC_NO_CHANGES) {
                // Kept beside the other snapshots of the build for a look by eye.
                const auto snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
                std::filesystem::create_directories(snapshots);
                dt::PumpUntilIdle();
                dt::SaveWindowPng(dialog, (snapshots / "reload_file_dialog.png").string());
            }
            char16_t text[512] = {};
            ::GetDlgItemText(dialog, CReloadFile::IDC_MESSAGE, text, 512);
            message = text;
            for (int id : {CReloadFile::IDC_RELOAD, CReloadFile::IDC_SET_MODIFIED, CReloadFile::IDC_NO_CHANGES})
                if (::SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED) checked = id;
            modalCount = g_modalStateCount;
            ::SendDlgItemMessage(dialog, c.button, BM_CLICK, 0, 0);
            ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        };
        g_onModal = &act;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, ActOnModal);
        doc->m_dwLastChangeCheck -= 20000;
        doc->m_dwLastChangeRequest -= 20000;
        doc->OnIdle();
        dt::PumpUntil([&] { return asked > 0; }, 5000);
        dt::PumpUntilIdle();
        ::KillTimer(nullptr, timer);
        g_onModal = nullptr;
        ASSERT_EQ(asked, 1);
        EXPECT_NE(message.find(u"Changed.java has been modified."), std::u16string::npos) << U8(CString(message.c_str()));
        EXPECT_EQ(checked, c.checkedAtStart);
        EXPECT_EQ(modalCount, 1) << "the question is a modal state of its own";
        EXPECT_EQ(g_modalStateCount, 0);
        EXPECT_EQ(firstLine(), c.text);
        EXPECT_EQ(bool(doc->IsModified()), c.modified);
    }
    g_nReloadChoice = savedChoice;
}

// While modal states are nested nobody is asked; a forced request reloads
// without asking.
TEST_F(MainFrameDocumentsTest, NestedModalStatesHoldBackTheCheckButNotAForcedReload)
{
    CSourceDoc* doc = Open("work/Held.java", "original\n");
    ASSERT_NE(doc, nullptr);
    MakeFile("work/Held.java", "changed\n");
    ShiftWriteTime(N("work/Held.java"), 10);
    const auto firstLine = [doc] {
        const CLineData* line = doc->GetLine(0);
        return line ? std::u16string(line->m_pText, size_t(line->m_nLength)) : std::u16string();
    };
    g_modalStateCount = 2;
    doc->m_dwLastChangeCheck -= 20000;
    EXPECT_EQ(Send(UM_RELOAD_DOCUMENT, W(static_cast<CDocument*>(doc)), 0), 0);
    EXPECT_EQ(firstLine(), u"original");
    EXPECT_EQ(Send(UM_RELOAD_DOCUMENT, W(static_cast<CDocument*>(doc)), 1), 0);
    g_modalStateCount = 0;
    EXPECT_EQ(firstLine(), u"changed");
}

// The program's message boxes are modal states too: a changed file met
// while one is up asks only when no other question is nested in it.
TEST_F(MainFrameDocumentsTest, AMessageBoxCountsAsAModalStateWhileItIsUp)
{
    static int seen;
    seen = -1;
    const AfxMessageBoxHandler previous = AfxSetMessageBoxHandler([](HWND, LPCTSTR, LPCTSTR, UINT) {
        seen = g_modalStateCount;
        return IDOK;
    });
    AfxMessageBox(u"a question");
    AfxSetMessageBoxHandler(previous);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(g_modalStateCount, 0);
}

// Two maximised windows of one document activated one after the other, each
// asking for its window tab: the requests settle with the last one in front
// instead of handing the activation back and forth for ever.
TEST_F(MainFrameDocumentsTest, WindowTabRequestsOfTwoWindowsOfOneDocumentSettle)
{
    if (!Frame()->m_wndTabClient.IsAttached()) GTEST_SKIP() << "window tabs are off";
    CSourceDoc* doc = Open("work/Both.java", "class Both {}\n");
    ASSERT_NE(doc, nullptr);
    Frame()->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    dt::PumpUntilIdle();
    std::vector<CFrameWnd*> frames;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) frames.push_back(doc->GetNextView(pos)->GetParentFrame());
    ASSERT_EQ(frames.size(), 2u);
    for (CFrameWnd* frame : frames) frame->ShowWindow(SW_SHOWMAXIMIZED);
    dt::PumpUntilIdle();
    const HWND client = Frame()->m_hWndMDIClient;
    // Activated without the tabs' knowledge, one right after the other.
    for (CFrameWnd* frame : frames) ::SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame->m_hWnd), 0);
    int dispatched = 0;
    for (MSG msg; dispatched < 5000 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++dispatched) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    EXPECT_LT(dispatched, 5000) << "the window tab requests never settle";
    EXPECT_EQ(Frame()->MDIGetActive(), frames.back());
    EXPECT_EQ(::SendMessage(Frame()->m_hWnd, UM_IS_ACTIVE_WINDOW_TAB, 0, reinterpret_cast<LPARAM>(frames.back())), 1);
    doc->SetModifiedFlag(FALSE);
}
