// Saving all open documents and writing their shadow copies.
#include "app/shared/EventScripts.h"
#include "app/shell/GlobalObjects.h"
#include "app/templates/COutputMultiDocTemplate.h"
#include "tests/editor/DocManagerFixture.h"
#include "editor/document/CEditorsDoc.h"
#include "platform/base/utf.h"

#include <sys/stat.h>

namespace {

class SaveAllTest : public DocManagerFixture {
protected:
    void TearDown() override
    {
        g_bShuttingDown = 0;
        g_runningScriptCalls = 0;
        g_pfnPostEditorNotification = nullptr;
        DocManagerFixture::TearDown();
    }
    CSourceDoc* Untitled(SourceTemplate* type, const char16_t* typed)
    {
        auto* doc = static_cast<CSourceDoc*>(type->OpenFileDocument(nullptr, TRUE, TRUE, 0));
        if (doc && typed) Type(*doc, typed);
        return doc;
    }
};

} // namespace

TEST_F(SaveAllTest, SavesChangedFilesAndUntitledOnesOnlyWhenAskedForAll)
{
    CSourceDoc* a = OpenFile("a.txt", "a\n");
    CSourceDoc* b = OpenFile("b.txt", "b\n");
    ASSERT_TRUE(a && b);
    CSourceDoc* untitled = Untitled(text, u"new");
    ASSERT_NE(untitled, nullptr);
    Type(*a, u"A");

    manager->SaveAllDocuments(false, false);
    EXPECT_EQ(ReadBytes(Path("a.txt")), "Aa\n");
    EXPECT_FALSE(a->IsModified());
    EXPECT_EQ(ReadBytes(Path("b.txt")), "b\n");
    EXPECT_TRUE(untitled->IsModified()) << "untitled documents are left alone";
    EXPECT_EQ(manager->prompts, 0);

    // With "all" the untitled document is given a name.
    manager->names = {WidePath("c.txt")};
    manager->SaveAllDocuments(false, true);
    EXPECT_EQ(manager->prompts, 1);
    EXPECT_EQ(untitled->GetPathName(), WidePath("c.txt"));
    EXPECT_EQ(ReadBytes(Path("c.txt")), "new");
    EXPECT_FALSE(untitled->IsModified());

    // An automatic save writes the files but keeps the changes undoable, and
    // never asks for a name.
    Type(*a, u"B");
    CSourceDoc* second = Untitled(java, u"class X {}");
    manager->SaveAllDocuments(true, true);
    EXPECT_EQ(ReadBytes(Path("a.txt")), "BAa\n");
    EXPECT_TRUE(a->IsModified());
    EXPECT_EQ(manager->prompts, 1);
    EXPECT_TRUE(second->GetPathName().IsEmpty());
    EXPECT_TRUE(second->IsModified());
}

TEST_F(SaveAllTest, AFailedSaveKeepsItsChangesAndTheOthersAreSaved)
{
    CSourceDoc* a = OpenFile("a.txt", "a\n");
    CSourceDoc* b = OpenFile("b.txt", "b\n");
    ASSERT_TRUE(a && b);
    Type(*a, u"A");
    Type(*b, u"B");
    // Another program made the first file read-only meanwhile: its save
    // asks for another name, and the user cancels.
    ::chmod(Path("a.txt").c_str(), 0444);
    manager->SaveAllDocuments(false, false);
    ::chmod(Path("a.txt").c_str(), 0644);
    EXPECT_EQ(manager->prompts, 1);
    EXPECT_TRUE(a->IsModified());
    EXPECT_EQ(ReadBytes(Path("a.txt")), "a\n");
    EXPECT_FALSE(b->IsModified());
    EXPECT_EQ(ReadBytes(Path("b.txt")), "Bb\n");
}

TEST_F(SaveAllTest, ASavedDocumentLeavesNoEntryBehindWhenItCloses)
{
    CSourceDoc* a = OpenFile("a.txt", "a\n");
    ASSERT_NE(a, nullptr);
    ASSERT_FALSE(g_documentByIdentity.IsEmpty());
    // The save puts a new file in the old one's place: another identity.
    Type(*a, u"A");
    manager->SaveAllDocuments(false, false);
    a->OnCloseDocument();
    EXPECT_TRUE(java->Documents().empty() && text->Documents().empty());
    EXPECT_TRUE(g_documentByIdentity.IsEmpty()) << "no entry may point at the closed document";
}

TEST_F(SaveAllTest, StandsAsideWhileClosingOrWhileScriptsRun)
{
    CSourceDoc* a = OpenFile("a.txt", "a\n");
    ASSERT_NE(a, nullptr);
    const struct {
        int shuttingDown;
        LONG scripts;
        bool automatic;
        bool saved;
    } cases[] = {
        {1, 0, true, false},  // an automatic save while the program closes
        {1, 0, false, true},  // the user's own save still happens then
        {0, 2, false, false}, // a second handler script is at work
        {0, 1, true, true},   // one script (the one asking, perhaps) is fine
    };
    for (const auto& c : cases) {
        Type(*a, u"x");
        const std::string before = ReadBytes(Path("a.txt"));
        g_bShuttingDown = c.shuttingDown;
        g_runningScriptCalls = c.scripts;
        manager->SaveAllDocuments(c.automatic, true);
        g_bShuttingDown = 0;
        g_runningScriptCalls = 0;
        EXPECT_EQ(ReadBytes(Path("a.txt")) != before, c.saved)
            << c.shuttingDown << " " << c.scripts << " " << c.automatic;
        a->AfterSave(FALSE, TRUE); // as saved, for the next case
    }
}

TEST_F(SaveAllTest, ASaveAllStartedDuringASaveAllDoesNothing)
{
    CSourceDoc* a = OpenFile("a.txt", "a\n");
    CSourceDoc* b = OpenFile("b.txt", "b\n");
    ASSERT_TRUE(a && b);
    Type(*a, u"A");
    Type(*b, u"B");
    // The "editor.saved" event of each save runs a script that saves all.
    static PromptingDocManager* current;
    static int saves, nested;
    current = manager;
    saves = nested = 0;
    g_pfnPostEditorNotification = [](CEditorsDoc*, LPCTSTR event) {
        if (std::u16string(event) != u"editor.saved") return;
        ++saves;
        ++nested;
        current->SaveAllDocuments(false, true);
    };
    manager->SaveAllDocuments(false, true);
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(saves, 2) << "each document saved once";
    EXPECT_FALSE(a->IsModified());
    EXPECT_FALSE(b->IsModified());
}

TEST_F(SaveAllTest, ShadowCopiesMirrorPathsAndKeepUntitledWorkApart)
{
    std::filesystem::create_directories(folder / "shadow");
    const std::string shadow = Path("shadow");
    CSourceDoc* a = OpenFile("a.txt", "a\n");
    CSourceDoc* b = OpenFile("b.txt", "b\n");
    CSourceDoc* inside = OpenFile("shadow/inside.txt", "in\n");
    ASSERT_TRUE(a && b && inside);
    Type(*a, u"A");
    Type(*inside, u"I");
    CSourceDoc* note = Untitled(text, nullptr);
    CSourceDoc* code = Untitled(java, nullptr);
    const std::string noteTitle = vesk::Utf16ToUtf8(note->GetTitle().GetString());
    const std::string codeTitle = vesk::Utf16ToUtf8(code->GetTitle().GetString());
    const auto copies = [&shadow] {
        size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(shadow))
            if (entry.path().extension() == ".bak") ++count;
        return count;
    };
    Type(*note, u"note");
    Type(*code, u"class X {}");

    // Nothing while the program closes or while a second script runs.
    g_bShuttingDown = 1;
    manager->ShadowCopyDocuments(CString(shadow.c_str()));
    g_bShuttingDown = 0;
    g_runningScriptCalls = 2;
    manager->ShadowCopyDocuments(CString(shadow.c_str()));
    g_runningScriptCalls = 0;
    EXPECT_EQ(copies(), 0u);

    manager->ShadowCopyDocuments(CString(shadow.c_str()));
    // A file's copy lies at its own path below the shadow folder, under its backup name.
    const std::filesystem::path mirrored =
        std::filesystem::path(shadow) / std::filesystem::path(Path("a_txt.bak")).relative_path();
    EXPECT_EQ(ReadBytes(mirrored.string()), "Aa\n");
    EXPECT_FALSE(std::filesystem::exists(mirrored.parent_path() / "b_txt.bak")) << "unchanged";
    EXPECT_EQ(ReadBytes(shadow + "/Unsaved Files/" + noteTitle + "_txt.bak"), "note");
    EXPECT_EQ(ReadBytes(shadow + "/Unsaved Files/" + codeTitle + "_java.bak"), "class X {}");
    // A document inside the shadow folder is not copied into it again.
    EXPECT_EQ(copies(), 3u);
    EXPECT_TRUE(a->IsModified()) << "a shadow copy is not a save";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shadow))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
}

TEST_F(SaveAllTest, TheOutputPanelsDocumentsAreLeftOut)
{
    auto* output = new COutputMultiDocTemplate(RUNTIME_CLASS(CSourceDoc), nullptr, nullptr);
    manager->AddDocTemplate(output);
    auto* log = static_cast<CSourceDoc*>(output->CreateNewDocument());
    ASSERT_NE(log, nullptr);
    log->OnNewDocument();
    Type(*log, u"Build started");
    ASSERT_TRUE(log->IsModified());

    EXPECT_TRUE(manager->AreEditorDocumentsSaved()) << "output is never the user's unsaved work";
    std::filesystem::create_directories(folder / "shadow");
    manager->ShadowCopyDocuments(WidePath("shadow"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "shadow"));
    manager->CloseEditorDocuments(true);
    ASSERT_NE(output->GetFirstDocPosition(), nullptr) << "Close All leaves the output panels alone";

    // An editor document beside it still counts.
    CSourceDoc* a = OpenFile("a.txt", "a\n");
    ASSERT_NE(a, nullptr);
    Type(*a, u"A");
    EXPECT_FALSE(manager->AreEditorDocumentsSaved());
}
