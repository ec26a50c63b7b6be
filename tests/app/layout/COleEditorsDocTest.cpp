#include "app/layout/COleEditorsDoc.h"
#include "app/shell/AppFolders.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/utf.h"
#include "platform/mfc/CArchive.h"

#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A document whose content is a text it writes when saved.
class TextDoc : public COleEditorsDoc {
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar.Write(content.data(), static_cast<UINT>(content.size()));
        if (ar.IsStoring()) savedAutomatically.push_back(IsSavingAutomatically());
    }
    std::string content;
    std::vector<bool> savedAutomatically; // what each save saw
};

TEST(OleEditorsDoc, BackupFileNames)
{
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"C:\\p\\a.txt", "C\\p\\a_txt.bak"},
        {u"\\\\server\\share\\b.java", "server\\share\\b_java.bak"},
        {u"/home/u/src.d/Makefile", "home/u/src.d/Makefile.bak"},
        {u"/home/u/x.tar.gz", "home/u/x.tar_gz.bak"},
        {u"Unsaved Files/Untitled1.java", "Unsaved Files/Untitled1_java.bak"},
    };
    for (const auto& [name, backup] : cases)
        EXPECT_EQ(vesk::Utf16ToUtf8(COleEditorsDoc::MakeBackupFileName(name).GetString()), backup);
}

class OleEditorsDocTest : public TempTree {};

TEST_F(OleEditorsDocTest, ABackupHoldsTheDocumentsContentAndStaysReadOnly)
{
    MakeFile("src/page.lay", "old");
    TextDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(P("src/page.lay").c_str()));
    doc.SetPathName(P("src/page.lay").c_str(), FALSE);
    doc.content = "edited once";
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.BackUpTo(P("backups").c_str()));
    const std::string backup = "backups/" + vesk::Utf16ToUtf8(COleEditorsDoc::MakeBackupFileName(
                                                 P("src/page.lay").c_str()).GetString());
    EXPECT_EQ(Read(backup), "edited once");
    EXPECT_TRUE(::GetFileAttributes(P(backup).c_str()) & FILE_ATTRIBUTE_READONLY);

    // Nothing changed since: no backup. A later change replaces the read-only one.
    EXPECT_FALSE(doc.BackUpTo(P("backups").c_str()));
    doc.content = "edited twice";
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.BackUpTo(P("backups").c_str()));
    EXPECT_EQ(Read(backup), "edited twice");
    EXPECT_TRUE(::GetFileAttributes(P(backup).c_str()) & FILE_ATTRIBUTE_READONLY);

    // A file inside the backup folder is not backed up into it.
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc.BackUpTo(P("src").c_str()));
}

TEST_F(OleEditorsDocTest, AReadOnlyFileNeverBecomesModified)
{
    MakeFile("ro.lay", "x", 0444);
    TextDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(P("ro.lay").c_str()));
    EXPECT_TRUE(doc.IsReadOnly());
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.m_bChangedSinceBackup);
    EXPECT_FALSE(doc.BackUpTo(P("backups").c_str()));
}

// The temporary copy: taken when a writable file is opened, put back over
// the file on request, renewed by a user's save, gone with the document.
class TempCopyTest : public OleEditorsDocTest {
protected:
    void SetUp() override
    {
        OleEditorsDocTest::SetUp();
        savedDataPath = g_dataPath;
        g_dataPath = P("data").c_str();
    }
    void TearDown() override
    {
        g_dataPath = savedDataPath;
        OleEditorsDocTest::TearDown();
    }
    static std::string Narrow(const CString& text) { return vesk::Utf16ToUtf8(text.GetString()); }
    CString savedDataPath;
};

TEST_F(TempCopyTest, TheFileAsOpenedCanBePutBackAndTheCopyGoesWithTheDocument)
{
    MakeFile("src/page.lay", "as opened");
    std::string copy;
    {
        TextDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(P("src/page.lay").c_str()));
        doc.SetPathName(P("src/page.lay").c_str(), FALSE);
        copy = Narrow(doc.GetTempCopy());
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(copy.rfind(N("data/Temp/page_lay"), 0), 0u) << copy;
        EXPECT_EQ(copy.substr(copy.size() - 4), ".tmp");
        EXPECT_EQ(ReadFileBytes(copy), "as opened");

        MakeFile("src/page.lay", "changed since");
        EXPECT_TRUE(doc.RevertToTempCopy());
        EXPECT_EQ(Read("src/page.lay"), "as opened");
    }
    EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy outlived its document";

    // Deleting the copy leaves nothing to go back to.
    TextDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(P("src/page.lay").c_str()));
    copy = Narrow(doc.GetTempCopy());
    doc.DeleteTempCopy();
    EXPECT_TRUE(doc.GetTempCopy().IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(doc.RevertToTempCopy());

    // A read-only file is not copied; a file without a data folder neither.
    MakeFile("ro.lay", "x", 0444);
    TextDoc readOnly;
    ASSERT_TRUE(readOnly.OnOpenDocument(P("ro.lay").c_str()));
    EXPECT_TRUE(readOnly.GetTempCopy().IsEmpty());
    g_dataPath.Empty();
    EXPECT_FALSE(doc.MakeTempCopy());
    EXPECT_TRUE(doc.GetTempCopy().IsEmpty());
}

TEST_F(TempCopyTest, AutomaticAndUserSaves)
{
    MakeFile("page.lay", "opened");
    TextDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(P("page.lay").c_str()));
    doc.SetPathName(P("page.lay").c_str(), FALSE);
    const std::string first = Narrow(doc.GetTempCopy());

    // An automatic save: the save sees it is automatic, the document stays
    // changed since its backup, the copy still holds the file as opened, and
    // Save stays enabled for the user's own save.
    doc.content = "typed";
    doc.SetModifiedFlag(TRUE);
    EXPECT_TRUE(doc.SaveDocument(TRUE, FALSE));
    EXPECT_EQ(Read("page.lay"), "typed");
    EXPECT_EQ(doc.savedAutomatically, std::vector<bool>{true});
    EXPECT_FALSE(doc.IsSavingAutomatically());
    EXPECT_TRUE(doc.WasLastSaveAutomatic());
    EXPECT_TRUE(doc.m_bChangedSinceBackup);
    EXPECT_EQ(Narrow(doc.GetTempCopy()), first);
    EXPECT_EQ(ReadFileBytes(first), "opened");

    // The user's save: not automatic, and the copy now holds what was saved.
    EXPECT_TRUE(doc.SaveDocument(FALSE, TRUE)) << "an automatic save leaves a save to the user";
    EXPECT_EQ(doc.savedAutomatically, (std::vector<bool>{true, false}));
    EXPECT_FALSE(doc.WasLastSaveAutomatic());
    EXPECT_FALSE(doc.m_bChangedSinceBackup);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(ReadFileBytes(Narrow(doc.GetTempCopy())), "typed");

    // Nothing changed: nothing saved.
    EXPECT_FALSE(doc.SaveDocument(FALSE, TRUE));
    EXPECT_EQ(doc.savedAutomatically.size(), 2u);
}

} // namespace
