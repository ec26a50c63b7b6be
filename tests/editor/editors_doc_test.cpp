// The editor document base: named properties, backup copies and locking.
#include "app/AppFolders.h"
#include "editor/document/CEditorsDoc.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CFile.h"
#include "platform/base/utf.h"
#include "srcdoc_fixture.h"

namespace {

// Checks the document base class on its own, with objects made directly and no application or
// windows. The fixture points the global data path into the test's temporary folder, so backup
// copies are written there, and puts the old path back afterwards. The tests cover named property
// values, the size limit and lifetime of backups, and the lock that keeps other writers from a
// file.
class EditorsDocTest : public SourceDocTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it provides the folder used below.
        SourceDocTest::SetUp();
        savedDataPath = g_dataPath;
        g_dataPath = CString((folder / "data").string().c_str());
    }
    void TearDown() override
    {
        g_dataPath = savedDataPath;
        SourceDocTest::TearDown();
    }
    CString savedDataPath;
};

// The caller owns the returned string and frees it with VariantClear.
VARIANT Text(const char16_t* text)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    return value;
}

} // namespace

TEST_F(EditorsDocTest, PropertiesAreCopiesAndMarkTheDocumentModified)
{
    CEditorsDoc doc;
    VARIANT value = Text(u"first");
    EXPECT_TRUE(doc.SetPropertyValue(u"p", value));
    // The caller's value is freed before the property is read back, so the document must hold its
    // own copy.
    VariantClear(&value);
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(FALSE);
    VARIANT replaced = Text(u"second");
    doc.SetPropertyValue(u"p", replaced);
    VariantClear(&replaced);

    VARIANT read;
    VariantInit(&read);
    ASSERT_TRUE(doc.GetPropertyValue(u"p", read));
    EXPECT_EQ(std::u16string(read.bstrVal), u"second");
    VariantClear(&read);
    EXPECT_FALSE(doc.GetPropertyValue(u"missing", read));

    doc.SetModifiedFlag(FALSE);
    VARIANT old;
    VariantInit(&old);
    // Removing a name that is not there fails and leaves the modified flag alone.
    EXPECT_FALSE(doc.RemovePropertyValue(u"missing", old));
    EXPECT_FALSE(doc.IsModified());
    ASSERT_TRUE(doc.RemovePropertyValue(u"p", old));
    // The removed value is handed to the caller, who has to clear it.
    EXPECT_EQ(std::u16string(old.bstrVal), u"second");
    VariantClear(&old);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.GetPropertyValue(u"p", read));

    // A document disabled for editing keeps its modified state.
    doc.SetModifiedFlag(FALSE);
    doc.SetEditable(FALSE);
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(EditorsDocTest, BackupsOfSmallFilesOnly)
{
    const struct {
        const char* name;
        size_t size;
        bool backup;
    } cases[] = {
        {"small.txt", 100, true},
        {"limit.txt", 0x400000, true},
        {"large.txt", 0x400001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path(c.name), std::string(c.size, 'x'));
        auto doc = std::make_unique<CEditorsDoc>();
        doc->SetPathName(WidePath(c.name), FALSE);
        doc->MakeBackup();
        EXPECT_EQ(bool(doc->m_bBackupAllowed), c.backup);
        EXPECT_EQ(!doc->m_strBackupPath.IsEmpty(), c.backup);
        if (!c.backup) continue;
        // Copied out now, because the document is gone when the path is checked for the last time.
        const std::string backup = vesk::Utf16ToUtf8(static_cast<LPCTSTR>(doc->m_strBackupPath));
        EXPECT_NE(backup.find("/Temp/"), std::string::npos);
        EXPECT_EQ(std::filesystem::file_size(backup), c.size);
        // A changed file is put back from the backup.
        WriteBytes(Path(c.name), "changed");
        EXPECT_TRUE(doc->RevertFromBackup());
        EXPECT_EQ(std::filesystem::file_size(Path(c.name)), c.size);
        // The backup goes with the document.
        doc.reset();
        EXPECT_FALSE(std::filesystem::exists(backup));
    }
    // Without a path there is nothing to copy, so both calls leave it without a backup.
    CEditorsDoc untitled;
    untitled.MakeBackup();
    EXPECT_FALSE(untitled.m_bBackupAllowed);
    EXPECT_FALSE(untitled.RevertFromBackup());
}

TEST_F(EditorsDocTest, LockedFileKeepsOtherWritersOut)
{
    WriteBytes(Path("locked.txt"), "text");
    CEditorsDoc doc;
    doc.SetPathName(WidePath("locked.txt"), FALSE);
    EXPECT_FALSE(doc.LockFile()) << "the first call takes the lock";
    EXPECT_TRUE(doc.m_bFileLocked);
    EXPECT_TRUE(doc.LockFile()) << "already held";
    CFile other;
    // This open denies nothing to others, so its failure can only come from the lock the document
    // holds.
    EXPECT_FALSE(other.Open(WidePath("locked.txt"), CFile::modeWrite | CFile::shareDenyNone));
    EXPECT_TRUE(doc.UnlockFile());
    EXPECT_FALSE(doc.m_bFileLocked);
    // A second unlock finds nothing held and returns FALSE.
    EXPECT_FALSE(doc.UnlockFile());
    EXPECT_TRUE(other.Open(WidePath("locked.txt"), CFile::modeWrite | CFile::shareDenyNone));
    // Closed so that no other writer is open when the lock is taken again.
    other.Close();
    // Locked again through the kept file.
    EXPECT_FALSE(doc.LockFile());
    EXPECT_TRUE(doc.m_bFileLocked);
    EXPECT_TRUE(doc.LockFile());
}
