// The generic, HTML and Java editor views on documents of their types: the
// language made once per document and shared by its views, keywords from
// scripts, the HTML view's matching and unpaired tags, the context-help
// scripts with the generic fallback, the Java view's Reformat command, and
// the view a type's colouring script is asked with.
#include "tests/editor/view/SourceEditFixture.h"
#include "tests/languages/TagFixture.h"

#include "app/shell/AppFolders.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/seams/EditorAppHooks.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/LanguageEditViews.h"
#include "editor/view/SpellingEngineBinding.h"
#include "languages/html/ExcludedTagLists.h"
#include "languages/tags/ICustomMetaTag.h"
#include "languages/tags/LanguageKeywords.h"
#include "languages/tags/SyntaxHookResult.h"
#include "languages/views/CGenericEdit.h"
#include "languages/views/CHtmlEdit.h"
#include "languages/views/CJavaSourceEdit.h"

#include "platform/base/collections.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CCmdUI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

std::string Pos(TextPosition p) { return std::to_string(p.line) + ":" + std::to_string(p.character); }

std::vector<CString> g_ranScripts;
bool RecordScript(const CString& path)
{
    g_ranScripts.push_back(path);
    return true;
}

// The views a type's colouring script and the rules it made were asked
// with, and the words they were asked about.
struct AskedViews {
    std::vector<std::pair<std::string, ILineView*>> script, rule;
};
AskedViews g_asked;

// A rule that colours six characters as a comment.
class ViewRecordingRule final : public ICustomMetaTag {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    bool IsSymmetric() const override { return false; }
    bool HasColorFunction() const override { return true; }
    SyntaxHookResult Color(int, int column, LPCTSTR text, int length) override
    {
        g_asked.rule.emplace_back(vesk::Utf16ToUtf8(std::u16string_view(text + column, length - column)),
                                  t_pSyntaxHookView);
        SyntaxHookResult result;
        result.kind = SyntaxHookResult::Association;
        result.spans.emplace_back(u"comment", 6);
        return result;
    }
    bool Indent(int*) override { return false; }
    int refs = 0;
};
ViewRecordingRule g_rule;

// The type's colouring script: "@alarm" gets the rule, other words nothing.
SyntaxHookResult AskedColouringScript(const CString&, int, int, const CString& matched, const CString&)
{
    g_asked.script.emplace_back(vesk::Utf16ToUtf8(std::u16string_view(matched, matched.GetLength())),
                                t_pSyntaxHookView);
    SyntaxHookResult result;
    if (matched == u"@alarm") {
        result.kind = SyntaxHookResult::CustomTag;
        result.customTag = &g_rule;
        g_rule.AddRef();
    }
    return result;
}

class LanguageViewsTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        EnsureBuiltinSyntaxColors();
        savedTools_ = g_toolsPath;
        savedRun_ = g_pfnEditorRunDoCommand;
        savedColourHook_ = g_pfnSyntaxColorHook;
        std::filesystem::create_directories(folder / "Tools/Help");
        std::filesystem::create_directories(folder / "Tools/Data/Keywords/java");
        g_toolsPath = CString((folder / "Tools").string().c_str());
        g_pfnEditorRunDoCommand = RecordScript;
        g_ranScripts.clear();
    }
    void TearDown() override
    {
        for (CFrameWnd* frame : frames_)
            if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        frames_.clear();
        CloseFrame();
        types_.clear();
        g_pfnEditorRunDoCommand = savedRun_;
        g_pfnSyntaxColorHook = savedColourHook_;
        g_toolsPath = savedTools_;
        SourceEditFixture::TearDown();
    }
    CEditorMultiDocTemplate& Type(CRuntimeClass* viewClass, LPCTSTR ext)
    {
        types_.push_back(std::make_unique<CEditorMultiDocTemplate>(0, RUNTIME_CLASS(CSourceDoc), nullptr, viewClass,
                                                                   u"T", u"T", u"T", ext, TRUE, nullptr));
        return *types_.back();
    }
    // A document of the type read from `name`, not yet shown.
    CSourceDoc* OpenDocument(CEditorMultiDocTemplate& type, const std::string& name, const std::string& text)
    {
        WriteBytes(Path(name), text);
        auto* doc = new CSourceDoc;
        if (!doc->OpenFile(WidePath(name), true)) return nullptr;
        type.AddDocument(doc);
        return doc;
    }
    // A view of the document in a frame of its own; with `update` the
    // frame's initial update runs, as when the template shows it.
    CSourceEdit* AddView(CSourceDoc* doc, CRuntimeClass* viewClass, bool update = true)
    {
        CCreateContext ctx;
        ctx.m_pNewViewClass = viewClass;
        ctx.m_pCurrentDoc = doc;
        auto* frame = new CFrameWnd;
        if (!frame->Create(nullptr, u"view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300), nullptr, nullptr,
                           0, &ctx))
            return nullptr;
        frames_.push_back(frame);
        if (update) frame->InitialUpdateFrame(nullptr, TRUE);
        auto* view = dynamic_cast<CSourceEdit*>(frame->GetActiveView());
        if (!view) {
            CWnd* child = frame->GetDlgItem(AFX_IDW_PANE_FIRST);
            view = dynamic_cast<CSourceEdit*>(child);
        }
        if (view && update) view->SetFocus();
        dt::PumpUntilIdle();
        return view;
    }
    CSourceEdit* Show(CRuntimeClass* viewClass, LPCTSTR ext, const std::string& name, const std::string& text)
    {
        CSourceDoc* doc = OpenDocument(Type(viewClass, ext), name, text);
        return doc ? AddView(doc, viewClass) : nullptr;
    }
    bool Enabled(CSourceEdit* view, UINT id)
    {
        CTestCmdUI state;
        state.m_nID = id;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state.m_bEnabled;
    }
    static std::string Text(CSourceDoc* doc)
    {
        std::string out;
        for (int i = 0; i <= doc->m_lines.GetLastLineNumber(); ++i) {
            const CLineData* line = doc->GetLine(i);
            if (i) out += '\n';
            out += vesk::Utf16ToUtf8(std::u16string_view(line->m_pText, line->m_nLength));
        }
        return out;
    }
    void WriteTool(const std::string& relative, const std::string& text)
    {
        std::filesystem::create_directories((folder / "Tools" / relative).parent_path());
        WriteBytes((folder / "Tools" / relative).string(), text);
    }
    std::string ToolPath(const std::string& relative) const { return (folder / "Tools" / relative).string(); }
    static std::vector<std::string> Ran()
    {
        std::vector<std::string> out;
        for (const CString& s : g_ranScripts) out.push_back(vesk::Utf16ToUtf8(std::u16string_view(s, s.GetLength())));
        return out;
    }

    CString savedTools_;
    bool (*savedRun_)(const CString&) = nullptr;
    decltype(g_pfnSyntaxColorHook) savedColourHook_ = nullptr;
    std::vector<std::unique_ptr<CEditorMultiDocTemplate>> types_;
    std::vector<CFrameWnd*> frames_;
};

// A second view of a document joins the first one's language instead of
// making its own head tag; painting before the initial update sets the
// language up as well.
TEST_F(LanguageViewsTest, ViewsOfOneDocumentShareItsHeadTag)
{
    struct Case {
        const char* name;
        CRuntimeClass* viewClass;
        const char16_t* ext;
        const char* file;
        const char* text;
    } cases[] = {
        {"generic", RUNTIME_CLASS(CGenericEdit), u".gen", "a.gen", "begin { x } end"},
        {"html", RUNTIME_CLASS(CHtmlEdit), u".html", "a.html", "<html>\n<body>x</body>\n</html>"},
        {"java", RUNTIME_CLASS(CJavaSourceEdit), u".java", "A.java", "class A {\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceDoc* doc = OpenDocument(Type(c.viewClass, c.ext), c.file, c.text);
        ASSERT_NE(doc, nullptr);
        CSourceEdit* first = AddView(doc, c.viewClass);
        ASSERT_NE(first, nullptr);
        CTag* head = doc->GetHeadTag();
        ASSERT_NE(head, nullptr) << "the first view makes the head tag";
        ASSERT_NE(first->GetColoringTagView(), nullptr);
        // Painted before its initial update: the language is set up at the paint.
        CSourceEdit* second = AddView(doc, c.viewClass, false);
        ASSERT_NE(second, nullptr);
        second->Invalidate();
        second->UpdateWindow();
        EXPECT_EQ(second->GetColoringTagView(), first->GetColoringTagView());
        EXPECT_EQ(doc->GetHeadTag(), head) << "no second head tag";
        for (CFrameWnd* frame : frames_) frame->DestroyWindow();
        frames_.clear();
        dt::PumpUntilIdle();
    }
}

// A page's first line is coloured by the page's rules at its first paint,
// as the lines after it, however the view met its text: shown on a file
// already read, or painted before the file's text came in (a window shown
// while its file still loads). A line coloured again outside a paint has
// its row painted again.
TEST_F(LanguageViewsTest, APagesFirstLineIsColouredAtTheFirstPaint)
{
    const std::string text = "<html>\n<head><title>x</title></head>\n<p>para</p>\n</html>";
    for (const bool paintedFirst : {false, true}) {
        SCOPED_TRACE(paintedFirst ? "painted before the text" : "shown on the text");
        CEditorMultiDocTemplate& type = Type(RUNTIME_CLASS(CHtmlEdit), u".html");
        CSourceDoc* doc = nullptr;
        CSourceEdit* view = nullptr;
        if (paintedFirst) {
            WriteBytes(Path("first.html"), text);
            doc = new CSourceDoc;
            type.AddDocument(doc);
            view = AddView(doc, RUNTIME_CLASS(CHtmlEdit), false);
            ASSERT_NE(view, nullptr);
            view->Invalidate();
            view->UpdateWindow();
            ASSERT_TRUE(doc->OpenFile(WidePath("first.html"), true));
            frames_.back()->InitialUpdateFrame(doc, TRUE);
            view->SetFocus();
        } else {
            doc = OpenDocument(type, "first.html", text);
            ASSERT_NE(doc, nullptr);
            view = AddView(doc, RUNTIME_CLASS(CHtmlEdit));
            ASSERT_NE(view, nullptr);
        }
        view->Invalidate();
        view->UpdateWindow();
        auto* host = dynamic_cast<CTagHost*>(view->GetColoringTagView());
        ASSERT_NE(host, nullptr);
        const std::string first = host->RangesOf(0), last = host->RangesOf(3);
        EXPECT_EQ(first.substr(0, first.find(':')), last.substr(0, last.find(':'))) << first << " / " << last;

        // The first row shows plain text, coloured before the page's rules
        // took hold; the line waits to be coloured again. Colouring it
        // outside a paint (the caret's bracket matching does, on line 0)
        // changes its colours: its row must be painted again.
        CLineData* line = doc->GetLine(0);
        line->ColorRanges()->pColor = SyntaxPlainText();
        FreeColorRangeList(line->ColorRanges()->pNext);
        line->ColorRanges()->pNext = nullptr;
        line->ColorRanges()->nLength = line->m_nLength;
        ASSERT_NE(host->RangesOf(0), first) << "the tag is not coloured as plain text";
        doc->AddPendingRecolor(0);
        view->Invalidate();
        view->UpdateWindow();
        ASSERT_EQ(host->RangesOf(0), first) << "the paint colours a waiting line";
        line->ColorRanges()->pColor = SyntaxPlainText();
        FreeColorRangeList(line->ColorRanges()->pNext);
        line->ColorRanges()->pNext = nullptr;
        line->ColorRanges()->nLength = line->m_nLength;
        doc->AddPendingRecolor(0);
        view->ValidateRect(nullptr);
        view->ColorLine(line, 0);
        EXPECT_EQ(host->RangesOf(0), first);
        CRect stale;
        ASSERT_TRUE(view->GetUpdateRect(&stale)) << "the recoloured row was left as painted";
        EXPECT_LE(stale.top, view->GetTopMargin());
        EXPECT_GE(stale.bottom, view->GetTopMargin() + view->GetLineHeight());
        for (CFrameWnd* frame : frames_) frame->DestroyWindow();
        frames_.clear();
        dt::PumpUntilIdle();
    }
}

TEST_F(LanguageViewsTest, TwoJavaDocumentsReadTheKeywordFilesOnce)
{
    CMapStringToPtr saved;
    for (POSITION pos = g_javaKeywords.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        g_javaKeywords.GetNextAssoc(pos, key, value);
        saved.SetAt(key, value);
    }
    g_javaKeywords.RemoveAll();
    WriteTool("Data/Keywords/java/words.data", "firstword\n");
    CEditorMultiDocTemplate& java = Type(RUNTIME_CLASS(CJavaSourceEdit), u".java");
    CSourceDoc* a = OpenDocument(java, "A.java", "class A {}");
    ASSERT_NE(AddView(a, RUNTIME_CLASS(CJavaSourceEdit)), nullptr);
    WriteTool("Data/Keywords/java/words.data", "secondword\n");
    CSourceDoc* b = OpenDocument(java, "B.java", "class B {}");
    ASSERT_NE(AddView(b, RUNTIME_CLASS(CJavaSourceEdit)), nullptr);

    ASSERT_NE(a->GetHeadTag(), nullptr);
    ASSERT_NE(b->GetHeadTag(), nullptr);
    EXPECT_NE(a->GetHeadTag(), b->GetHeadTag()) << "a head tag for each document";
    void* value = nullptr;
    EXPECT_TRUE(g_javaKeywords.Lookup(u"firstword", value));
    EXPECT_FALSE(g_javaKeywords.Lookup(u"secondword", value)) << "the files were read again";
    EXPECT_EQ(g_pCurrentKeywordMap, &g_javaKeywords);

    g_javaKeywords.RemoveAll();
    for (POSITION pos = saved.GetStartPosition(); pos;) {
        CString key;
        saved.GetNextAssoc(pos, key, value);
        g_javaKeywords.SetAt(key, value);
    }
}

// Scripts add keywords through the editor message; an element name the
// colour scheme does not know gives "quoted string".
TEST_F(LanguageViewsTest, KeywordsFromScriptsGoToTheLanguagesMap)
{
    struct Case {
        const char* name;
        CRuntimeClass* viewClass;
        const char16_t* ext;
        const char* file;
        std::function<CMapStringToPtr*(CSourceEdit*)> map;
    } cases[] = {
        {"generic", RUNTIME_CLASS(CGenericEdit), u".gen", "k.gen",
         [](CSourceEdit* v) { return &v->GetEditorTemplate()->m_keywords; }},
        {"html", RUNTIME_CLASS(CHtmlEdit), u".html", "k.html", [](CSourceEdit*) { return &g_htmlKeywords; }},
        {"java", RUNTIME_CLASS(CJavaSourceEdit), u".java", "K.java", [](CSourceEdit*) { return &g_javaKeywords; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceEdit* view = Show(c.viewClass, c.ext, c.file, "x");
        ASSERT_NE(view, nullptr);
        CMapStringToPtr* map = c.map(view);
        view->SendMessage(UM_EDITOR_ADD_KEYWORD, reinterpret_cast<WPARAM>(u"zzunknownkw"),
                          reinterpret_cast<LPARAM>(u"no such element"));
        view->SendMessage(UM_EDITOR_ADD_KEYWORD, reinterpret_cast<WPARAM>(u"zzcommentkw"),
                          reinterpret_cast<LPARAM>(u"comment"));
        void* value = nullptr;
        ASSERT_TRUE(map->Lookup(u"zzunknownkw", value));
        EXPECT_EQ(value, FindSyntaxColor(u"quoted string"));
        ASSERT_TRUE(map->Lookup(u"zzcommentkw", value));
        EXPECT_EQ(value, FindSyntaxColor(u"comment"));
        // No element name counts as an unknown one; no keyword adds nothing.
        view->SendMessage(UM_EDITOR_ADD_KEYWORD, reinterpret_cast<WPARAM>(u"zznullkw"), 0);
        ASSERT_TRUE(map->Lookup(u"zznullkw", value));
        EXPECT_EQ(value, FindSyntaxColor(u"quoted string"));
        const INT_PTR count = map->GetCount();
        view->SendMessage(UM_EDITOR_ADD_KEYWORD, 0, reinterpret_cast<LPARAM>(u"comment"));
        EXPECT_EQ(map->GetCount(), count);
        map->RemoveKey(u"zznullkw");
        // A second call replaces the element.
        view->SendMessage(UM_EDITOR_ADD_KEYWORD, reinterpret_cast<WPARAM>(u"zzcommentkw"),
                          reinterpret_cast<LPARAM>(u"quoted string"));
        ASSERT_TRUE(map->Lookup(u"zzcommentkw", value));
        EXPECT_EQ(value, FindSyntaxColor(u"quoted string"));
        map->RemoveKey(u"zzunknownkw");
        map->RemoveKey(u"zzcommentkw");
        CloseFrame();
        for (CFrameWnd* frame : frames_) frame->DestroyWindow();
        frames_.clear();
        dt::PumpUntilIdle();
    }
}

// The Help command and F1 run the type's help script; without it, every
// view falls back to the editor's own help, so the command never does
// nothing.
TEST_F(LanguageViewsTest, ContextHelpScripts)
{
    CSourceEdit* generic = Show(RUNTIME_CLASS(CGenericEdit), u".abc", "h.abc", "x");
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(vesk::Utf16ToUtf8(std::u16string_view(static_cast<CGenericEdit*>(generic)->GetContextHelpScript())),
              ToolPath("Help/abcContextHelp.script"));
    WriteTool("Help/abcContextHelp.script", "function DoCommand() {}");
    WriteTool("Help/textContextHelp.script", "function DoCommand() {}");
    generic->SendMessage(WM_COMMAND, 40180);
    EXPECT_EQ(Ran(), std::vector<std::string>{ToolPath("Help/abcContextHelp.script")});
    g_ranScripts.clear();
    std::filesystem::remove(ToolPath("Help/abcContextHelp.script"));
    generic->SendMessage(WM_COMMAND, 40180);
    ASSERT_EQ(Ran().size(), 1u);
    EXPECT_NE(Ran()[0].find("textContextHelp.script"), std::string::npos) << "the editor's own help";

    struct Case {
        const char* name;
        CRuntimeClass* viewClass;
        const char16_t* ext;
        const char* file;
        const char* script;
    } cases[] = {
        {"java", RUNTIME_CLASS(CJavaSourceEdit), u".java", "H.java", "Help/javaContextHelp.script"},
        {"html", RUNTIME_CLASS(CHtmlEdit), u".html", "h.html", "Help/htmlContextHelp.script"},
        {"generic", RUNTIME_CLASS(CGenericEdit), u".abc", "f1.abc", "Help/abcContextHelp.script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceEdit* view = Show(c.viewClass, c.ext, c.file, "x");
        ASSERT_NE(view, nullptr);
        g_ranScripts.clear();
        // F1 with the script there.
        WriteTool(c.script, "function DoCommand() {}");
        view->SetFocus();
        dt::Press(VK_F1);
        dt::PumpUntilIdle();
        EXPECT_EQ(Ran(), std::vector<std::string>{ToolPath(c.script)});
        // The Help command without it.
        std::filesystem::remove(ToolPath(c.script));
        g_ranScripts.clear();
        view->SendMessage(WM_COMMAND, 40180);
        ASSERT_EQ(Ran().size(), 1u) << "the fallback";
        EXPECT_NE(Ran()[0].find("textContextHelp.script"), std::string::npos) << "the editor's own help";
    }
}

TEST_F(LanguageViewsTest, ReformatIsOfferedInSmartModesOnEditableDocuments)
{
    CSourceEdit* view = Show(RUNTIME_CLASS(CJavaSourceEdit), u".java", "R.java", "class A {\nint x;\n}");
    ASSERT_NE(view, nullptr);
    CSourceDoc* doc = view->GetSourceDocument();
    struct Case {
        int autoIndent;
        bool editable;
        bool enabled;
    } cases[] = {{0, true, false}, {1, true, false}, {2, true, true}, {3, true, true}, {2, false, false}, {3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("AutoIndentOption " + std::to_string(c.autoIndent) + (c.editable ? " editable" : " read-only"));
        EditorTabSettings settings = view->GetTabSettings();
        settings[EditorTabSettings::autoIndentOption] = c.autoIndent;
        view->SetTabSettings(settings);
        doc->SetEditable(c.editable);
        EXPECT_EQ(Enabled(view, 32900), c.enabled);
        view->SendMessage(WM_COMMAND, 32900);
        EXPECT_EQ(Text(doc), c.enabled ? "class A {\n\tint x;\n}" : "class A {\nint x;\n}");
        if (c.enabled) view->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
        EXPECT_EQ(Text(doc), "class A {\nint x;\n}");
    }
    doc->SetEditable(true);
    EXPECT_FALSE(Enabled(view, 40126)) << "Help/Java has no help files to show";
    CString prompt;
    ASSERT_TRUE(prompt.LoadString(32900));
    EXPECT_EQ(prompt, CString(CJavaSourceEdit::kReformatPrompt));
}

// The HTML view takes its type's settings, answers which tags pair with
// nothing, and matches brackets over lines: Go To Delimiter from a tag's
// '<' selects its '>' on a later line.
TEST_F(LanguageViewsTest, HtmlViewTakesItsTypeAndMatchesBracketsOverLines)
{
    std::vector<CString> open, close;
    std::swap(open, g_excludedOpenTags);
    std::swap(close, g_excludedCloseTags);
    g_excludedOpenTags = {u"<BR", u"<IMG"};
    g_excludedCloseTags = {u"</P"};

    CEditorMultiDocTemplate& type = Type(RUNTIME_CLASS(CHtmlEdit), u".jsp;.asp");
    type.m_strStartDelimiters = u"<{";
    type.m_strEndDelimiters = u">}";
    type.m_nXmlRules = 0;
    CSourceDoc* doc = OpenDocument(type, "m.jsp", "<div <br> x>\n<img src=a\n>\n<!-- note --> page");
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CHtmlEdit*>(AddView(doc, RUNTIME_CLASS(CHtmlEdit)));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetServerLanguage(), 1) << "asp is asked after jsp";
    EXPECT_TRUE(view->IsUnpairedOpenTag(u"<br>"));
    EXPECT_FALSE(view->IsUnpairedOpenTag(u"<brx>"));
    EXPECT_TRUE(view->IsUnpairedEndTag(u"</p>"));

    struct Case {
        TextPosition at;
        const char* expected;
    } cases[] = {
        // Brackets pair by themselves, whatever the element.
        {{0, 0}, "open->0:12"},
        {{0, 11}, "close->0:0"},
        {{0, 5}, "open->0:9"},
        {{0, 8}, "close->0:5"},
        // The image tag runs over two lines.
        {{1, 0}, "open->2:1"},
        {{2, 0}, "close->1:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Pos(c.at));
        TextPosition first = c.at, second = c.at;
        const TCHAR ch = doc->GetLine(c.at.line)->m_pText[c.at.character];
        std::string got = "none";
        if (view->FindMatchingDelimiter(ch, &first, &second, 1))
            got = first.line == c.at.line && first.character == c.at.character ? "open->" + Pos(second)
                                                                                : "close->" + Pos(first);
        EXPECT_EQ(got, c.expected);
    }
    // Spelling by the page's rules: a comment's words only with "CheckTags"
    // and "CheckComments", page text always.
    const SpellingOptions savedSpelling = g_spellingOptions;
    CLineData* comment = doc->GetLine(3);
    for (int tags = 0; tags < 2; ++tags) {
        g_spellingOptions.checkTags = tags;
        g_spellingOptions.checkComments = 1;
        EXPECT_EQ(view->IsSpellCheckedAt(comment->m_pText + 5, comment, 5), tags == 1) << "CheckTags " << tags;
        EXPECT_TRUE(view->IsSpellCheckedAt(comment->m_pText + 14, comment, 14));
    }
    g_spellingOptions = savedSpelling;
    // The command, from the caret on the image tag's '<'.
    view->SetSelection(TextPosition{1, 0}, TextPosition{1, 1});
    view->SendMessage(WM_COMMAND, 40161);
    EXPECT_EQ(Pos(view->GetSelectionStart()), "2:0");

    std::swap(open, g_excludedOpenTags);
    std::swap(close, g_excludedCloseTags);
}

// The page's nesting, as smart indentation reads it: elements without an
// end tag and elements whose end tag closes nothing leave it alone, so a
// list of items or paragraphs does not indent the rest of the page.
TEST_F(LanguageViewsTest, HtmlNestingIgnoresElementsWithOptionalEndTags)
{
    std::vector<CString> open = {u"<BR"}, close = {u"</LI", u"</P"}, ignored = {u"<LI", u"<P"};
    std::swap(open, g_excludedOpenTags);
    std::swap(close, g_excludedCloseTags);
    std::swap(ignored, g_ignoredOpenTags);
    CSourceEdit* view = Show(RUNTIME_CLASS(CHtmlEdit), u".html", "n.html",
                             "<ul>\n<li>a</li>\n<li>b<br>\n</ul>\n<p>one</p>\n<p>two</p>\n<pre>\n</pre>\nend");
    ASSERT_NE(view, nullptr);
    auto* host = dynamic_cast<CTagHost*>(view->GetColoringTagView());
    ASSERT_NE(host, nullptr);
    host->ColorAll();
    std::vector<int> levels;
    for (int l = 0; l < host->LineCount(); ++l) levels.push_back(host->SmartIndentLevel(l));
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 1, 0, 0, 0, -1, 0, 0}));
    std::swap(open, g_excludedOpenTags);
    std::swap(close, g_excludedCloseTags);
    std::swap(ignored, g_ignoredOpenTags);
}

// A type's colouring script, and the rule it answers with, work on the view
// whose line is coloured: its Editor is what the script is handed. The views
// of a document share their colouring, so each colouring names the view
// that asked for it.
TEST_F(LanguageViewsTest, ColouringScriptsAreAskedWithTheViewBeingColoured)
{
    CEditorMultiDocTemplate& type = Type(RUNTIME_CLASS(CGenericEdit), u".gen");
    type.m_strSpecialKeywordExpression = u"@[a-z]+";
    g_pfnSyntaxColorHook = AskedColouringScript;
    g_asked = AskedViews{};
    CSourceDoc* doc = OpenDocument(type, "alarm.gen", "ring @alarm ring\nplain @word");
    ASSERT_NE(doc, nullptr);
    CSourceEdit* first = AddView(doc, RUNTIME_CLASS(CGenericEdit));
    ASSERT_NE(first, nullptr);
    CSourceEdit* second = AddView(doc, RUNTIME_CLASS(CGenericEdit));
    ASSERT_NE(second, nullptr);
    auto* host = dynamic_cast<CTagHost*>(first->GetColoringTagView());
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(second->GetColoringTagView(), host) << "one colouring for the document";
    using Asked = std::vector<std::pair<std::string, ILineView*>>;
    const ILineView* const shownFirst = first;
    EXPECT_EQ(g_asked.script, (Asked{{"@alarm", first}, {"@word", first}})) << "the first paint colours through the first view";
    // The rule's construct is never closed: it is asked on the next line too.
    EXPECT_EQ(g_asked.rule, (Asked{{"@alarm ring", first}, {"plain @word", first}}));
    EXPECT_NE(host->RangesOf(0).find(",comment:6,"), std::string::npos) << host->RangesOf(0);

    for (CSourceEdit* view : {second, first, second}) {
        SCOPED_TRACE(view == shownFirst ? "first view" : "second view");
        g_asked = AskedViews{};
        doc->AddPendingRecolor(0);
        doc->AddPendingRecolor(1);
        view->ColorLine(doc->GetLine(1), 0);
        EXPECT_EQ(g_asked.script, (Asked{{"@alarm", view}, {"@word", view}}));
        EXPECT_EQ(g_asked.rule, (Asked{{"@alarm ring", view}, {"plain @word", view}}));
        EXPECT_EQ(t_pSyntaxHookView, nullptr) << "named only while a script is asked";
        EXPECT_EQ(host->GetScannedView(), static_cast<ILineView*>(host)) << "the view is named only while it colours";
    }
}

TEST_F(LanguageViewsTest, GenericViewTakesItsTypesSettings)
{
    CEditorMultiDocTemplate& type = Type(RUNTIME_CLASS(CGenericEdit), u".gen");
    type.m_strStartDelimiters = u"[";
    type.m_strEndDelimiters = u"]";
    type.m_strLineComment = u"#";
    type.m_chStringEscape = u'a';
    type.m_bSpellcheckAll = TRUE;
    type.m_strSpecialKeywordCharacters = u"-";
    CSourceDoc* doc = OpenDocument(type, "s.gen", "# note [a]\nword \"quoted\"");
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CGenericEdit*>(AddView(doc, RUNTIME_CLASS(CGenericEdit)));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsLanguageInitialized());
    EXPECT_EQ(view->m_strLineComment, CString(u"#"));
    EXPECT_EQ(view->m_chEscape, 0) << "a letter is no escape";
    EXPECT_EQ(view->GetExtraKeywordChars(), CString(u"-"));
    EXPECT_TRUE(view->IsDelimiter(u'['));
    EXPECT_TRUE(view->IsDelimiter(u':')) << "':' is always a delimiter key";
    EXPECT_FALSE(view->IsDelimiter(0));
    EXPECT_FALSE(view->IsDelimiter(u'{'));
    // Every word is checked, comments and strings too.
    TextPosition at{0, 0};
    CLineData* line = nullptr;
    std::vector<std::string> words;
    for (int n; (n = view->FindNextWord(at, &line, 0)) > 0; at.character += n)
        words.push_back(vesk::Utf16ToUtf8(std::u16string_view(line->m_pText + at.character, n)));
    EXPECT_EQ(words, (std::vector<std::string>{"note", "a", "word", "quoted"}));
}

} // namespace
