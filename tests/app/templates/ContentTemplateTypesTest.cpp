// The Dash types of content templates against a main window that defines
// the types sent to it, as the program's does: the definition a base type
// gives, one type however often and from however many threads it is asked
// for, made on the window's thread only, the refusals (no window, closing,
// not an editor type, no type made), the shell registration in the
// registry and on the desktop, and files that open in their Dash type.
#include "app/templates/ContentTemplateTypes.h"

#include "app/templates/CDocumentTypeInfo.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/documents/CExpressDocManager.h"
#include "app/shared/MainWndMessaging.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "mainframe/MainFrameMessages.h"

#include "platform/base/fileops.h"
#include "platform/base/registry.h"
#include "platform/base/thread.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"

#include "tests/app/DataFolderTree.h"
#include "tests/platform/base/ScopedTestState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace dt = vesk::display::test;

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.GetString()); }

CString DocString(CDocTemplate* tpl, CDocTemplate::DocStringIndex index)
{
    CString s;
    tpl->GetDocString(s, index);
    return s;
}

TEST(ContentTemplateNames, OnlyASuffixThatEndsTheNameAtItsFirstOccurrenceCounts)
{
    struct Case {
        const char16_t* text;
        bool endsWithTemplate;
        bool hasBase;
        const char* base;
    };
    const Case cases[] = {
        {u".java-template", true, true, ".java"},
        {u".java-document", false, true, ".java"},
        {u".a-template-template", false, false, "kept"}, // the first one does not end it
        {u".a-template-document", false, true, ".a-template"},
        {u".java", false, false, "kept"},
        {u"-template", true, true, ""},
        {u"", false, false, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.text));
        EXPECT_EQ(EndsWithTemplateSuffix(c.text), c.endsWithTemplate);
        CString base = u"kept";
        EXPECT_EQ(GetBaseTypeName(base, c.text), c.hasBase);
        EXPECT_EQ(U8(base), c.base);
    }
    CString base = u"kept";
    EXPECT_FALSE(EndsWithTemplateSuffix(nullptr));
    EXPECT_FALSE(GetBaseTypeName(base, nullptr));
}

// A main window that makes the editor type each definition names in its
// manager (or nothing, when told so) and keeps the definitions and the
// threads it ran them on.
class DefiningFrame : public CFrameWnd {
public:
    CExpressDocManager* manager = nullptr;
    bool makeNothing = false;
    std::vector<CDocumentTypeInfo> defined;
    std::vector<DWORD> threads;

    LRESULT OnDefine(WPARAM, LPARAM lParam)
    {
        const auto& info = *reinterpret_cast<const CDocumentTypeInfo*>(lParam);
        defined.push_back(info);
        threads.push_back(::GetCurrentThreadId());
        if (!makeNothing)
            manager->AddDocTemplate(new CEditorMultiDocTemplate(info.resourceId, nullptr, nullptr, nullptr, info.docName,
                                                                info.fileNewName, info.filterName, info.filterExt,
                                                                info.showInFileNew, info.scriptFolder));
        return 0;
    }
    LRESULT OnRun(WPARAM, LPARAM lParam)
    {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DefiningFrame, CFrameWnd)
    ON_MESSAGE(UM_DEFINE_DOCUMENT_TYPE, OnDefine)
    ON_MESSAGE(UM_RUN_ON_UI_THREAD, OnRun)
END_MESSAGE_MAP()

class ContentTemplateTypesTest : public DataFolderTree {
protected:
    void SetUp() override
    {
        DataFolderTree::SetUp();
        MakeDir("config");
        env_.push_back(std::make_unique<ScopedEnv>("VESK_CONFIG_HOME", N("config")));
        env_.push_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", N("xdg")));
        env_.push_back(std::make_unique<ScopedEnv>("XDG_DATA_DIRS", N("system")));
        vesk::ResetRegistryForTests();
        manager_ = new CExpressDocManager;
        java_ = AddBase(u"Java file", u".java", u"java");
        java_->m_keywords.SetAt(u"class", nullptr);
        SetDashKeywordLoader([](CMapStringToPtr& keywords) { keywords.SetAt(u"#if", nullptr); });
        frame_ = new DefiningFrame;
        frame_->manager = manager_;
        ASSERT_TRUE(frame_->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        g_pMainFrame = frame_;
    }
    void TearDown() override
    {
        g_pMainFrame = nullptr;
        g_bShuttingDown = 0;
        if (frame_) frame_->DestroyWindow();
        dt::PumpUntilIdle();
        SetDashKeywordLoader({});
        delete manager_;
        vesk::ResetRegistryForTests();
        env_.clear();
        DataFolderTree::TearDown();
    }
    CEditorMultiDocTemplate* AddBase(LPCTSTR name, LPCTSTR extension, LPCTSTR keywords)
    {
        auto* base = new CEditorMultiDocTemplate(283, nullptr, nullptr, nullptr, name, name, name, extension, TRUE, name);
        base->m_strKeywordSet = keywords;
        manager_->AddDocTemplate(base);
        return base;
    }
    int TemplateCount() const
    {
        int n = 0;
        for (POSITION pos = manager_->GetFirstDocTemplatePosition(); pos; manager_->GetNextDocTemplate(pos)) ++n;
        return n;
    }
    static std::string Classes(const char16_t* key)
    {
        WCHAR text[4096] = {};
        LONG size = sizeof(text);
        if (::RegQueryValue(HKEY_CLASSES_ROOT, key, text, &size) != ERROR_SUCCESS) return "<none>";
        return vesk::Utf16ToUtf8(text);
    }
    static std::string Executable()
    {
        WCHAR path[4096] = {};
        ::GetModuleFileName(nullptr, path, 4096);
        return vesk::Utf16ToUtf8(path);
    }

    std::vector<std::unique_ptr<ScopedEnv>> env_;
    CExpressDocManager* manager_ = nullptr;
    CEditorMultiDocTemplate* java_ = nullptr;
    DefiningFrame* frame_ = nullptr;
};

TEST_F(ContentTemplateTypesTest, ABaseTypeDefinesItsDashTypesOnceAndConfiguresThem)
{
    CEditorMultiDocTemplate* html = AddBase(u"HTML file", u".html", u"html");
    struct Case {
        CEditorMultiDocTemplate* base;
        CDocTemplate* (*get)(CDocTemplate*, CExpressDocManager*);
        const char* name;
        const char* extension;
        const char* baseType;
        const char* keywords;
        const char* folder;
    };
    const Case cases[] = {
        {java_, GetDashTemplateDocTemplate, "Java Dash Template file", ".java-template", ".java", "java", "Java file"},
        {java_, GetDashDocumentDocTemplate, "Java Dash Document file", ".java-document", ".java", "java", "Java file"},
        {html, GetDashTemplateDocTemplate, "HTML Dash Template file", ".html-template", ".html", "html", "HTML file"},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        CDocTemplate* made = c.get(c.base, manager_);
        ASSERT_EQ(frame_->defined.size(), ++sent);
        const CDocumentTypeInfo& info = frame_->defined.back();
        EXPECT_EQ(U8(info.fileNewName), c.name);
        EXPECT_EQ(U8(info.docName), c.name);
        EXPECT_EQ(U8(info.filterName), c.extension);
        EXPECT_EQ(U8(info.filterExt), c.extension);
        EXPECT_EQ(U8(info.baseType), c.baseType);
        EXPECT_EQ(U8(info.keywordFolder), c.keywords);
        EXPECT_EQ(info.showInFileNew, 1);
        EXPECT_EQ(U8(info.scriptFolder), c.folder);
        EXPECT_EQ(info.resourceId, 317u);

        auto* dash = dynamic_cast<CEditorMultiDocTemplate*>(made);
        ASSERT_NE(dash, nullptr);
        EXPECT_NE(dash, c.base);
        EXPECT_EQ(manager_->FindTemplateForExtension(CString(vesk::Utf8ToUtf16(c.extension).c_str())), dash);
        EXPECT_EQ(dash->m_nIDResource, CEditorMultiDocTemplate::kDashResource);
        EXPECT_FALSE(dash->IsPublic());
        EXPECT_TRUE(dash->IsDashType());
        EXPECT_TRUE(dash->m_bOwnDocStrings);
        EXPECT_EQ(U8(DocString(dash, CDocTemplate::docName)), c.name);
        EXPECT_EQ(U8(dash->m_strBaseType), c.baseType);
        EXPECT_TRUE(dash->IsKeyword(u"#if")); // the Dash keywords on top of the base's
        EXPECT_FALSE(c.base->IsKeyword(u"#if"));

        // Asked again: the same type, nothing sent.
        EXPECT_EQ(c.get(c.base, manager_), made);
        EXPECT_EQ(frame_->defined.size(), sent);
    }
    EXPECT_TRUE(dynamic_cast<CEditorMultiDocTemplate*>(GetDashTemplateDocTemplate(java_, manager_))->IsKeyword(u"class"));
    EXPECT_EQ(TemplateCount(), 5);
}

TEST_F(ContentTemplateTypesTest, ThreadsAskingAtOnceGetOneTypeMadeOnTheWindowsThread)
{
    std::atomic<int> done{0};
    CDocTemplate* answers[2] = {};
    std::vector<std::thread> threads;
    for (CDocTemplate*& answer : answers)
        threads.emplace_back([&] {
            answer = GetDashTemplateDocTemplate(java_, manager_);
            ++done;
        });
    // The window's thread serves the requests while the askers wait.
    EXPECT_TRUE(dt::PumpUntil([&] { return done == 2; }));
    for (auto& t : threads) t.join();
    ASSERT_EQ(frame_->defined.size(), 1u);
    EXPECT_EQ(frame_->threads[0], ::GetCurrentThreadId());
    EXPECT_NE(answers[0], java_);
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(TemplateCount(), 2);
}

TEST_F(ContentTemplateTypesTest, WhenNoTypeCanBeMadeTheBaseAnswersAndNothingIsRegistered)
{
    auto* plain = new CUserMultiDocTemplate(0, RUNTIME_CLASS(CDocument), nullptr, nullptr);
    plain->m_strDocStrings = u"\nShell\nShell\nShell files\n.sh\n";
    manager_->AddDocTemplate(plain);
    CEditorMultiDocTemplate* bare = AddBase(u"Bare file", u"", u"");
    CEditorMultiDocTemplate* several = AddBase(u"Pages file", u".a;.b", u"");
    const int types = TemplateCount();

    // Not an editor type, or no extension of its own to name the Dash type by.
    EXPECT_EQ(GetDashTemplateDocTemplate(plain, manager_), plain);
    EXPECT_EQ(GetDashTemplateDocTemplate(bare, manager_), bare);
    EXPECT_EQ(GetDashTemplateDocTemplate(several, manager_), several);
    EXPECT_TRUE(frame_->defined.empty());

    // The main window makes nothing.
    frame_->makeNothing = true;
    EXPECT_EQ(GetDashTemplateDocTemplate(java_, manager_), java_);
    EXPECT_EQ(frame_->defined.size(), 1u);
    frame_->makeNothing = false;

    // The program is closing, or has no main window (yet or any more).
    g_bShuttingDown = 1;
    EXPECT_EQ(GetDashTemplateDocTemplate(java_, manager_), java_);
    g_bShuttingDown = 0;
    g_pMainFrame = nullptr;
    EXPECT_EQ(GetDashDocumentDocTemplate(java_, manager_), java_);
    EXPECT_EQ(frame_->defined.size(), 1u);
    EXPECT_EQ(TemplateCount(), types);
    EXPECT_EQ(Classes(u".java-template"), "<none>");
    EXPECT_EQ(Classes(u"java-templatefile"), "<none>");
}

TEST_F(ContentTemplateTypesTest, ANewTypeIsRegisteredInTheRegistryAndOnTheDesktop)
{
    // The desktop knows the Dash template files; another program is the
    // user's default for them.
    MakeFile("system/mime/globs2", "50:application/x-veskpro-dash-template:*.*-template\n50:text/x-java:*.java\n");
    MakeFile("xdg/applications/mimeapps.list",
             "[Default Applications]\napplication/x-veskpro-dash-template=other.desktop;\n");
    ASSERT_NE(GetDashTemplateDocTemplate(java_, manager_), java_);
    const std::string program = Executable();
    EXPECT_EQ(Classes(u".java-template"), "java-templatefile");
    EXPECT_EQ(Classes(u"java-templatefile"), "Java Dash Template file");
    EXPECT_EQ(Classes(u"java-templatefile\\shell\\open\\command"), "\"" + program + "\" \"%1\"");
    EXPECT_EQ(Classes(u"java-templatefile\\DefaultIcon"), program + ",-317");
    EXPECT_EQ(Read("xdg/applications/mimeapps.list"),
              "[Default Applications]\napplication/x-veskpro-dash-template=other.desktop;\n\n"
              "[Added Associations]\napplication/x-veskpro-dash-template=veskpro.desktop;\n");

    // An extension registered before keeps its type name; the name's
    // description, command and icon are the program's again.
    ASSERT_EQ(::RegSetValue(HKEY_CLASSES_ROOT, u".java-document", REG_SZ, u"Their.Document", 0), ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValue(HKEY_CLASSES_ROOT, u"Their.Document", REG_SZ, u"Theirs", 0), ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValue(HKEY_CLASSES_ROOT, u"Their.Document\\DefaultIcon", REG_SZ, u"/x/theirs.png,0", 0),
              ERROR_SUCCESS);
    ASSERT_NE(GetDashDocumentDocTemplate(java_, manager_), java_);
    EXPECT_EQ(Classes(u".java-document"), "Their.Document");
    EXPECT_EQ(Classes(u"Their.Document"), "Java Dash Document file");
    EXPECT_EQ(Classes(u"Their.Document\\shell\\open\\command"), "\"" + program + "\" \"%1\"");
    EXPECT_EQ(Classes(u"Their.Document\\DefaultIcon"), program + ",-317");
    EXPECT_EQ(Classes(u"java-documentfile"), "<none>");
    EXPECT_EQ(U8(GetShellFileTypeName(u"java-document")), "Their.Document");
    EXPECT_EQ(U8(GetShellFileTypeName(u"unknown")), "unknownfile");
}

TEST_F(ContentTemplateTypesTest, AnUnwritableRegistryStillGivesTheType)
{
    // The configuration folder is a file: nothing can be saved there.
    MakeFile("blocked", "not a folder");
    ScopedEnv blocked("VESK_CONFIG_HOME", N("blocked"));
    vesk::ResetRegistryForTests();
    CDocTemplate* dash = GetDashTemplateDocTemplate(java_, manager_);
    EXPECT_NE(dash, java_);
    auto* type = dynamic_cast<CUserMultiDocTemplate*>(dash);
    EXPECT_TRUE(type && type->IsDashType());
}

TEST_F(ContentTemplateTypesTest, TemplateAndDocumentFilesOpenInTheirBaseTypesDashTypes)
{
    MakeFile("page.java-template", "<# x #>");
    MakeFile("page.java-document", "y");
    std::vector<CDocTemplate*> made;
    for (const char* file : {"page.java-template", "page.java-document"}) {
        SCOPED_TRACE(file);
        CDocTemplate* found = nullptr;
        CDocument* open = nullptr;
        EXPECT_EQ(manager_->MatchFileToTemplate(P(file).c_str(), found, open), CDocTemplate::yesAttemptNative);
        EXPECT_EQ(open, nullptr);
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found, java_);
        auto* type = dynamic_cast<CUserMultiDocTemplate*>(found);
        EXPECT_TRUE(type && type->IsDashType());
        made.push_back(found);
    }
    EXPECT_NE(made[0], made[1]);
    // Asked again, in any letter case, the same types answer; none is added.
    for (const char* file : {"page.java-template", "PAGE.JAVA-TEMPLATE"}) {
        CDocTemplate* found = nullptr;
        CDocument* open = nullptr;
        EXPECT_GT(manager_->MatchFileToTemplate(P(file).c_str(), found, open), 0) << file;
        EXPECT_EQ(found, made[0]) << file;
    }
    EXPECT_EQ(frame_->defined.size(), 2u);

    // No base type for ".foo", and ".java-templates" is no Dash extension.
    CDocTemplate* found = nullptr;
    CDocument* open = nullptr;
    EXPECT_EQ(manager_->MatchFileToTemplate(P("x.foo-template").c_str(), found, open), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(manager_->MatchFileToTemplate(P("x.java-templates").c_str(), found, open), 0);
    EXPECT_EQ(manager_->MatchFileToTemplate(P("x.a-template-template").c_str(), found, open), 0);
    EXPECT_EQ(frame_->defined.size(), 2u);
    EXPECT_EQ(TemplateCount(), 3);
}

} // namespace
