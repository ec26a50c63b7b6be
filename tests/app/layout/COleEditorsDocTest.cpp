#include "app/layout/COleEditorsDoc.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/utf.h"
#include "platform/mfc/CArchive.h"

#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A document whose content is a text it writes when saved.
class TextDoc : public COleEditorsDoc {
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar.Write(content.data(), static_cast<UINT>(content.size()));
    }
    std::string content;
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

} // namespace
