// Documents opened through templates into MDI children, closed with the
// save prompt, and the template chosen by MatchDocType.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"

#include <fstream>
#include <iterator>

using namespace fwtest;

namespace {

// A file holding what CTextDoc::Serialize writes for `text`.
void WriteDocFile(const std::u16string& path, const CString& text)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    ar << text;
    ar.Close();
    f.Close();
}

CString ReadDocFile(const std::u16string& path)
{
    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CString text;
    ar >> text;
    return text;
}

int ChildCount(CMDIFrameWnd* main)
{
    int n = 0;
    for (HWND h = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) ++n;
    return n;
}

} // namespace

class DocTemplateTest : public MdiFixture {};

TEST_F(DocTemplateTest, OpeningAFileMakesAnMdiChildWithItsView)
{
    WriteDocFile(dir.Path("notes.txt"), u"hello from the file");
    CTextDoc* doc = Open(dir.Path("notes.txt"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Narrow(doc->m_text), "hello from the file");
    EXPECT_EQ(Narrow(doc->GetTitle()), "notes.txt");
    EXPECT_EQ(doc->GetDocTemplate(), textTemplate);
    EXPECT_FALSE(doc->IsModified());

    CMDIChildWnd* child = main->MDIGetActive();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->IsWindowVisible());
    EXPECT_EQ(::GetParent(child->m_hWnd), main->m_hWndMDIClient);
    auto* view = static_cast<CTextView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CTextView)));
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(view->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(view->m_initialUpdates, 1);
    EXPECT_EQ(child->GetActiveDocument(), doc);
    // The view fills the child's client area.
    CRect cr, vr;
    child->GetClientRect(&cr);
    view->GetWindowRect(&vr);
    EXPECT_EQ(vr.Width(), cr.Width());
    EXPECT_EQ(vr.Height(), cr.Height());

    // Opening the same file again brings the same document forward.
    EXPECT_EQ(Open(dir.Path("NOTES.TXT")), doc);
    EXPECT_EQ(ChildCount(main), 1);
}

TEST_F(DocTemplateTest, ClosingAModifiedDocumentAsksAndFollowsTheAnswer)
{
    WriteDocFile(dir.Path("a.txt"), u"old");
    CTextDoc* doc = Open(dir.Path("a.txt"));
    ASSERT_NE(doc, nullptr);
    doc->m_text = u"new";
    doc->SetModifiedFlag();
    CMDIChildWnd* child = main->MDIGetActive();
    HWND hChild = child->m_hWnd;

    {
        // Cancel: nothing closes, nothing is written.
        BoxAnswers answers({IDCANCEL});
        child->SendMessage(WM_CLOSE);
        ASSERT_EQ(answers.texts.size(), 1u);
        EXPECT_NE(answers.texts[0].find(u"a.txt"), std::u16string::npos);
        EXPECT_EQ(answers.types[0] & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_TRUE(::IsWindow(hChild));
        EXPECT_EQ(Narrow(ReadDocFile(dir.Path("a.txt"))), "old");
    }
    {
        // Yes: saved, then closed with its frame and view.
        BoxAnswers answers({IDYES});
        child->SendMessage(WM_CLOSE);
        EXPECT_EQ(answers.texts.size(), 1u);
        EXPECT_FALSE(::IsWindow(hChild));
        EXPECT_EQ(Narrow(ReadDocFile(dir.Path("a.txt"))), "new");
        EXPECT_EQ(app->GetOpenDocumentCount(), 0);
        EXPECT_EQ(main->MDIGetActive(), nullptr);
    }
    // No leftover temporary file beside the document.
    EXPECT_FALSE(std::filesystem::exists(dir.Native("a.txt.~save")));
}

TEST_F(DocTemplateTest, AnsweringNoClosesWithoutSaving)
{
    WriteDocFile(dir.Path("b.txt"), u"kept");
    CTextDoc* doc = Open(dir.Path("b.txt"));
    ASSERT_NE(doc, nullptr);
    doc->m_text = u"thrown away";
    doc->SetModifiedFlag();
    BoxAnswers answers({IDNO});
    main->MDIGetActive()->SendMessage(WM_CLOSE);
    EXPECT_EQ(app->GetOpenDocumentCount(), 0);
    EXPECT_EQ(Narrow(ReadDocFile(dir.Path("b.txt"))), "kept");
}

TEST_F(DocTemplateTest, ClosingTheMainFrameAsksForEveryModifiedDocument)
{
    WriteDocFile(dir.Path("one.txt"), u"1");
    WriteDocFile(dir.Path("two.note"), u"2");
    CTextDoc* one = Open(dir.Path("one.txt"));
    CTextDoc* two = Open(dir.Path("two.note"));
    ASSERT_TRUE(one && two);
    one->SetModifiedFlag();
    two->SetModifiedFlag();
    {
        // The second answer cancels: the program stays, both documents open.
        BoxAnswers answers({IDNO, IDCANCEL});
        main->SendMessage(WM_CLOSE);
        EXPECT_EQ(answers.texts.size(), 2u);
        EXPECT_TRUE(::IsWindow(main->m_hWnd));
        EXPECT_EQ(app->GetOpenDocumentCount(), 2);
    }
}

TEST_F(DocTemplateTest, TheTemplateThatRatesAFileHighestOpensIt)
{
    struct Case {
        const char* file;
        CDocTemplate::Confidence text;
        CDocTemplate::Confidence other;
    };
    const Case cases[] = {
        {"x.txt", CDocTemplate::yesAttemptNative, CDocTemplate::yesAttemptForeign},
        {"x.NOTE", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptNative},
        {"x.nt", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptNative},  // second extension of the list
        {"x.doc", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptForeign},
        {"noext", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptForeign},
        {"dir.txt/file", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptForeign},
    };
    for (const Case& c : cases) {
        CDocument* match = nullptr;
        const std::u16string path = dir.Path(c.file);
        EXPECT_EQ(textTemplate->MatchDocType(path.c_str(), match), c.text) << c.file;
        EXPECT_EQ(otherTemplate->MatchDocType(path.c_str(), match), c.other) << c.file;
        EXPECT_EQ(match, nullptr);
    }

    WriteDocFile(dir.Path("pick.note"), u"n");
    CTextDoc* doc = Open(dir.Path("pick.note"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(COtherDoc)));
    EXPECT_EQ(doc->GetDocTemplate(), otherTemplate);
    // An open document rates highest of all and is the one returned.
    CDocument* match = nullptr;
    EXPECT_EQ(otherTemplate->MatchDocType(dir.Path("pick.note").c_str(), match), CDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(match, doc);
    // A file no extension claims goes to the first template.
    WriteDocFile(dir.Path("plain.dat"), u"d");
    CTextDoc* plain = Open(dir.Path("plain.dat"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetDocTemplate(), textTemplate);
}

TEST_F(DocTemplateTest, NewDocumentsAreNumberedAndTheChooserPicksTheTemplate)
{
    CDocTemplate* chosen = otherTemplate;
    auto old = CDocManager::SetChooseTemplate([&](const CPtrList&) { return chosen; });
    app->OnFileNew();
    app->OnFileNew();
    chosen = textTemplate;
    app->OnFileNew();
    chosen = nullptr;  // the user cancels the choice
    app->OnFileNew();
    CDocManager::SetChooseTemplate(old);
    vesk::display::test::PumpUntilIdle();

    std::vector<std::string> titles;
    for (CDocTemplate* t : {static_cast<CDocTemplate*>(otherTemplate), static_cast<CDocTemplate*>(textTemplate)})
        for (POSITION pos = t->GetFirstDocPosition(); pos;) titles.push_back(Narrow(t->GetNextDoc(pos)->GetTitle()));
    EXPECT_EQ(titles, (std::vector<std::string>{"Note1", "Note2", "Text1"}));
    EXPECT_EQ(ChildCount(main), 3);
}

TEST_F(DocTemplateTest, AFileThatCannotBeOpenedLeavesNoFrameBehind)
{
    BoxAnswers answers({});
    EXPECT_EQ(Open(dir.Path("missing.txt")), nullptr);
    EXPECT_EQ(answers.texts.size(), 1u);  // the failure was reported
    EXPECT_EQ(ChildCount(main), 0);
    EXPECT_EQ(app->GetOpenDocumentCount(), 0);

    // A truncated archive: the document is not left half-loaded.
    std::ofstream(dir.Native("bad.txt"), std::ios::binary) << '\xff';
    EXPECT_EQ(Open(dir.Path("bad.txt")), nullptr);
    EXPECT_EQ(ChildCount(main), 0);
}

TEST_F(DocTemplateTest, SaveAsGoesThroughThePromptAndRenamesTheDocument)
{
    auto old = CDocManager::SetPromptFileName([&](CString& name, BOOL open, CDocTemplate*) {
        EXPECT_FALSE(open);
        EXPECT_EQ(Narrow(name), "Text1.txt");  // the title with the template's extension
        name = dir.Path("saved.txt").c_str();
        return TRUE;
    });
    app->OnFileNew();
    vesk::display::test::PumpUntilIdle();
    CMDIChildWnd* child = main->MDIGetActive();
    ASSERT_NE(child, nullptr);
    auto* doc = static_cast<CTextDoc*>(child->GetActiveDocument());
    doc->m_text = u"fresh";
    // File Save of an untitled document asks for a name.
    main->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
    CDocManager::SetPromptFileName(old);
    EXPECT_EQ(Narrow(doc->GetTitle()), "saved.txt");
    EXPECT_EQ(Narrow(ReadDocFile(dir.Path("saved.txt"))), "fresh");
    CString title;
    child->GetWindowText(title);
    EXPECT_EQ(Narrow(title), "saved.txt");
}

TEST_F(DocTemplateTest, TwoFramesOnOneDocumentAreNumbered)
{
    WriteDocFile(dir.Path("n.txt"), u"x");
    CTextDoc* doc = Open(dir.Path("n.txt"));
    ASSERT_NE(doc, nullptr);
    main->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
    vesk::display::test::PumpUntilIdle();
    EXPECT_EQ(ChildCount(main), 2);
    std::vector<std::string> titles;
    for (HWND h = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        CString t;
        CWnd::FromHandle(h)->GetWindowText(t);
        titles.push_back(Narrow(t));
    }
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"n.txt:1", "n.txt:2"}));
    // Closing one frame does not close the document or ask anything.
    doc->SetModifiedFlag();
    BoxAnswers answers({IDCANCEL});
    main->MDIGetActive()->SendMessage(WM_CLOSE);
    EXPECT_TRUE(answers.texts.empty());
    EXPECT_EQ(ChildCount(main), 1);
    EXPECT_EQ(app->GetOpenDocumentCount(), 1);
    CString t;
    main->MDIGetActive()->GetWindowText(t);
    EXPECT_EQ(Narrow(t), "n.txt");
}

// A window the frame shows over its MDI client (the program's splash, for
// one) stays on top of the documents: the client clips its siblings, so the
// children it paints do not paint over it.
TEST_F(DocTemplateTest, AWindowOverTheMdiClientIsNotPaintedOverByTheDocuments)
{
    EXPECT_TRUE(::GetWindowLong(main->m_hWndMDIClient, GWL_STYLE) & WS_CLIPSIBLINGS);
    CRect client;
    ::GetClientRect(main->m_hWndMDIClient, &client);
    // A dark box in the frame over the client's top-left area; a new child
    // comes below its siblings, so it is raised above them.
    HWND over = ::CreateWindowEx(0, u"Static", nullptr, WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 10, 10, 120, 80,
                                 main->m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(over, nullptr);
    ::SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    vesk::display::test::PumpUntilIdle();
    const COLORREF box = vesk::display::test::PixelAt(over, 60, 40);
    ASSERT_NE(box, RGB(255, 255, 255));
    WriteDocFile(dir.Path("over.txt"), u"a document under the box");
    ASSERT_NE(Open(dir.Path("over.txt")), nullptr);
    CMDIChildWnd* child = main->MDIGetActive();
    ASSERT_NE(child, nullptr);
    child->MoveWindow(0, 0, client.Width(), client.Height());
    child->Invalidate();
    child->UpdateWindow();
    vesk::display::test::PumpUntilIdle();
    EXPECT_EQ(vesk::display::test::PixelAt(over, 60, 40), box);
    ::DestroyWindow(over);
}

// Each document type's menu is the main frame's bar while one of its
// documents is active; the frame's own menu comes back when the last goes.
TEST_F(DocTemplateTest, TheActiveDocumentsTypeMenuIsTheFramesBar)
{
    const auto bar = [](const char16_t* label, bool windowItems) {
        HMENU b = ::CreateMenu();
        HMENU popup = ::CreatePopupMenu();
        ::AppendMenu(popup, MF_STRING, windowItems ? ID_WINDOW_CASCADE : 100, u"Item");
        ::AppendMenu(b, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), label);
        return b;
    };
    HMENU own = bar(u"&File", false), text = bar(u"&Text", true), note = bar(u"&Note", false);
    ::SetMenu(main->m_hWnd, own);
    main->m_hMenuDefault = own;
    textTemplate->m_hMenuShared = text;
    otherTemplate->m_hMenuShared = note;
    EXPECT_EQ(main->GetWindowMenuPopup(text), ::GetSubMenu(text, 0));
    EXPECT_EQ(main->GetWindowMenuPopup(note), nullptr);

    WriteDocFile(dir.Path("a.txt"), u"a");
    WriteDocFile(dir.Path("b.note"), u"b");
    CTextDoc* a = Open(dir.Path("a.txt"));
    ASSERT_NE(a, nullptr);
    CMDIChildWnd* aFrame = main->MDIGetActive();
    EXPECT_EQ(aFrame->m_hMenuShared, text);
    EXPECT_EQ(::GetMenu(main->m_hWnd), text);
    CTextDoc* b = Open(dir.Path("b.note"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(::GetMenu(main->m_hWnd), note);
    main->MDIActivate(aFrame);
    EXPECT_EQ(::GetMenu(main->m_hWnd), text);

    app->CloseAllDocuments(FALSE);
    vesk::display::test::PumpUntilIdle();
    EXPECT_EQ(::GetMenu(main->m_hWnd), own) << "no document: the frame's own menu";
    textTemplate->m_hMenuShared = otherTemplate->m_hMenuShared = nullptr;
    ::DestroyMenu(text);
    ::DestroyMenu(note);
}

// The shell's requests reach the document manager through the
// application: open opens the file (the request word in any letter case);
// anything else is not taken.
TEST_F(DocTemplateTest, TheShellsRequestsGoThroughTheApplicationToTheDocumentManager)
{
    WriteDocFile(dir.Path("asked.txt"), u"opened by the shell");
    std::u16string open = u"[open(\"" + dir.Path("asked.txt") + u"\")]";
    EXPECT_TRUE(app->OnDDECommand(open.data()));
    CMDIChildWnd* child = main->MDIGetActive();
    ASSERT_NE(child, nullptr);
    auto* doc = dynamic_cast<CTextDoc*>(child->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Narrow(doc->m_text), "opened by the shell");
    doc->OnCloseDocument();
    std::u16string upper = u"[OPEN(\"" + dir.Path("asked.txt") + u"\")]";
    EXPECT_TRUE(app->OnDDECommand(upper.data()));
    EXPECT_EQ(ChildCount(main), 1);

    for (std::u16string refused : {std::u16string(u"[frobnicate(\"x\")]"), std::u16string(u"[open(x)]"),
                                   std::u16string(u"[open(\"\")]"), std::u16string(u"open(\"x\")"),
                                   std::u16string(u"")})
        EXPECT_FALSE(app->OnDDECommand(refused.data())) << Narrow(refused.c_str());
    EXPECT_EQ(ChildCount(main), 1);
}
