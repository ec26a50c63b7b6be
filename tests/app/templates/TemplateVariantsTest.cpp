/*
 * Checks the document template variants that open files in browser views, in web editors or
 * through a shell command. The fixture builds an MDI test application over a temporary tree; a
 * test adds its templates to that application, then asks a template how well a path matches or
 * opens files through it and looks at the resulting document, view and frame. Reopening has to
 * lead back to the same document, so several tests compare pointers, child window counts and
 * navigation counts.
 */
#include "app/templates/CBrowserFileMultiDocTemplate.h"
#include "app/templates/CHtmlMultiDocTemplate.h"
#include "app/templates/COutputMultiDocTemplate.h"
#include "app/templates/CShellFileMultiDocTemplate.h"
#include "app/templates/CWebBrowserMultiDocTemplate.h"
#include "app/templates/CWebEditMultiDocTemplate.h"

#include "browser/CKernoDoc.h"
#include "browser/CKernoView.h"
#include "mainframe/frames/CLayoutFrame.h"
#include "browser/webedit/CWebDoc.h"
#include "browser/webedit/CWebEdit.h"
#include "browser/designer/CXHtmlDoc.h"

#include "platform/base/utf.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/win/menus/menus.h"

#include "tests/platform/base/TempTree.h"
#include "tests/app/MdiTestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.GetString()); }

// The success result is dropped, so a missing part of the document string shows up as empty text.
CString DocString(CDocTemplate& t, CDocTemplate::DocStringIndex index)
{
    CString s;
    t.GetDocString(s, index);
    return s;
}

// Gives null for a null document, for a document without views and for a first view of another
// class, so a single null check in the test covers all three.
template <class View>
View* FirstView(CDocument* document)
{
    POSITION pos = document ? document->GetFirstViewPosition() : nullptr;
    return dynamic_cast<View*>(pos ? document->GetNextView(pos) : nullptr);
}

class VariantsTest : public TempTree {
protected:
    void SetUp() override
    {
        // The tree has to exist before the application, whose settings file lies inside it;
        // TearDown goes the opposite way.
        TempTree::SetUp();
        // The browser types find their frame class by name, as the program's start enters it.
        RegisterLayoutFrameClass();
        env = std::make_unique<MdiTestApp>(P("test.ini"));
    }
    void TearDown() override
    {
        env.reset();
        TempTree::TearDown();
    }
    template <class T>
    T* Add(T* docTemplate)
    {
        env->app->AddDocTemplate(docTemplate);
        return docTemplate;
    }

    std::unique_ptr<MdiTestApp> env;
};

TEST_F(VariantsTest, TheHtmlTypeHasMarkupRulesAndMatchesHtmlBeforeHtm)
{
    auto* html = Add(new CHtmlMultiDocTemplate(RUNTIME_CLASS(CXHtmlDoc), nullptr, u""));
    EXPECT_EQ(U8(html->m_strStartDelimiters), "<{");
    EXPECT_EQ(U8(html->m_strEndDelimiters), ">}");
    EXPECT_EQ(U8(html->m_strBlockCommentStart), "<!--");
    EXPECT_EQ(U8(html->m_strBlockCommentEnd), "-->");
    EXPECT_TRUE(html->m_strLineComment.IsEmpty());
    EXPECT_EQ(html->m_quoteColoring[0], 0);
    EXPECT_EQ(html->m_quoteColoring[1], 0);
    EXPECT_EQ(html->m_chStringEscape, 0);
    EXPECT_EQ(U8(DocString(*html, CDocTemplate::filterExt)), ".html");

    // The comparison ignores case and takes the whole extension: .xhtml ends in html but is
    // foreign, and so is a file named html without a dot. In MFC's order maybeAttemptNative ranks
    // below yesAttemptForeign, so a .htm path can go to another type that gives the latter answer.
    const std::pair<const char16_t*, CDocTemplate::Confidence> cases[] = {
        {u"/w/index.html", CDocTemplate::yesAttemptNative},
        {u"/w/INDEX.HTML", CDocTemplate::yesAttemptNative},
        {u"/w/old.htm", CDocTemplate::maybeAttemptNative},
        {u"/w/old.Htm", CDocTemplate::maybeAttemptNative},
        {u"/w/page.xhtml", CDocTemplate::yesAttemptForeign},
        {u"/w/html", CDocTemplate::yesAttemptForeign},
        {u"/w/notes.txt", CDocTemplate::yesAttemptForeign},
    };
    for (const auto& [path, confidence] : cases) {
        CDocument* match = nullptr;
        EXPECT_EQ(html->MatchDocType(path, match), confidence) << vesk::Utf16ToUtf8(path);
        EXPECT_EQ(match, nullptr);
    }

    // An open document of the path is found by its path, spelled otherwise too.
    MakeFile("site/a.htm", "<p>");
    CDocument* open = html->CreateNewDocument();
    open->SetPathName(P("site/a.htm").c_str(), FALSE);
    CDocument* match = nullptr;
    EXPECT_EQ(html->MatchDocType(P("site/A.HTM").c_str(), match), CDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(match, open);
    // An untitled document is not what an empty name means.
    CDocument* untitled = html->CreateNewDocument();
    // Here match still holds the document found above, so the null check that follows also shows
    // that the call clears it.
    EXPECT_EQ(html->MatchDocType(u"", match), CDocTemplate::yesAttemptForeign);
    EXPECT_EQ(match, nullptr);
    // The documents have no frame that would close them, so the test deletes them itself.
    delete untitled;
    delete open;
}

TEST_F(VariantsTest, EachVariantAnswersWhatItIs)
{
    auto* output = Add(new COutputMultiDocTemplate(RUNTIME_CLASS(CXHtmlDoc), nullptr, u""));
    // The last argument names the handler folder; left empty, the type's name Form takes its
    // place, as the onCreate path below shows.
    auto* webEdit = Add(new CWebEditMultiDocTemplate(9, u"Form", u"http://localhost/form.html", TRUE, u""));
    auto* browserFile = Add(new CBrowserFileMultiDocTemplate(u".pdf", u"PDF files", u"PDF"));
    auto* shell = Add(new CShellFileMultiDocTemplate(u"Sheet", u"Sheets", u".ods", u"calc %1", u"print"));
    const BuiltInBrowserTemplates builtIn = CreateBuiltInBrowserTemplates();
    for (CDocTemplate* t : {static_cast<CDocTemplate*>(builtIn.webEdit), static_cast<CDocTemplate*>(builtIn.kerno),
                            static_cast<CDocTemplate*>(builtIn.kerno2), static_cast<CDocTemplate*>(builtIn.htmlDesigner)})
        env->app->AddDocTemplate(t);

    struct Case {
        const char* what;
        CUserMultiDocTemplate* t;
        const char* fileNewName;
        const char* filterExt;
        BOOL web;
        BOOL userDefined;
        CRuntimeClass* doc;
    };
    // The two information views and the designer share the extension .$html, so it cannot tell
    // them apart; the document class singles out the designer. The shell file type is the one row
    // that counts as user-defined, although it uses the same document class as the browser file
    // type.
    const Case cases[] = {
        {"output", output, "Output file", ".output", FALSE, FALSE, RUNTIME_CLASS(CXHtmlDoc)},
        {"web edit", webEdit, "Form", "", TRUE, FALSE, RUNTIME_CLASS(CWebDoc)},
        {"browser file", browserFile, "", ".pdf", FALSE, FALSE, RUNTIME_CLASS(CKernoDoc)},
        {"shell file", shell, "", ".ods", FALSE, TRUE, RUNTIME_CLASS(CKernoDoc)},
        {"built-in web edit", builtIn.webEdit, "", ".$$html", TRUE, FALSE, RUNTIME_CLASS(CWebDoc)},
        {"information view", builtIn.kerno, "", ".$html", TRUE, FALSE, RUNTIME_CLASS(CKernoDoc)},
        {"second information view", builtIn.kerno2, "", ".$html", TRUE, FALSE, RUNTIME_CLASS(CKernoDoc)},
        {"HTML designer", builtIn.htmlDesigner, "", ".$html", TRUE, FALSE, RUNTIME_CLASS(CXHtmlDoc)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U8(DocString(*c.t, CDocTemplate::fileNewName)), c.fileNewName) << c.what;
        EXPECT_EQ(U8(DocString(*c.t, CDocTemplate::filterExt)), c.filterExt) << c.what;
        EXPECT_EQ(c.t->IsWebTemplate(), c.web) << c.what;
        EXPECT_EQ(c.t->IsUserDefinedType(), c.userDefined) << c.what;
        EXPECT_EQ(c.t->m_pDocClass, c.doc) << c.what;
    }
    EXPECT_TRUE(builtIn.webEdit->ShowsInFileNew());
    EXPECT_FALSE(builtIn.kerno->ShowsInFileNew());
    EXPECT_EQ(builtIn.kerno->m_pFrameClass, RUNTIME_CLASS(CLayoutFrame));
    EXPECT_EQ(U8(webEdit->m_strStartPage), "http://localhost/form.html");
    EXPECT_NE(U8(webEdit->m_strCreateScript).find("/Tools/EventHandlers/Form/onCreate.script"), std::string::npos);
    EXPECT_NE(U8(builtIn.kerno->m_strHandlerFolder).find("/Tools/EventHandlers/Browser"), std::string::npos);
    // The shell type keeps its command and its verb.
    EXPECT_EQ(U8(shell->GetCommand()), "calc %1");
    EXPECT_EQ(U8(shell->GetVerb()), "print");
}

TEST_F(VariantsTest, ABrowserOpenFindsTheOpenDocumentAndShowsAHiddenFrame)
{
    const BuiltInBrowserTemplates builtIn = CreateBuiltInBrowserTemplates();
    for (CDocTemplate* t : {static_cast<CDocTemplate*>(builtIn.webEdit), static_cast<CDocTemplate*>(builtIn.kerno),
                            static_cast<CDocTemplate*>(builtIn.kerno2), static_cast<CDocTemplate*>(builtIn.htmlDesigner)})
        env->app->AddDocTemplate(t);
    CWebBrowserMultiDocTemplate& kerno = *builtIn.kerno;
    MakeFile("help/page.html", "<p>help</p>");
    // The symbolic link plays the shortcut: opening it must lead to the document of its target.
    std::filesystem::create_symlink(N("help/page.html"), N("help/page.lnk"));

    // A null name opens nothing here, unlike the empty path at the end of the test, which gives a
    // blank document.
    EXPECT_EQ(kerno.OpenFileDocument(nullptr, TRUE, TRUE, 0), nullptr);

    // A hidden open makes a frame that nobody sees (and that takes no input).
    CDocument* doc = kerno.OpenFileDocument(P("help/page.html").c_str(), FALSE, FALSE, 0);
    ASSERT_NE(doc, nullptr);
    auto* view = FirstView<CKernoView>(doc);
    ASSERT_NE(view, nullptr);
    CFrameWnd* frame = view->GetParentFrame();
    ASSERT_TRUE(frame && frame->IsKindOf(RUNTIME_CLASS(CLayoutFrame)));
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_FALSE(frame->IsWindowEnabled());
    EXPECT_EQ(env->ChildCount(), 1);

    // The same page by other spellings: quoted, through a shortcut. The
    // frame comes up only when the open is visible.
    EXPECT_EQ(kerno.OpenFileDocument((u"\"" + P("help/page.html") + u"\"").c_str(), FALSE, FALSE, 0), doc);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(kerno.OpenFileDocument(P("help/page.lnk").c_str(), TRUE, TRUE, 0), doc);
    vesk::display::test::PumpUntilIdle();
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_TRUE(frame->IsWindowEnabled());
    // WS_CAPTION consists of two bits, so the masked style is compared with the full value; a
    // frame with just a border would pass a test for non-zero.
    EXPECT_EQ(::GetWindowLong(frame->m_hWnd, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
    EXPECT_EQ(env->main->MDIGetActive(), frame);
    EXPECT_EQ(env->ChildCount(), 1);
    EXPECT_TRUE(env->messages.empty());

    // A name longer than a path may be is refused, not cut to another name.
    const std::u16string tooLong = P("help/page.html") + u"/" + std::u16string(260, u'x');
    // The 260 added characters alone reach MAX_PATH, however short the temporary folder's path is.
    // The name begins with the path of the open page, which a cut must not bring to light.
    EXPECT_EQ(kerno.OpenFileDocument(tooLong.c_str(), TRUE, TRUE, 0), nullptr);
    ASSERT_EQ(env->messages.size(), 1u);
    EXPECT_EQ(env->messages[0], "Failed to open document.");
    EXPECT_EQ(env->ChildCount(), 1);

    // An empty path opens a document that reads nothing.
    CDocument* blank = kerno.OpenFileDocument(u"", TRUE, TRUE, 0);
    ASSERT_NE(blank, nullptr);
    EXPECT_NE(blank, doc);
    EXPECT_TRUE(blank->GetPathName().IsEmpty());
}

TEST_F(VariantsTest, ABrowserFileTypeShowsANewFileInItsInformationView)
{
    auto* pdf = Add(new CBrowserFileMultiDocTemplate(u".pdf", u"PDF files", u"PDF"));
    MakeFile("docs/manual.pdf", "%PDF");
    CDocument* doc = pdf->OpenFileDocument(P("docs/manual.pdf").c_str(), TRUE, TRUE, 0);
    ASSERT_NE(doc, nullptr);
    auto* view = FirstView<CKernoView>(doc);
    ASSERT_NE(view, nullptr);
    // The view takes the plain file path as its address, not a file URL.
    EXPECT_EQ(U8(view->GetAddress()), N("docs/manual.pdf"));
    EXPECT_EQ(view->GetNavigationCount(), 1);
    EXPECT_EQ(U8(doc->GetPathName()), N("docs/manual.pdf"));

    // Open again: the same document, not navigated a second time.
    EXPECT_EQ(pdf->OpenFileDocument(P("docs/manual.pdf").c_str(), TRUE, TRUE, 0), doc);
    EXPECT_EQ(view->GetNavigationCount(), 1);
    // The lookup ignores case in folder and file name. For a path that is not open it gives null
    // without opening it, so the child count stays at one.
    EXPECT_EQ(pdf->FindOpenBrowserDocument(P("DOCS/Manual.pdf").c_str(), FALSE, FALSE), doc);
    EXPECT_EQ(pdf->FindOpenBrowserDocument(P("docs/other.pdf").c_str(), FALSE, FALSE), nullptr);
    EXPECT_EQ(env->ChildCount(), 1);
}

TEST_F(VariantsTest, AWebEditOpenNavigatesItsViewToTheStartPage)
{
    auto* form = Add(new CWebEditMultiDocTemplate(9, u"Form", u"http://localhost/editor.html", TRUE, u"Forms"));
    EXPECT_NE(U8(form->m_strHandlerFolder).find("/Tools/EventHandlers/Forms"), std::string::npos);
    // For this type a null name is no refusal: the page comes from the template, not from a file.
    CDocument* doc = form->OpenFileDocument(nullptr, TRUE, TRUE, 0);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CWebDoc)));
    auto* view = FirstView<CWebEdit>(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(U8(view->GetPageAddress()), "http://localhost/editor.html");
    EXPECT_EQ(view->GetNavigationCount(), 1);
    EXPECT_TRUE(view->GetParentFrame()->IsKindOf(RUNTIME_CLASS(CLayoutFrame)));
}

TEST_F(VariantsTest, TheWebEditContextMenuIsTheFirstPopupOfItsMenuLoadedOnce)
{
    auto* form = Add(new CWebEditMultiDocTemplate(9, u"Form", u"http://localhost/editor.html", TRUE, u""));
    // The registered menu has one top-level item, the popup Page, which holds one command with the
    // id 100.
    RegisterMenuTemplate(CWebEditMultiDocTemplate::kContextMenuResource,
                         {MenuTemplateItem(MF_POPUP, 0, u"Page", {MenuTemplateItem(MF_STRING, 100, u"&Reload")})});
    HMENU popup = form->LoadTypeContextMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(::GetMenuItemCount(popup), 1);
    // The count of one would fit the outer menu as well; the id decides, since GetMenuItemID gives
    // -1 for an item that opens a popup.
    EXPECT_EQ(::GetMenuItemID(popup, 0), 100u);
    EXPECT_EQ(form->LoadTypeContextMenu(), popup);
}

TEST_F(VariantsTest, AShellTypesOpenFileScriptTakesTheRequestOver)
{
    // The shell type keeps its command where other types keep their
    // handler folder, so that is where its open handler is looked for.
    MakeFile("tool/onOpenFile.script", "");
    // The fourth argument, a command line such as calc %1 in the test above, is here the folder
    // that holds the script.
    auto* shell = Add(new CShellFileMultiDocTemplate(u"Tool", u"Tool files", u".tl", P("tool").c_str(), u""));
    // Null means here that the script has the request, not that the open failed.
    EXPECT_EQ(shell->OpenFileDocument(P("a.tl").c_str(), TRUE, TRUE, 0), nullptr);
    MSG msg{};
    // Both ends of the filter are the same message, so other queued messages stay where they are.
    ASSERT_TRUE(::PeekMessage(&msg, env->main->m_hWnd, UM_RUN_SCRIPT_EVENT, UM_RUN_SCRIPT_EVENT, PM_REMOVE));
    // The message carries a heap object that its receiver has to delete.
    std::unique_ptr<PostedScriptEvent> event(reinterpret_cast<PostedScriptEvent*>(msg.lParam));
    EXPECT_EQ(U8(event->scriptPath), N("tool/onOpenFile.script"));
    EXPECT_EQ(U8(event->text), N("a.tl"));
    EXPECT_EQ(event->flag, 1);
}

} // namespace
