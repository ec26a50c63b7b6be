#include "app/shell/AppFolders.h"
#include "app/documents/CExpressDocManager.h"
#include "app/shared/CodePages.h"
#include "app/documents/FilePrompts.h"
#include "app/shared/FolderPrompts.h"
#include "app/shell/GlobalObjects.h"
#include "app/documents/COpenAsDialog.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/workspace/ProjectHost.h"
#include "tests/app/DataFolderTree.h"
#include "tests/app/TestMainFrame.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "app/workspace/CWorkspaceTemplate.h"
#include "app/shared/CXMapFile.h"

#include "tests/platform/base/TempTree.h"
#include "tests/platform/win/commdlg/ExplorerFileList.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commdlg/commdlg.h"

#include <string>
#include <vector>

#include <unistd.h>

// A document that holds its file's bytes, registered while it exists.
class CPlainDoc : public CDocument {
    DECLARE_DYNCREATE(CPlainDoc)
public:
    CPlainDoc() = default;
    ~CPlainDoc() override { UnregisterOpenDocument(this); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading()) {
            content.assign(static_cast<size_t>(ar.GetFile()->GetLength()), '\0');
            ar.Read(content.data(), static_cast<UINT>(content.size()));
        }
    }
    BOOL SaveModified() override
    {
        ++asked;
        return agree;
    }
    std::string content;
    int asked = 0;
    bool agree = true;
};
IMPLEMENT_DYNCREATE(CPlainDoc, CDocument)

namespace {

// A file type's template whose documents need no window.
class PlainTemplate : public CUserMultiDocTemplate {
public:
    PlainTemplate(const char16_t* docStrings, bool web = false, bool text = true)
        : CUserMultiDocTemplate(0, RUNTIME_CLASS(CPlainDoc), nullptr, nullptr), web_(web), text_(text)
    {
        m_strDocStrings = docStrings;
    }
    BOOL IsTextType() const override { return text_; }
    BOOL IsWebTemplate() const override { return web_; }
    CDocument* OpenFileDocument(LPCTSTR path, BOOL, BOOL, int) override
    {
        auto* doc = static_cast<CPlainDoc*>(CreateNewDocument());
        if (!path) {
            ++created;
            return doc; // a new untitled document
        }
        if (!doc->OnOpenDocument(path)) {
            delete doc;
            return nullptr;
        }
        doc->SetPathName(path, FALSE);
        RegisterOpenDocument(doc);
        ++opened;
        return doc;
    }
    int opened = 0;
    int created = 0;
    bool web_;
    bool text_;
};

class DocManagerTest : public DataFolderTree {
protected:
    void SetUp() override
    {
        DataFolderTree::SetUp();
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            messages_.push_back(vesk::Utf16ToUtf8(text));
            return answer_;
        });
        CExpressDocManager::Host host;
        host.runPreOpenScript = [this](const CString& name) {
            preOpen_.push_back(vesk::Utf16ToUtf8(name.GetString()));
            return takeOver_;
        };
        host.askBeforeForeignTypes = [this] { return askForeign_; };
        host.chooseTemplate = [this](const CString& fileName, CDocTemplate*& chosen, bool& remember) {
            asked_.push_back(vesk::Utf16ToUtf8(fileName.GetString()));
            if (!pick_) return false;
            chosen = pick_;
            remember = remember_;
            return true;
        };
        host.showDocument = [this](CDocument&, bool) { ++shown_; };
        host.setCurrentUserFolder = [this](const CString& folder) { userFolder_ = vesk::Utf16ToUtf8(folder.GetString()); };
        CExpressDocManager::SetHost(host);
        manager_ = new CExpressDocManager;
        text_ = new PlainTemplate(u"\nText\nText\nText files\n.txt\n");
        java_ = new PlainTemplate(u"\nJava\nJava\nJava sources\n.java\n");
        manager_->AddDocTemplate(text_);
        manager_->AddDocTemplate(java_);
    }

    void TearDown() override
    {
        for (POSITION pos = manager_->GetFirstDocTemplatePosition(); pos;) {
            CDocTemplate* t = manager_->GetNextDocTemplate(pos);
            std::vector<CDocument*> docs;
            for (POSITION d = t->GetFirstDocPosition(); d;) docs.push_back(t->GetNextDoc(d));
            for (CDocument* doc : docs) delete doc;
        }
        delete manager_;
        // Every document that went has left the registry.
        EXPECT_TRUE(g_documentByIdentity.IsEmpty());
        EXPECT_TRUE(g_liveDocuments.IsEmpty());
        g_mappedTemplates.Empty();
        CExpressDocManager::SetHost({});
        SetProjectHost({});
        AfxSetMessageBoxHandler({});
        DataFolderTree::TearDown();
    }

    CExpressDocManager* manager_ = nullptr;
    PlainTemplate* text_ = nullptr;
    PlainTemplate* java_ = nullptr;
    std::vector<std::string> messages_, preOpen_, asked_;
    int answer_ = IDOK;
    bool takeOver_ = false;
    bool askForeign_ = false;
    CDocTemplate* pick_ = nullptr;
    bool remember_ = false;
    int shown_ = 0;
    std::string userFolder_;
};

TEST_F(DocManagerTest, EverySpellingOfAnOpenFileFindsItsDocument)
{
    MakeFile("Docs/Notes.txt", "hello");
    ASSERT_EQ(symlink(N("Docs/Notes.txt").c_str(), N("link.txt").c_str()), 0);
    auto* doc = static_cast<CPlainDoc*>(manager_->OpenFile(P("Docs/Notes.txt").c_str()));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->content, "hello");
    EXPECT_EQ(doc->GetDocTemplate(), text_);
    EXPECT_EQ(userFolder_, N("Docs"));
    std::u16string backslashed = P("DOCS/notes.TXT");
    for (auto& c : backslashed)
        if (c == u'/') c = u'\\';
    const std::u16string spellings[] = {
        P("docs/notes.txt"), backslashed, P("link.txt"),
        u"\"" + P("Docs/Notes.txt") + u"\" trailing words", // quoted, text after the quote dropped
    };
    for (const auto& s : spellings) EXPECT_EQ(manager_->OpenFile(s.c_str()), doc) << vesk::Utf16ToUtf8(s);
    EXPECT_EQ(text_->opened, 1);
    EXPECT_EQ(shown_, 4);
    EXPECT_EQ(manager_->FindOpenDocumentForPath(P("docs/NOTES.txt").c_str()), doc);
    EXPECT_EQ(manager_->FindOpenDocument(P("Docs/Notes.txt").c_str()), doc);

    // Once the document is gone, the file opens afresh.
    delete doc;
    CDocument* again = manager_->OpenFile(P("docs/notes.txt").c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(text_->opened, 2);
    EXPECT_EQ(manager_->OpenFile(P("missing.txt").c_str()), nullptr);
}

// A save writes the file anew and renames it over the old one, which frees
// the old file's index for the next file made: an open document must not be
// found through its file's former identity.
TEST_F(DocManagerTest, AFileWithTheFormerIdentityOfAnOpenDocumentsFileOpensAsItsOwn)
{
    MakeFile("Saved.txt", "before");
    auto* saved = static_cast<CPlainDoc*>(manager_->OpenFile(P("Saved.txt").c_str()));
    ASSERT_NE(saved, nullptr);
    // The old file goes on under another name, as a freed index would come
    // back in a new file; the document's name now holds a new file.
    ASSERT_EQ(rename(N("Saved.txt").c_str(), N("Fresh.txt").c_str()), 0);
    MakeFile("Saved.txt", "after");

    auto* fresh = static_cast<CPlainDoc*>(manager_->OpenFile(P("Fresh.txt").c_str()));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, saved);
    EXPECT_EQ(fresh->content, "before");
    EXPECT_EQ(manager_->FindOpenDocumentForPath(P("Fresh.txt").c_str()), fresh);
    // The document is still found under its own name and any other, through
    // its file as it is now.
    ASSERT_EQ(symlink(N("Saved.txt").c_str(), N("link.txt").c_str()), 0);
    for (const char* name : {"Saved.txt", "saved.TXT", "link.txt"}) {
        EXPECT_EQ(manager_->FindOpenDocument(P(name).c_str()), saved) << name;
        EXPECT_EQ(manager_->FindOpenDocumentForPath(P(name).c_str()), saved) << name;
        EXPECT_EQ(manager_->OpenFile(P(name).c_str()), saved) << name;
    }
    EXPECT_EQ(text_->opened, 2);
}

TEST_F(DocManagerTest, TemplatesAreChosenByExtensionThenByConfidence)
{
    auto* later = new PlainTemplate(u"\nJava2\nJava2\nJava sources too\n.java\n");
    manager_->AddDocTemplate(later);
    // The extension map keeps the later template, the type names the earlier one.
    EXPECT_EQ(manager_->FindTemplateForExtension(u".JAVA"), later);
    CString typeName;
    ASSERT_TRUE(g_typeNameByExtension.Lookup(u".java", typeName));
    EXPECT_EQ(typeName, CString(u"Java"));
    EXPECT_EQ(manager_->FindTemplateForExtension(u"*.*"), nullptr);
    EXPECT_EQ(manager_->FindTemplateForExtension(u""), nullptr);
    // Public types are entered as enabled.
    EXPECT_TRUE(CExpressDocManager::IsFileTypeEnabled(u"Text"));

    MakeFile("A.java");
    EXPECT_EQ(manager_->OpenFile(P("A.java").c_str())->GetDocTemplate(), later);
    // A foreign file: every template answers alike and the first one keeps the tie.
    MakeFile("notes.xyz");
    EXPECT_EQ(manager_->OpenFile(P("notes.xyz").c_str())->GetDocTemplate(), text_);

    // A bound extension goes to its type at once, also after the choices are
    // saved and applied again.
    manager_->MapExtensionToTemplate(java_, u".jav");
    manager_->MapExtensionToTemplate(text_, u".jav");
    EXPECT_EQ(g_mappedTemplates, CString(u"[.jav;.txt]"));
    g_mappedTemplates += u"[.old;.gone]";
    g_templateByExtension.RemoveKey(u".jav");
    manager_->ApplyMappedTemplates();
    EXPECT_EQ(manager_->FindTemplateForExtension(u".jav"), text_);
    EXPECT_EQ(manager_->FindTemplateForExtension(u".old"), nullptr);
    EXPECT_EQ(g_mappedTemplates, CString(u"[.jav;.txt][.old;.gone]"));

    // The creatable types, by filter name.
    ASSERT_EQ(manager_->GetNewFileTemplateCount(), 3);
    EXPECT_EQ(manager_->GetNewFileTemplate(0), java_);
    EXPECT_EQ(manager_->GetNewFileTemplate(1), later);
    EXPECT_EQ(manager_->GetNewFileTemplate(2), text_);
    EXPECT_EQ(manager_->GetNewFileTemplate(3), nullptr);
}

TEST_F(DocManagerTest, TheUserAndTheEventScriptMayStopOrRedirectAnOpen)
{
    MakeFile("page.htm");
    MakeFile("other.xyz");
    MakeFile("data.tlx");
    auto* web = new PlainTemplate(u"\nHTML\nHTML\nWeb pages\n.htm\n", true);
    manager_->AddDocTemplate(web);

    // onPreOpenFile takes the request over: nothing opens, nothing is said.
    takeOver_ = true;
    EXPECT_EQ(manager_->OpenFile((u"\"" + P("other.xyz")).c_str()), nullptr);
    EXPECT_EQ(preOpen_, std::vector<std::string>{N("other.xyz")});
    EXPECT_EQ(text_->opened + java_->opened + web->opened, 0);
    EXPECT_TRUE(messages_.empty());
    takeOver_ = false;

    // A disabled type asks to be enabled; No still opens the file.
    CExpressDocManager::SetFileTypeEnabled(u"HTML", false);
    answer_ = IDNO;
    CDocument* page = manager_->OpenFile(P("page.htm").c_str());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].rfind("The file type \"HTML\" is disabled", 0), 0u);
    EXPECT_FALSE(CExpressDocManager::IsFileTypeEnabled(u"HTML"));
    delete page;
    answer_ = IDYES;
    page = manager_->OpenFile(P("page.htm").c_str());
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_TRUE(CExpressDocManager::IsFileTypeEnabled(u"HTML"));
    delete page;

    // A foreign file asks for its type: Cancel opens nothing, a remembered
    // choice is not asked again; some extensions are never asked about.
    askForeign_ = true;
    EXPECT_EQ(manager_->OpenFile(P("other.xyz").c_str()), nullptr);
    EXPECT_EQ(asked_, std::vector<std::string>{"other.xyz"});
    pick_ = java_;
    remember_ = true;
    CDocument* other = manager_->OpenFile(P("other.xyz").c_str());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetDocTemplate(), java_);
    delete other;
    other = manager_->OpenFile(P("other.xyz").c_str());
    EXPECT_EQ(other->GetDocTemplate(), java_);
    EXPECT_EQ(asked_.size(), 2u);
    EXPECT_NE(manager_->OpenFile(P("data.tlx").c_str()), nullptr);
    EXPECT_EQ(asked_.size(), 2u);

    // A name too long to keep whole is refused rather than cut to another file.
    messages_.clear();
    const std::u16string longName = P(std::string(250, 'n') + ".txt");
    EXPECT_EQ(manager_->OpenFile(longName.c_str()), nullptr);
    EXPECT_EQ(messages_, std::vector<std::string>{"Failed to open document."});
}

TEST_F(DocManagerTest, TheEditorAndWebTwinsKeepToTheirTemplates)
{
    auto* web = new PlainTemplate(u"\nHTML\nHTML\nWeb pages\n.htm\n", true);
    auto* image = new PlainTemplate(u"\nImage\nImage\nImages\n.png\n", false, false);
    manager_->AddDocTemplate(web);
    manager_->AddDocTemplate(image);
    MakeFile("p.htm");
    MakeFile("i.png");
    CDocument* page = manager_->OpenFileInWebView(P("p.htm").c_str());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetDocTemplate(), web);
    EXPECT_EQ(manager_->OpenFileInWebView(P("p.htm").c_str()), page);
    EXPECT_EQ(manager_->OpenFileInWebViewByType(P("p.htm").c_str()), page);
    EXPECT_EQ(manager_->OpenFileInEditor(P("p.htm").c_str()), page); // the web template has it open
    EXPECT_EQ(manager_->OpenFileInEditor(P("i.png").c_str()), nullptr); // not a text type
    EXPECT_EQ(image->opened, 0);
    CDocument* picture = manager_->OpenFile(P("i.png").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetDocTemplate(), image);
}

TEST_F(DocManagerTest, SavingAndClosingSweepOverTheOpenDocuments)
{
    MakeFile("a.txt");
    MakeFile("b.txt");
    auto* a = static_cast<CPlainDoc*>(manager_->OpenFile(P("a.txt").c_str()));
    auto* b = static_cast<CPlainDoc*>(manager_->OpenFile(P("b.txt").c_str()));
    auto* untitled = static_cast<CPlainDoc*>(text_->CreateNewDocument());
    ASSERT_TRUE(a && b && untitled);
    EXPECT_TRUE(manager_->SaveModifiedDocuments());
    EXPECT_EQ(a->asked + b->asked, 2);
    EXPECT_EQ(untitled->asked, 0); // untitled documents are not asked
    a->agree = false;
    EXPECT_FALSE(manager_->SaveModifiedDocuments());

    b->SetModifiedFlag(TRUE);
    EXPECT_FALSE(manager_->AreEditorDocumentsSaved());
    manager_->CloseEditorDocuments(false); // only the unmodified ones
    POSITION pos = text_->GetFirstDocPosition();
    std::vector<CDocument*> left;
    while (pos) left.push_back(text_->GetNextDoc(pos));
    EXPECT_EQ(left, std::vector<CDocument*>{b});
    manager_->CloseEditorDocuments(true);
    EXPECT_EQ(text_->GetFirstDocPosition(), nullptr);
    EXPECT_TRUE(manager_->AreEditorDocumentsSaved());
}

TEST_F(DocManagerTest, ProjectsOpenThroughTheWorkspaceTemplate)
{
    auto* workspace = new CWorkspaceTemplate;
    manager_->AddDocTemplate(workspace);
    ProjectHost host;
    host.saveModifiedDocuments = [this] { return manager_->SaveModifiedDocuments(); };
    SetProjectHost(host);
    MakeFile("proj/One.pxv", std::string("\0\0\0\0", 4));
    MakeFile("a.txt");
    userFolder_.clear();
    CDocument* project = manager_->OpenFile(P("proj/one.PXV").c_str());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project, g_currentProject);
    EXPECT_TRUE(userFolder_.empty()); // opening a project keeps the user's folder
    // Opening it again saves and closes it, then reads it from the file just saved.
    project = manager_->OpenFile(P("proj/One.pxv").c_str());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project, g_currentProject);
    EXPECT_EQ(Read("proj/One.pxv").substr(0, 4), std::string("\x08\0\0\0", 4));

    // A document that refuses to close keeps the project open too.
    auto* a = static_cast<CPlainDoc*>(manager_->OpenFile(P("a.txt").c_str()));
    a->agree = false;
    EXPECT_FALSE(manager_->CanCloseProjects());
    EXPECT_EQ(g_currentProject, project);
    a->agree = true;
    EXPECT_TRUE(manager_->CanCloseProjects());
    EXPECT_EQ(g_currentProject, nullptr);
}

TEST_F(DocManagerTest, AFileOfAnotherTypeIsNeverTriedAsAProject)
{
    // Only the project type is known: a text file must not close the open
    // project to fail on its format afterwards.
    auto* manager = new CExpressDocManager;
    auto* workspace = new CWorkspaceTemplate;
    manager->AddDocTemplate(workspace);
    MakeFile("proj/One.pxv", std::string("\0\0\0\0", 4));
    MakeFile("note.zzz", "hello");
    CDocument* project = manager->OpenFile(P("proj/One.pxv").c_str());
    ASSERT_NE(project, nullptr);
    messages_.clear();
    EXPECT_EQ(manager->OpenFile(P("note.zzz").c_str()), nullptr);
    EXPECT_EQ(g_currentProject, project);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Failed to open document.");
    EXPECT_TRUE(manager->CanCloseProjects());
    delete manager;
}

TEST_F(DocManagerTest, ShellRequestsOpenFilesAndRunToolScripts)
{
    TestMainFrame frame;
    g_logPath = P("log.txt").c_str();
    g_toolsPath = P("tools").c_str();
    MakeFile("Docs/Notes.txt", "hello");
    MakeFile("tools/T.js");
    std::vector<std::string> carets, calls;
    auto host = CExpressDocManager::GetHost();
    host.placeCaret = [&](CDocument& doc, int row, int column) {
        carets.push_back(vesk::Utf16ToUtf8(doc.GetPathName().GetString()) + ":" + std::to_string(row) + ":" +
                         std::to_string(column));
    };
    host.callScriptFunction = [&](const CString& script, const CString& function, const CString& parameter) {
        calls.push_back(vesk::Utf16ToUtf8((script + u"|" + function + u"|" + parameter).GetString()));
    };
    CExpressDocManager::SetHost(host);

    // A path in another letter case opens the file under its stored name; a
    // row without a column puts the caret in column 0.
    const std::u16string open = u"[open(\"" + P("docs/NOTES.txt") + u"\",\"12\")]";
    EXPECT_EQ(manager_->ProcessDDECommand(open.c_str()), 1);
    EXPECT_TRUE(::IsWindowVisible(frame.hwnd));
    ASSERT_EQ(text_->opened, 1);
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_EQ(carets[0], N("Docs/Notes.txt") + ":12:0");
    // The same file again: the open document, the caret moved; no row: not moved.
    const std::u16string again = u"[open(\"" + P("Docs/Notes.txt") + u"\",\"3\",\"5\")]";
    EXPECT_TRUE(manager_->OnDDECommand(const_cast<LPTSTR>(again.c_str())));
    const std::u16string noRow = u"[open(\"" + P("Docs/Notes.txt") + u"\")]";
    EXPECT_EQ(manager_->ProcessDDECommand(noRow.c_str()), 1);
    EXPECT_EQ(text_->opened, 1);
    ASSERT_EQ(carets.size(), 2u);
    EXPECT_EQ(carets[1], N("Docs/Notes.txt") + ":3:5");
    // A missing file: processed, nothing opened.
    const std::u16string missing = u"[open(\"" + P("none.txt") + u"\")]";
    EXPECT_EQ(manager_->ProcessDDECommand(missing.c_str()), 1);

    // Exec: a relative name is found in the tools folder; a missing script runs nothing.
    EXPECT_EQ(manager_->ProcessDDECommand(u"[exec(\"T.js\",\"Go\",\"a \"b\"\",\"0\")]"), 1);
    EXPECT_EQ(manager_->ProcessDDECommand(u"[exec(\"Nope.js\",\"Go\",\"x\",\"1\")]"), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], N("tools") + "/T.js|Go|a \"b\"");

    // Malformed and wrong-case requests are logged, not carried out; the
    // framework's own requests are left alone.
    const std::u16string upper = u"[OPEN(\"" + P("Docs/Notes.txt") + u"\")]";
    EXPECT_EQ(manager_->ProcessDDECommand(upper.c_str()), 0);
    EXPECT_FALSE(manager_->OnDDECommand(const_cast<LPTSTR>(u"[open(\"/x")));
    EXPECT_FALSE(manager_->OnDDECommand(const_cast<LPTSTR>(u"[print(\"/x\")]")));
    const std::string log = Read("log.txt");
    EXPECT_NE(log.find("CExpressDocManager::ProcessDDECommand - Command not processed\n\t[OPEN(\""), std::string::npos);
    EXPECT_NE(log.find("\t[open(\"/x\n"), std::string::npos);
    EXPECT_EQ(log.find("print"), std::string::npos);
    EXPECT_EQ(text_->opened, 1);
    g_logPath.Empty();
    g_toolsPath.Empty();
}

TEST(FileNewItems, TheTemplateNameComesFromTheItemText)
{
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"Java", ""},
        {u"Java - Applet", "Applet"},
        {u"Web/Pages - Form", "Pages/Form"},
        {u"Java - Applet/Frame", "Applet/Frame"}, // the '/' after " - " is not a group
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(vesk::Utf16ToUtf8(CExpressDocManager::NewItemTemplateName(text).GetString()), name)
            << vesk::Utf16ToUtf8(text);
}

TEST_F(DocManagerTest, FileNewCreatesEachKindOfDocument)
{
    auto* workspace = new CWorkspaceTemplate;
    manager_->AddDocTemplate(workspace);
    std::vector<std::string> offered, scripts, dialogs;
    CDocTemplate* answer = nullptr;
    CString answerText, answerFile;
    int projects = 0;
    bool scriptAnswer = true;
    auto host = CExpressDocManager::GetHost();
    host.chooseNewType = [&](const std::vector<CDocTemplate*>& types, CDocTemplate*& chosen, CString& text,
                             CString& file) {
        offered.clear();
        for (CDocTemplate* t : types) {
            CString name;
            t->GetDocString(name, CDocTemplate::fileNewName);
            offered.push_back(vesk::Utf16ToUtf8(name.GetString()));
        }
        chosen = answer;
        text = answerText;
        file = answerFile;
        return answer != nullptr;
    };
    host.newProject = [&] { ++projects; };
    host.openScriptDialog = [&](const CString& path) { dialogs.push_back(vesk::Utf16ToUtf8(path.GetString())); };
    host.runNewDocumentScript = [&](const CString& script, const CString& ext, const CString& name) {
        scripts.push_back(vesk::Utf16ToUtf8((script + u"|" + ext + u"|" + name).GetString()));
        return scriptAnswer;
    };
    CExpressDocManager::SetHost(host);

    // Several types: the New dialog; cancelling it creates nothing.
    manager_->OnFileNew();
    EXPECT_EQ(offered, (std::vector<std::string>{"Text", "Java", "Project file"}));
    EXPECT_EQ(text_->created + java_->created, 0);
    // A bare type: a new untitled document of it.
    answer = java_;
    manager_->OnFileNew();
    EXPECT_EQ(java_->created, 1);
    // The project type starts File/New Project and creates no document.
    answer = workspace;
    manager_->OnFileNew();
    EXPECT_EQ(projects, 1);
    EXPECT_EQ(workspace->GetFirstDocPosition(), nullptr);

    // A template item: the type's creation script first, then the template file.
    MakeFile("Templates/Applet.script");
    MakeFile("Templates/Form.dscript");
    java_->m_strCreateScript = u"/h/onCreate.script";
    answer = java_;
    answerText = u"Java - Applet";
    answerFile = P("Templates/Applet.script").c_str();
    manager_->OnFileNew();
    EXPECT_EQ(scripts, (std::vector<std::string>{"/h/onCreate.script|.java|Applet"}));
    scriptAnswer = false; // the creation script declines: the template file runs, then declines too
    manager_->OnFileNew();
    EXPECT_EQ(scripts.back(), N("Templates/Applet.script") + "|.java|Applet");
    EXPECT_EQ(java_->created, 2); // neither made it: a plain new document
    java_->m_strCreateScript.Empty();
    answerText = u"Java - Form";
    answerFile = P("Templates/Form.dscript").c_str();
    manager_->OnFileNew();
    EXPECT_EQ(dialogs, (std::vector<std::string>{N("Templates/Form.dscript")}));
    EXPECT_EQ(java_->created, 2);

    // One enabled type: no dialog; none: the message.
    CExpressDocManager::SetFileTypeEnabled(u"Java", false);
    CExpressDocManager::SetFileTypeEnabled(u"Project file", false);
    offered.clear();
    manager_->OnFileNew();
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(text_->created, 1);
    CExpressDocManager::SetFileTypeEnabled(u"Text", false);
    messages_.clear();
    manager_->OnFileNew();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "No templates are activated for file creation. See View/Enable File Types...");
    for (const char16_t* type : {u"Text", u"Java", u"Project file"}) CExpressDocManager::SetFileTypeEnabled(type, true);

    // New documents are owned by the test's templates; free them here.
    for (CDocTemplate* t : {static_cast<CDocTemplate*>(text_), static_cast<CDocTemplate*>(java_)}) {
        std::vector<CDocument*> docs;
        for (POSITION d = t->GetFirstDocPosition(); d;) docs.push_back(t->GetNextDoc(d));
        for (CDocument* doc : docs) delete doc;
    }
}

namespace openas {

std::function<void(HWND)> g_step;

void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    const HWND dialog = ::FindWindow(nullptr, u"Open File As");
    if (!dialog) ::SetTimer(nullptr, 0, 30, ActOnDialog); // not up yet
    else if (g_step) g_step(dialog);
}

std::vector<std::string> ComboItems(HWND dialog, int& selected)
{
    const HWND combo = ::GetDlgItem(dialog, COpenAsDialog::IDC_TYPES);
    std::vector<std::string> items;
    const auto count = ::SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char16_t text[100] = {};
        ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(vesk::Utf16ToUtf8(text));
    }
    selected = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
    return items;
}

} // namespace openas

TEST_F(DocManagerTest, TheOpenFileAsDialogChoosesTheTypeOfAForeignFile)
{
    auto* text = new PlainTemplate(u"\nText file\nText file\nPlain text\n.text\n");
    manager_->AddDocTemplate(text);
    manager_->MapExtensionToTemplate(java_, u".jav"); // listed twice
    auto host = CExpressDocManager::GetHost();
    host.chooseTemplate = nullptr; // the program's own dialog
    CExpressDocManager::SetHost(host);
    askForeign_ = true;
    MakeFile("a.xyz");
    const HWND owner = ::CreateWindow(u"STATIC", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                      nullptr, nullptr, nullptr, nullptr);

    // Cancel opens nothing.
    std::vector<std::string> items;
    int selected = -2;
    std::string shownName;
    openas::g_step = [&](HWND dialog) {
        items = openas::ComboItems(dialog, selected);
        char16_t name[100] = {};
        ::GetDlgItemText(dialog, COpenAsDialog::IDC_FILE_NAME, name, 100);
        shownName = vesk::Utf16ToUtf8(name);
        ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    ::SetTimer(nullptr, 0, 30, openas::ActOnDialog);
    EXPECT_EQ(manager_->OpenFile(P("a.xyz").c_str()), nullptr);
    EXPECT_EQ(shownName, "a.xyz");
    EXPECT_EQ(items, (std::vector<std::string>{"Java", "Java", "Text", "Text file"}));
    ASSERT_GE(selected, 0);
    EXPECT_EQ(items[static_cast<size_t>(selected)], "Text file"); // no type of its own: "Text file"

    // Choosing Java with "apply to all" left as it opens binds the extension.
    openas::g_step = [&](HWND dialog) {
        const HWND combo = ::GetDlgItem(dialog, COpenAsDialog::IDC_TYPES);
        ::SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Java"));
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    ::SetTimer(nullptr, 0, 30, openas::ActOnDialog);
    CDocument* doc = manager_->OpenFile(P("a.xyz").c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetDocTemplate(), java_);
    EXPECT_EQ(manager_->FindTemplateForExtension(u".xyz"), java_);
    ::DestroyWindow(owner);
    openas::g_step = nullptr;
}

namespace prompts {

std::function<void(HWND)> g_step;

void CALLBACK Act(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    const HWND dialog = ::GetForegroundWindow();
    if (!dialog || !::GetDlgItem(dialog, cmb13)) ::SetTimer(nullptr, 0, 30, Act); // not up yet
    else if (g_step) g_step(dialog);
}

HWND FindControl(HWND dialog, int id)
{
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (::GetDlgCtrlID(child) != s->id) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Picks an entry of a panel list as the user would.
void Choose(HWND dialog, int id, int index)
{
    const HWND combo = FindControl(dialog, id);
    ASSERT_NE(combo, nullptr);
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessage(::GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// The code pages the encoding lists offer: 1252 first, then 65001.
void OfferTwoCodePages()
{
    g_codePageList.RemoveAll();
    g_codePageList.AddTail(u"1252  (Windows Latin 1)");
    g_codePageList.AddTail(u"65001 (UTF-8)");
}

} // namespace prompts

TEST_F(DocManagerTest, FileOpenThroughTheDialogOpensEveryChosenFileWithItsEncoding)
{
    prompts::OfferTwoCodePages();
    const int savedDefault = g_defaultCodePage;
    g_defaultCodePage = 65001;
    MakeFile("in/a.txt", "A");
    MakeFile("in/b.java", "B");
    MakeFile("in/c.txt", "C");
    g_defaultDirectory = P("in").c_str();
    std::vector<std::string> readOnly;
    auto host = CExpressDocManager::GetHost();
    host.openReadOnly = [&](const CString& path, const CString& ext) {
        readOnly.push_back(vesk::Utf16ToUtf8((path + u"|" + ext).GetString()));
    };
    CExpressDocManager::SetHost(host);

    prompts::g_step = [](HWND dialog) {
        prompts::Choose(dialog, IDC_OPEN_ENCODING, 0); // 1252
        ::SetDlgItemText(dialog, cmb13, u"\"a.txt\" \"B.JAVA\"");
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    ::SetTimer(nullptr, 0, 30, prompts::Act);
    manager_->OnFileOpen();
    EXPECT_EQ(text_->opened, 1);
    EXPECT_EQ(java_->opened, 1);
    int codePage = 0;
    EXPECT_TRUE(GetFileCodePage(codePage, P("in/a.txt").c_str()));
    EXPECT_EQ(codePage, 1252);
    EXPECT_TRUE(GetFileCodePage(codePage, P("in/b.java").c_str()));
    EXPECT_EQ(codePage, 1252);
    EXPECT_EQ(g_openCodePage, -1);
    EXPECT_TRUE(manager_->FindOpenDocument(P("in/b.java").c_str())); // under its name on disk

    // "Open Read Only": the files go to the read-only request instead.
    prompts::g_step = [](HWND dialog) {
        const HWND box = prompts::FindControl(dialog, IDC_OPEN_READ_ONLY);
        ::SendMessage(box, BM_CLICK, 0, 0);
        ::SetDlgItemText(dialog, cmb13, u"c.txt");
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    ::SetTimer(nullptr, 0, 30, prompts::Act);
    manager_->OnFileOpen();
    EXPECT_EQ(readOnly, std::vector<std::string>{N("in/c.txt") + "|.txt"});
    EXPECT_EQ(text_->opened, 1);

    // Cancel opens nothing.
    prompts::g_step = [](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); };
    ::SetTimer(nullptr, 0, 30, prompts::Act);
    CString name;
    EXPECT_FALSE(manager_->PromptFileNameEx(name, 61440, OFN_ALLOWMULTISELECT, TRUE, nullptr, u"", u""));
    prompts::g_step = nullptr;
    g_defaultDirectory.Empty();
    g_defaultCodePage = savedDefault;
    g_codePageList.RemoveAll();
}

TEST_F(DocManagerTest, TheSavePromptKeepsTheLineEndingAndEncodingChosen)
{
    prompts::OfferTwoCodePages();
    MakeFile("out/old.java", "x");
    std::string shownName;
    prompts::g_step = [&](HWND dialog) {
        char16_t text[MAX_PATH] = {};
        ::GetDlgItemText(dialog, cmb13, text, MAX_PATH);
        shownName = vesk::Utf16ToUtf8(text);
        prompts::Choose(dialog, IDC_OPEN_ENCODING, 1); // Unix line ends
        prompts::Choose(dialog, IDC_SAVE_ENCODING, 0); // 1252
        ::SetDlgItemText(dialog, cmb13, u"new.java");
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    ::SetTimer(nullptr, 0, 30, prompts::Act);
    CString name = P("out/old.java").c_str();
    ASSERT_TRUE(manager_->PromptFileNameEx(name, 0, 0, FALSE, java_, u"", u""));
    EXPECT_EQ(shownName, "old.java"); // only the name; the dialog starts in its folder
    EXPECT_EQ(vesk::Utf16ToUtf8(name.GetString()), N("out/new.java"));
    EXPECT_EQ(g_saveLineEnding, 1);
    int codePage = 0;
    EXPECT_TRUE(GetFileCodePage(codePage, name));
    EXPECT_EQ(codePage, 1252);
    EXPECT_EQ(g_saveCodePage, -1);
    g_saveLineEnding = 0;
    prompts::g_step = nullptr;
    g_codePageList.RemoveAll();
}

// The left edge and width of a window in its dialog's client area.
std::pair<int, int> LeftAndWidth(HWND window)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    return {r.left, r.right - r.left};
}

void ChooseType(HWND dialog, int index)
{
    ::SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, cmb1)));
}

std::string NameBox(HWND dialog)
{
    char16_t text[MAX_PATH] = {};
    ::GetDlgItemText(dialog, cmb13, text, MAX_PATH);
    return vesk::Utf16ToUtf8(text);
}

TEST_F(DocManagerTest, FileOpenTakesATypedNameAndAWholeSelectionLongerThanAPath)
{
    MakeFile("in/one.txt", "1");
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back("a_file_with_a_rather_long_name_" + std::to_string(100 + i) + ".txt");
        MakeFile("in/" + many.back(), "x");
    }
    g_defaultDirectory = P("in").c_str();

    // A typed name; the panel lines up under the type list.
    std::pair<int, int> typeCombo, encoding, conversion;
    prompts::g_step = [&](HWND dialog) {
        typeCombo = LeftAndWidth(::GetDlgItem(dialog, cmb1));
        encoding = LeftAndWidth(prompts::FindControl(dialog, IDC_OPEN_ENCODING));
        conversion = LeftAndWidth(prompts::FindControl(dialog, IDC_OPEN_CONVERSION));
        ::SetDlgItemText(dialog, cmb13, u"one.txt");
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    ::SetTimer(nullptr, 0, 30, prompts::Act);
    manager_->OnFileOpen();
    EXPECT_EQ(text_->opened, 1);
    EXPECT_EQ(encoding, typeCombo);
    EXPECT_EQ(conversion, typeCombo);
    CDocument* one = manager_->FindOpenDocument(P("in/one.txt").c_str());
    ASSERT_NE(one, nullptr);

    // Every file of the folder selected in the list: far more than one
    // path's worth of names, every one opened; the one already open is
    // brought up, not opened again.
    prompts::g_step = [](HWND dialog) {
        explorer_list::SelectRows(dialog, {-1});
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    const int shownBefore = shown_;
    ::SetTimer(nullptr, 0, 30, prompts::Act);
    manager_->OnFileOpen();
    EXPECT_EQ(text_->opened, 41);
    EXPECT_EQ(shown_, shownBefore + 1);
    EXPECT_EQ(manager_->FindOpenDocument(P("in/one.txt").c_str()), one);
    for (const std::string& name : many)
        EXPECT_NE(manager_->FindOpenDocument(P("in/" + name).c_str()), nullptr) << name;
    prompts::g_step = nullptr;
    g_defaultDirectory.Empty();
}

TEST_F(DocManagerTest, ASelectionTooLongForThePromptsBufferStillOpensEveryFile)
{
    // More names than the prompt's buffer holds: the user chose them all.
    std::vector<std::string> names;
    for (int i = 0; i < 700; ++i) {
        names.push_back("a_file_with_a_name_long_enough_to_fill_the_buffer_" + std::to_string(1000 + i) + ".txt");
        MakeFile("in/" + names.back(), "x");
    }
    g_defaultDirectory = P("in").c_str();
    prompts::g_step = [](HWND dialog) {
        explorer_list::SelectRows(dialog, {-1});
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    ::SetTimer(nullptr, 0, 30, prompts::Act);
    CString name;
    EXPECT_TRUE(manager_->PromptFileNameEx(name, 61440, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, TRUE, nullptr,
                                           u"", u""));
    EXPECT_EQ(text_->opened, 700);
    EXPECT_TRUE(messages_.empty());
    for (const std::string& file : {names.front(), names.back()})
        EXPECT_NE(manager_->FindOpenDocument(P("in/" + file).c_str()), nullptr) << file;
    prompts::g_step = nullptr;
    g_defaultDirectory.Empty();
}

// Moving onto a file whose encoding is remembered shows that encoding in
// the prompt's box; a file without a record leaves it; of several files
// selected the first one counts.
TEST_F(DocManagerTest, TheOpenPromptShowsTheEncodingRememberedForTheFileUnderTheCursor)
{
    prompts::OfferTwoCodePages();
    const int savedDefault = g_defaultCodePage;
    g_defaultCodePage = 65001;
    MakeFile("in/cyrillic.txt", "x");
    MakeFile("in/plain.txt", "y");
    SetFileCodePage(1252, P("in/cyrillic.txt").c_str(), false);
    g_defaultDirectory = P("in").c_str();
    std::vector<int> shown;
    prompts::g_step = [&](HWND dialog) {
        const HWND box = prompts::FindControl(dialog, IDC_OPEN_ENCODING);
        auto pick = [&](const char16_t* text) {
            explorer_list::SelectRows(dialog, {explorer_list::Find(dialog, text)});
            shown.push_back(static_cast<int>(::SendMessage(box, CB_GETCURSEL, 0, 0)));
        };
        pick(u"plain.txt");
        pick(u"cyrillic.txt");
        pick(u"plain.txt");
        // Both selected, the box back on the default: the first file's.
        ::SendMessage(box, CB_SETCURSEL, 1, 0);
        explorer_list::SelectRows(dialog, {-1});
        shown.push_back(static_cast<int>(::SendMessage(box, CB_GETCURSEL, 0, 0)));
        ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    ::SetTimer(nullptr, 0, 30, prompts::Act);
    CString name;
    manager_->PromptFileNameEx(name, 61440, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, TRUE, nullptr, u"", u"");
    // 65001 first (the default), then the remembered 1252, kept on a file
    // without a record; of several files the first one's.
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 0, 0}));
    SetFileCodePage(-1, P("in/cyrillic.txt").c_str(), false);
    prompts::g_step = nullptr;
    g_defaultDirectory.Empty();
    g_defaultCodePage = savedDefault;
}

TEST_F(DocManagerTest, SaveAsRunsOnTheEditorFileDialogWithTheDocumentsLineEndsAndTheEncodingChosen)
{
    prompts::OfferTwoCodePages();
    MakeFile("out/old.java", "x");
    MakeDir("out/sub");
    CDocument* open = manager_->OpenFile(P("out/old.java").c_str());
    ASSERT_NE(open, nullptr);
    SetLineEndFormatLookup([open](CDocument& document, int& format) {
        if (&document != open) return false;
        format = 2; // the document has Macintosh line ends
        return true;
    });

    // The type list rewrites the extension of the name (Java, Text, All
    // Files); a name typed without one gains the selected type's.
    int lineEnds = -1;
    std::vector<std::string> names;
    prompts::g_step = [&](HWND dialog) {
        lineEnds = static_cast<int>(::SendMessage(prompts::FindControl(dialog, IDC_OPEN_ENCODING), CB_GETCURSEL, 0, 0));
        names.push_back(NameBox(dialog));
        ChooseType(dialog, 2);
        names.push_back(NameBox(dialog));
        ChooseType(dialog, 0);
        names.push_back(NameBox(dialog));
        prompts::Choose(dialog, IDC_SAVE_ENCODING, 1); // 65001
        ::SetDlgItemText(dialog, cmb13, u"draft");
        ::SendDlgItemMessage(dialog, IDOK, BM_CLICK, 0, 0);
    };
    ::SetTimer(nullptr, 0, 30, prompts::Act);
    CString name = P("out/old.java").c_str();
    ASSERT_TRUE(manager_->DoPromptFileName(name, 0, 0, FALSE, java_));
    EXPECT_EQ(lineEnds, 2);
    EXPECT_EQ(g_saveLineEnding, 2);
    EXPECT_EQ(names, (std::vector<std::string>{"old.java", "old", "old.java"}));
    EXPECT_EQ(vesk::Utf16ToUtf8(name.GetString()), N("out/draft.java"));
    int codePage = 0;
    EXPECT_TRUE(GetFileCodePage(codePage, name));
    EXPECT_EQ(codePage, 65001);

    // A name typed with a relative folder is saved there, not relative to
    // the process's current folder.
    prompts::g_step = [](HWND dialog) {
        ::SetDlgItemText(dialog, cmb13, u"sub/inner");
        ::SendDlgItemMessage(dialog, IDOK, BM_CLICK, 0, 0);
    };
    ::SetTimer(nullptr, 0, 30, prompts::Act);
    name = P("out/old.java").c_str();
    ASSERT_TRUE(manager_->DoPromptFileName(name, 0, 0, FALSE, java_));
    EXPECT_EQ(vesk::Utf16ToUtf8(name.GetString()), N("out/sub/inner.java"));

    SetLineEndFormatLookup({});
    g_saveLineEnding = 0;
    prompts::g_step = nullptr;
    g_codePageList.RemoveAll();
}

} // namespace
