// The editor child frame in the started program: its close box goes through
// the main window's close-view request once, and again after a refused
// close; its window tab caption and title follow the document.
#include "app/documents/OpenDocRegistry.h"
#include "app/shared/AppServices.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "browser/CKernoView.h"
#include "browser/designer/CXHtmlEditor.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/view/EditorMessages.h"
#include "app/shell/AppSettings.h"
#include "framework/FrameworkMessageIds.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/ScriptRequestRecords.h"
#include "mainframe/frames/ChildFrameCaptions.h"
#include "platform/base/utf.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/afxres.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

class PadFrameTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        oldHandler_ = AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT type) {
            asked_.push_back(vesk::Utf16ToUtf8(text));
            return answer_ ? answer_ : AppServices::DefaultButton(type);
        });
        AppServices::SetMessageBoxHandler([](const CString& text, UINT type) { return AfxMessageBox(text, type); });
        savedLength_ = g_mdiTabAbbreviationLength;
        savedTypes_ = g_bIncludeFileTypesInShortTitles;
    }
    void TearDown() override
    {
        g_mdiTabAbbreviationLength = savedLength_;
        g_bIncludeFileTypesInShortTitles = savedTypes_;
        AfxSetMessageBoxHandler(oldHandler_);
        AppServices::SetMessageBoxHandler({});
        StartedMainFrameFixture::TearDown();
    }

    CDocument* Open(const std::string& name)
    {
        MakeFile("work/" + name, "some text\n");
        return app_->OpenDocumentFileEx(P("work/" + name).c_str(), TRUE, TRUE, 0);
    }
    static CPadFrame* FrameOf(CDocument* doc, int nth = 0)
    {
        int n = 0;
        for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
            CView* view = doc->GetNextView(pos);
            if (auto* frame = dynamic_cast<CPadFrame*>(view->GetParentFrame()); frame && n++ == nth) return frame;
        }
        return nullptr;
    }
    static std::string TabCaption(CWnd* frame)
    {
        auto* caption = reinterpret_cast<const CString*>(frame->SendMessage(UM_FRAME_GET_TAB_TEXT));
        return caption ? U8(*caption) : "(none)";
    }
    static std::string Title(CWnd* frame)
    {
        CString text;
        frame->GetWindowText(text);
        return U8(text);
    }

    int answer_ = 0;
    std::vector<std::string> asked_;
    AfxMessageBoxHandler oldHandler_;
    int savedLength_ = -1, savedTypes_ = 0;
};

} // namespace

TEST_F(PadFrameTest, TheCloseBoxAsksOnceAndWorksAgainAfterARefusedClose)
{
    CDocument* doc = Open("unsaved.txt");
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    CPadFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    const HWND hFrame = frame->m_hWnd;

    // Two clicks before the main window answers: one request, one question.
    answer_ = IDCANCEL;
    ::SendMessage(hFrame, WM_SYSCOMMAND, SC_CLOSE, 0);
    ::SendMessage(hFrame, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(frame->IsClosePosted());
    dt::PumpUntilIdle();
    EXPECT_EQ(asked_.size(), 1u);
    ASSERT_TRUE(::IsWindow(hFrame)) << "a cancelled close keeps the frame";
    EXPECT_FALSE(frame->IsClosePosted());

    // The refused close gave the close box back: it asks again, and closes.
    answer_ = IDNO;
    ::SendMessage(hFrame, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(dt::PumpUntil([&] { return !::IsWindow(hFrame); }, 10000));
    EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(PadFrameTest, TheTabCaptionAndTitleFollowTheDocumentAndItsWindows)
{
    g_mdiTabAbbreviationLength = 30;
    g_bIncludeFileTypesInShortTitles = 1;
    CDocument* doc = Open("averyveryverylongfilename_0123456789.txt");
    ASSERT_NE(doc, nullptr);
    CPadFrame* first = FrameOf(doc);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TabCaption(first), "averyveryverylongfil..456789.txt");
    const std::string title = U8(doc->GetTitle());

    doc->SetModifiedFlag(TRUE);
    doc->UpdateFrameCounts();
    EXPECT_EQ(TabCaption(first), "averyveryverylongfil..56789.txt*");
    // The title is the document's own (its shortened path) with one "*",
    // also when the document's title carries its own.
    ASSERT_NE(title.find("averyveryverylongfilename_0123456789.txt"), std::string::npos);
    EXPECT_EQ(Title(first), title + "*");

    // A second window on the same document carries its number, the first none.
    first->MDIActivate();
    Frame()->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    dt::PumpUntilIdle();
    CPadFrame* second = FrameOf(doc, 1);
    ASSERT_NE(second, nullptr);
    doc->UpdateFrameCounts();
    EXPECT_EQ(TabCaption(second), "averyveryverylongfil..89.txt(2)*");
    EXPECT_EQ(Title(second), title + "(2)*");
    EXPECT_EQ(Title(first), title + "*");

    // Without the switch the extension goes; without a length nothing is cut.
    g_bIncludeFileTypesInShortTitles = 0;
    g_mdiTabAbbreviationLength = -1;
    EXPECT_EQ(TabCaption(first), "averyveryverylongfilename_0123456789*");
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
}

namespace {

// The type of the documents these tests open, given tab views.
CUserMultiDocTemplate* TypeOf(CDocument* doc) { return dynamic_cast<CUserMultiDocTemplate*>(doc->GetDocTemplate()); }

std::vector<std::string> PageTitles(CPadFrame* frame)
{
    std::vector<std::string> out;
    COXTabViewContainer& tabs = frame->GetTabContainer();
    for (int i = 0; i < tabs.GetPageCount(); ++i) out.push_back(U8(tabs.GetPageTitle(i)));
    return out;
}

struct Entry {
    const char16_t *title, *kind, *script, *file, *extra;
};

} // namespace

struct PagesCase {
    const char* name;
    std::vector<Entry> entries;
    std::vector<std::string> pages;
    std::vector<const CRuntimeClass*> kinds; // null: the type's own editor
    bool secondDocument = false;
};
void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.name; }

// Each case on a fresh program, so each type starts with no tab views.
class PadFramePagesTest : public PadFrameTest, public ::testing::WithParamInterface<PagesCase> {};

// The pages a frame shows come from its type's list of tab views, in list
// order; the frame's own editor stands first, as "Source", only before
// pages of another kind.
TEST_P(PadFramePagesTest, PagesComeFromTheTypesTabViewEntries)
{
    const PagesCase& c = GetParam();
    CDocument* seed = Open("seed.txt");
    ASSERT_NE(seed, nullptr);
    CUserMultiDocTemplate* type = TypeOf(seed);
    ASSERT_NE(type, nullptr);
    CRuntimeClass* ownView = type->m_pViewClass;
    seed->OnCloseDocument();
    for (const Entry& e : c.entries) type->AddTabView(e.title, e.kind, e.script, e.file, e.extra);
    CDocument* doc = Open("paged.txt");
    ASSERT_NE(doc, nullptr);
    CPadFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->HasPages());
    EXPECT_EQ(PageTitles(frame), c.pages);
    COXTabViewContainer& tabs = frame->GetTabContainer();
    for (int i = 0; i < tabs.GetPageCount() && i < static_cast<int>(c.kinds.size()); ++i) {
        CWnd* page = tabs.GetPageWnd(i);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->IsKindOf(c.kinds[i] ? c.kinds[i] : ownView)) << "page " << i;
    }
    // The first page is in front and is the frame's view.
    EXPECT_EQ(tabs.GetActivePageIndex(), 0);
    EXPECT_EQ(static_cast<CWnd*>(frame->GetActiveView()), tabs.GetPageWnd(0));
    EXPECT_EQ(frame->SendMessage(UM_PADFRAME_GET_FIRST_VIEW), reinterpret_cast<LRESULT>(tabs.GetPageWnd(0)->m_hWnd));
    if (auto* browser = dynamic_cast<CKernoView*>(tabs.GetPageWnd(tabs.GetPageCount() - 1))) {
        EXPECT_EQ(browser->GetControlChoice(), c.entries.back().kind[0] == u'I' ? 1 : 2);
        EXPECT_EQ(g_browserControlChoice, 0);
    }
    CDocument* other = nullptr;
    if (c.secondDocument) {
        auto* second = dynamic_cast<CView*>(tabs.GetPageWnd(1));
        ASSERT_NE(second, nullptr);
        other = second->GetDocument();
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, doc);
        EXPECT_FALSE(IsRegisteredOpenDocument(other)) << "a page's document is no open document";
        EXPECT_TRUE(IsRegisteredOpenDocument(doc));
        auto* linked = dynamic_cast<CEditorsDoc*>(other);
        ASSERT_NE(linked, nullptr);
        EXPECT_EQ(linked->m_pLinkedDocument, doc);
    }
    // Closing through the main window closes the frame; a page's second
    // document goes with it (the leak checker sees one left behind).
    const HWND hFrame = frame->m_hWnd;
    ASSERT_EQ(Frame()->SendMessage(UM_CLOSE_VIEW, 0, reinterpret_cast<LPARAM>(frame->GetActiveView())), 1);
    EXPECT_TRUE(dt::PumpUntil([&] { return !::IsWindow(hFrame); }, 10000));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PadFramePagesTest,
    ::testing::Values(
        PagesCase{"SourcesOnly", {{u"One", u"source", u"", u"", u""}, {u"Two", u"SOURCE", u"", u"", u""}}, {"One", "Two"},
                  {nullptr, nullptr}},
        PagesCase{"DesignerFirst",
                  {{u"Design", u"htmleditor", u"", u"", u""}, {u"Browse", u"IEBrowser", u"", u"", u"about:blank"}},
                  {"Source", "Design", "Browse"},
                  {nullptr, RUNTIME_CLASS(CXHtmlEditor), RUNTIME_CLASS(CKernoView)}},
        PagesCase{"AScriptAloneMakesNoPage",
                  {{u"Script", u"source", u"preview.js", u"", u""}, {u"Moz", u"mozillabrowser", u"", u"", u""}},
                  {"Source", "Moz"},
                  {nullptr, RUNTIME_CLASS(CKernoView)}},
        PagesCase{"AnUnknownKind", {{u"What", u"spreadsheet", u"", u"", u""}}, {"Source"}, {nullptr}},
        PagesCase{"ASecondDocument",
                  {{u"Main", u"source", u"", u"", u""}, {u"Other", u"source", u"", u"other.txt", u"x"}},
                  {"Main", "Other"},
                  {nullptr, nullptr},
                  true},
        PagesCase{"AFileOfNoType",
                  {{u"Main", u"source", u"", u"", u""}, {u"None", u"source", u"", u"other.nosuchtype", u""}},
                  {"Main"},
                  {nullptr}}),
    [](const ::testing::TestParamInfo<PagesCase>& info) { return std::string(info.param.name); });

// A modified second document marks the frame's caption and answers for
// the frame's unsaved changes; saving the tabs leaves the first page.
TEST_F(PadFrameTest, ASecondDocumentsChangesShowAndSavingTheTabsLeavesTheFirstPage)
{
    CDocument* seed = Open("seed.txt");
    ASSERT_NE(seed, nullptr);
    CUserMultiDocTemplate* type = TypeOf(seed);
    seed->OnCloseDocument();
    type->AddTabView(u"Design", u"htmleditor", u"", u"", u"");
    type->AddTabView(u"Other", u"source", u"", u"other.txt", u"editable");
    CDocument* doc = Open("three.txt");
    ASSERT_NE(doc, nullptr);
    CPadFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(PageTitles(frame), (std::vector<std::string>{"Source", "Design", "Other"}));
    COXTabViewContainer& tabs = frame->GetTabContainer();
    auto* otherView = dynamic_cast<CView*>(tabs.GetPageWnd(2));
    ASSERT_NE(otherView, nullptr);
    CDocument* other = otherView->GetDocument();
    ASSERT_NE(other, nullptr);

    EXPECT_EQ(TabCaption(frame).find('*'), std::string::npos);
    EXPECT_EQ(frame->SendMessage(UM_EDITOR_IS_MODIFIED), 0);
    // The page's editor linked its document to the frame's, whose changes it
    // then reports; one that follows no other has changes of its own, and
    // the frame, not in front with that page, still sees them.
    auto* second = dynamic_cast<CEditorsDoc*>(other);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_pLinkedDocument, doc);
    second->m_pLinkedDocument = nullptr;
    other->SetModifiedFlag(TRUE);
    ASSERT_FALSE(doc->IsModified());
    EXPECT_EQ(frame->SendMessage(UM_EDITOR_IS_MODIFIED), 1);
    const std::string caption = TabCaption(frame);
    EXPECT_EQ(caption.substr(0, 5), "three");
    EXPECT_EQ(caption.back(), '*');
    EXPECT_EQ(std::count(caption.begin(), caption.end(), '*'), 1);

    // The later pages go (the second document with its page); the first
    // page's view is the answer and stays.
    CView* first = dynamic_cast<CView*>(tabs.GetPageWnd(0));
    app_->WriteProfileInt(u"TabedMDIWindow", u"TabButtonsAreaWidth", -12345);
    EXPECT_EQ(frame->SendMessage(UM_PADFRAME_SAVE_TABS), reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(tabs.GetPageCount(), 1);
    EXPECT_EQ(app_->GetProfileInt(u"TabedMDIWindow", u"TabButtonsAreaWidth", 0), tabs.GetTabButtonsAreaWidth());
    bool stillThere = false;
    for (POSITION pos = type->GetFirstDocPosition(); pos;) stillThere |= type->GetNextDoc(pos) == other;
    EXPECT_FALSE(stillThere) << "the second document was not deleted";
    EXPECT_EQ(frame->SendMessage(UM_EDITOR_IS_MODIFIED), 0);
    // Nothing left to save the second time.
    EXPECT_EQ(frame->SendMessage(UM_PADFRAME_SAVE_TABS), reinterpret_cast<LRESULT>(first));
    doc->OnCloseDocument();
}

// Without tab views the frame holds a splitter and the page requests answer 0.
TEST_F(PadFrameTest, AFrameWithoutTabViewsHasNoPages)
{
    CDocument* doc = Open("plain.txt");
    ASSERT_NE(doc, nullptr);
    CPadFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->HasPages());
    EXPECT_NE(frame->GetSplitter().m_hWnd, nullptr);
    EXPECT_EQ(frame->SendMessage(UM_PADFRAME_SAVE_TABS), 0);
    EXPECT_EQ(frame->SendMessage(UM_PADFRAME_GET_FIRST_VIEW), 0);
    EXPECT_FALSE(frame->SelectPageOfView(frame->GetActiveView()));
    doc->OnCloseDocument();
}

namespace {

// The names of the script events the main window has been posted and not
// yet run; taken off its queue.
std::vector<std::string> TakePostedEvents(CWnd* main)
{
    std::vector<std::string> names;
    MSG msg;
    while (::PeekMessage(&msg, main->m_hWnd, UM_POST_NAMED_OBJECT, UM_POST_NAMED_OBJECT, PM_REMOVE)) {
        if (auto* record = reinterpret_cast<NamedScriptObject*>(msg.lParam)) names.push_back(U8(record->name));
        ReleasePostedPayload(msg.message, msg.wParam, msg.lParam);
    }
    return names;
}

} // namespace

// An editor window coming to the front says so to the scripts; its file
// unchanged on disk, nothing more. Its end is told too.
TEST_F(PadFrameTest, ActivationAndCloseFireTheEditorsEvents)
{
    CDocument* first = Open("first.txt");
    CDocument* second = Open("second.txt");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CPadFrame* frame = FrameOf(first);
    ASSERT_NE(frame, nullptr);
    dt::PumpUntilIdle();
    TakePostedEvents(Frame());
    frame->MDIActivate();
    EXPECT_EQ(TakePostedEvents(Frame()), std::vector<std::string>{"editor.activated"});
    // Activating the active window again is no activation.
    frame->MDIActivate();
    EXPECT_TRUE(TakePostedEvents(Frame()).empty());

    const HWND hFrame = frame->m_hWnd;
    ASSERT_EQ(Frame()->SendMessage(UM_CLOSE_VIEW, 0, reinterpret_cast<LPARAM>(frame->GetActiveView())), 1);
    ASSERT_FALSE(::IsWindow(hFrame));
    const auto closing = TakePostedEvents(Frame());
    EXPECT_NE(std::find(closing.begin(), closing.end(), "editor.closed"), closing.end());
    second->OnCloseDocument();
}

// Every toolbar request takes the next id, also one that makes no bar.
TEST_F(PadFrameTest, ToolbarRequestsTakeIdsInTurn)
{
    CDocument* doc = Open("bars.txt");
    ASSERT_NE(doc, nullptr);
    CPadFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    ScriptToolBarRequest docked;
    docked.placement = 1;
    ScriptToolBarRequest other;
    other.placement = 2;
    auto* bar1 = reinterpret_cast<CWnd*>(frame->SendMessage(UM_CREATE_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(&docked)));
    EXPECT_EQ(frame->SendMessage(UM_CREATE_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(&other)), 0);
    auto* bar2 = reinterpret_cast<CWnd*>(frame->SendMessage(UM_CREATE_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(&docked)));
    ASSERT_NE(bar1, nullptr);
    ASSERT_NE(bar2, nullptr);
    EXPECT_EQ(bar1->GetDlgCtrlID(), 59425);
    EXPECT_EQ(bar2->GetDlgCtrlID(), 59427);
    EXPECT_EQ(bar1->GetParentFrame(), frame);
    doc->OnCloseDocument();
}

// The view is the first pane of a splitter that splits into two rows and
// two columns of views of the same document.
TEST_F(PadFrameTest, TheSplitterSplitsIntoViewsOfTheSameDocument)
{
    CDocument* doc = Open("split.txt");
    ASSERT_NE(doc, nullptr);
    CPadFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    CSplitterWnd& splitter = frame->GetSplitter();
    EXPECT_EQ(splitter.GetMaxRowCount(), 2);
    EXPECT_EQ(splitter.GetMaxColumnCount(), 2);
    EXPECT_EQ(splitter.GetPane(0, 0), static_cast<CWnd*>(frame->GetActiveView()));
    CRect rc;
    splitter.GetClientRect(&rc);
    ASSERT_TRUE(splitter.SplitRow(rc.Height() / 2));
    ASSERT_TRUE(splitter.SplitColumn(rc.Width() / 2));
    EXPECT_EQ(splitter.GetRowCount(), 2);
    EXPECT_EQ(splitter.GetColumnCount(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            auto* view = dynamic_cast<CView*>(splitter.GetPane(r, c));
            ASSERT_NE(view, nullptr) << r << "," << c;
            EXPECT_EQ(view->GetDocument(), doc);
        }
    // A third row is not offered.
    EXPECT_FALSE(splitter.SplitRow(rc.Height() / 4));
    doc->OnCloseDocument();
}
