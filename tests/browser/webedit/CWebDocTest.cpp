#include "browser/webedit/CWebDoc.h"

#include "app/shell/AppFolders.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/DocumentHooks.h"
#include "platform/mfc/CMultiDocTemplate.h"

#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

class WebDocTest : public TempTree {};

// The page writes the file: a document without its page writes nothing, and
// a save that has to write fails.
TEST_F(WebDocTest, SaveAllWritesOnlyModifiedPagesThatStillHaveTheirFile)
{
    CMultiDocTemplate pages(0, RUNTIME_CLASS(CWebDoc), nullptr, nullptr);
    pages.m_bAutoDelete = FALSE;
    struct Case {
        const char* what;
        bool exists;
        bool modified;
        BOOL automatic;
        BOOL answer;
    };
    const Case cases[] = {
        {"modified page", true, true, FALSE, FALSE},
        {"modified page, automatic save", true, true, TRUE, FALSE},
        {"unchanged page", true, false, FALSE, TRUE},
        // An automatic save must not bring back a file deleted outside.
        {"page whose file is gone, automatic save", false, true, TRUE, TRUE},
        {"page whose file is gone, saved by the user", false, true, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(N("page.html"));
        if (c.exists) MakeFile("page.html", "old");
        auto* doc = static_cast<CWebDoc*>(pages.CreateNewDocument());
        ASSERT_NE(doc, nullptr);
        doc->SetPathName(P("page.html").c_str(), FALSE);
        doc->SetModifiedFlag(c.modified);
        EXPECT_EQ(doc->SaveDocument(c.automatic, FALSE), c.answer) << c.what;
        EXPECT_EQ(Exists("page.html"), c.exists) << c.what;
        if (c.exists) EXPECT_EQ(Read("page.html"), "old") << c.what;
        // What was not saved stays modified.
        EXPECT_EQ(doc->IsModified() != FALSE, c.modified) << c.what;
        delete doc;
    }

    // Without a template there is nowhere to save through: nothing happens.
    CWebDoc loose;
    loose.SetModifiedFlag(TRUE);
    EXPECT_TRUE(loose.SaveDocument(FALSE, FALSE));
    EXPECT_TRUE(loose.RunCloseScript());
}

// The backup of a file in the temporary folder: its title and extension in
// the name, never the name of a file that is there.
TEST_F(WebDocTest, TheBackupNameIsNewInTheFolderAndNamesTheFile)
{
    MakeDir("Temp");
    const CString folder = P("Temp").c_str();
    const CString first = CWebDoc::BackupName(folder, u"/work/notes/todo.npg");
    const std::string name = std::filesystem::path(vesk::Utf16ToUtf8(first.View())).filename().string();
    EXPECT_EQ(name.rfind("todo_npg", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
    EXPECT_EQ(vesk::Utf16ToUtf8(first.View()).rfind(N("Temp") + "/", 0), 0u);
    // Taken names are passed over.
    for (int i = 0; i < 3; ++i) {
        const CString taken = CWebDoc::BackupName(folder, u"/work/notes/todo.npg");
        const std::string path = vesk::Utf16ToUtf8(taken.View());
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
        std::ofstream(path) << "backup";
    }
    // A file without extension.
    const std::string bare =
        std::filesystem::path(vesk::Utf16ToUtf8(CWebDoc::BackupName(folder, u"/work/README").View())).filename();
    EXPECT_EQ(bare.rfind("README_", 0), 0u) << bare;
}

// The window's title: the file's title, or its path shortened to the
// configured length, with "*" while modified; an untitled page keeps its
// title and is marked the same way; a read-only file takes no mark.
TEST_F(WebDocTest, TitlesFollowTheCaptionLengthAndTheModifiedState)
{
    const int savedLength = g_nMaxCaptionAbbreviatedNameLength;
    MakeFile("notes/todo.npg", "text");
    MakeFile("notes/fixed.npg", "text", 0444);
    struct Case {
        int captionLength;
        const char* file;
        bool modified;
        std::string title; // "<path>" stands for the whole path
    };
    const Case cases[] = {
        {8, "notes/todo.npg", false, "todo"},
        {8, "notes/todo.npg", true, "todo*"},
        {1000, "notes/todo.npg", false, "<path>"},
        {1000, "notes/todo.npg", true, "<path>*"},
        {8, "notes/fixed.npg", true, "fixed"},
    };
    for (const Case& c : cases) {
        g_nMaxCaptionAbbreviatedNameLength = c.captionLength;
        CWebDoc doc;
        doc.SetPathName(P(c.file).c_str(), FALSE);
        doc.SetModifiedFlag(c.modified);
        std::string want = c.title;
        if (want.rfind("<path>", 0) == 0) want = N(c.file) + want.substr(6);
        EXPECT_EQ(vesk::Utf16ToUtf8(doc.GetTitle().View()), want) << c.file << " " << c.captionLength;
    }
    // A long path is shortened to the length, its file name kept.
    g_nMaxCaptionAbbreviatedNameLength = 20;
    CWebDoc shortened;
    shortened.SetPathName(P("notes/todo.npg").c_str(), FALSE);
    EXPECT_LE(shortened.GetTitle().GetLength(), 20);
    EXPECT_EQ(shortened.GetTitle().Right(8), CString(u"todo.npg"));
    shortened.SetModifiedFlag(TRUE);
    EXPECT_EQ(shortened.GetTitle().Right(9), CString(u"todo.npg*"));

    CWebDoc untitled;
    untitled.SetTitle(u"Notes1");
    untitled.SetModifiedFlag(TRUE);
    EXPECT_EQ(untitled.GetTitle(), CString(u"Notes1*"));
    untitled.SetModifiedFlag(TRUE);
    EXPECT_EQ(untitled.GetTitle(), CString(u"Notes1*"));
    untitled.SetModifiedFlag(FALSE);
    EXPECT_EQ(untitled.GetTitle(), CString(u"Notes1"));
    g_nMaxCaptionAbbreviatedNameLength = savedLength;
}

// A reload renews the backup copy in the data folder's Temp folder; a copy
// that cannot be deleted is handed over for a later try (the main window's
// UM_DELETE_FILE_LATER), and closing deletes the last copy.
TEST_F(WebDocTest, TheBackupIsRenewedAndOneThatCannotGoIsDeletedLater)
{
    const CString savedData = g_dataPath;
    const bool savedAutoSave = g_bAutoSaveFiles;
    auto* const savedLater = g_pfnDeleteFileLater;
    static std::vector<CString> later;
    later.clear();
    g_pfnDeleteFileLater = [](const CString& path) { later.push_back(path); };
    g_dataPath = P("data").c_str();
    g_bAutoSaveFiles = true;
    MakeFile("notes/todo.npg", "first");

    CMultiDocTemplate pages(0, RUNTIME_CLASS(CWebDoc), nullptr, nullptr);
    auto* doc = static_cast<CWebDoc*>(pages.CreateNewDocument());
    ASSERT_NE(doc, nullptr);
    doc->SetPathName(P("notes/todo.npg").c_str(), FALSE);
    EXPECT_EQ(doc->CheckOutsideChange(TRUE), 1);
    const std::string first = vesk::Utf16ToUtf8(doc->GetBackupPath().View());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.rfind(N("data/Temp/todo_npg"), 0), 0u) << first;
    EXPECT_EQ(Read(first.substr(N("").size() + 1)), "first");

    // The copy cannot be deleted (a folder with a file now stands there).
    std::filesystem::remove(first);
    MakeFile(first.substr(N("").size() + 1) + "/inside.txt");
    MakeFile("notes/todo.npg", "second");
    EXPECT_EQ(doc->CheckOutsideChange(TRUE), 1);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(vesk::Utf16ToUtf8(later[0].View()), first);
    const std::string second = vesk::Utf16ToUtf8(doc->GetBackupPath().View());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_EQ(Read(second.substr(N("").size() + 1)), "second");

    doc->OnCloseDocument();
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(later.size(), 1u);

    g_pfnDeleteFileLater = savedLater;
    g_bAutoSaveFiles = savedAutoSave;
    g_dataPath = savedData;
}

} // namespace
