#include "browser/CWebDoc.h"

#include "platform/mfc/CMultiDocTemplate.h"

#include "platform/base/wstring.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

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

} // namespace
