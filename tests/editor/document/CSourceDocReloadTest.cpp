// Changes made to a document's file outside the program: noticed, reloaded
// when the user agrees, and the user's text kept when not.
#include "editor/document/CSourceDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/lines/CLineData.h"
#include "tests/editor/SourceDocFixture.h"

#include "platform/base/wintime.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::u16string FirstLine(const CSourceDoc& doc)
{
    const CLineData* line = doc.GetLine(0);
    return std::u16string(line->m_pText, size_t(line->m_nLength));
}

// Moves the file's last-write time by `seconds`.
void ShiftWriteTime(const std::string& path, long seconds)
{
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += seconds;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class ReloadTest : public SourceDocTest {
protected:
    void SetUp() override
    {
        SourceDocTest::SetUp();
        WriteBytes(Path("f.txt"), "original\n");
        ASSERT_TRUE(doc.OpenFile(WidePath("f.txt"), true));
        doc.SetPathName(WidePath("f.txt"), FALSE);
        asked = 0;
        g_pfnAskReloadChoice = [](const CString&) {
            ++asked;
            return choice;
        };
    }
    void TearDown() override
    {
        g_pfnAskReloadChoice = nullptr;
        g_nReloadChoice = 1;
        SourceDocTest::TearDown();
    }
    // Lets the next check run at once.
    void ChangeOnDisk(const char* text, long shift = 5)
    {
        WriteBytes(Path("f.txt"), text);
        ShiftWriteTime(Path("f.txt"), shift);
        doc.m_dwLastChangeCheck -= 2000;
    }

    CSourceDoc doc;
    static inline int asked = 0;
    static inline int choice = 1;
};

} // namespace

TEST_F(ReloadTest, ChoicesAppliedToAChangedFile)
{
    struct Case {
        int choice;
        const char16_t* text;
        bool modified;
    } cases[] = {{1, u"changed", false}, {2, u"original", true}, {3, u"original", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        WriteBytes(Path("f.txt"), "original\n");
        ASSERT_TRUE(doc.OpenFile(WidePath("f.txt"), true));
        doc.SetModifiedFlag(FALSE);
        choice = c.choice;
        asked = 0;
        ChangeOnDisk("changed\n");
        EXPECT_NE(doc.CheckOutsideChange(FALSE), 0);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(FirstLine(doc), c.text);
        EXPECT_EQ(bool(doc.IsModified()), c.modified);
    }
}

TEST_F(ReloadTest, OnlyAnExactHourIsIgnored)
{
    choice = 3;
    ShiftWriteTime(Path("f.txt"), 3600);
    doc.m_dwLastChangeCheck -= 2000;
    EXPECT_EQ(doc.CheckOutsideChange(FALSE), 0);
    EXPECT_EQ(asked, 0);
    // Two hours from the stored time, same minute and second: a real change.
    ShiftWriteTime(Path("f.txt"), 3600);
    doc.m_dwLastChangeCheck -= 2000;
    EXPECT_NE(doc.CheckOutsideChange(FALSE), 0);
    EXPECT_EQ(asked, 1);
}

TEST_F(ReloadTest, QuickRepeatsAreLeftAlone)
{
    choice = 1;
    ChangeOnDisk("changed\n");
    EXPECT_NE(doc.CheckOutsideChange(FALSE), 0);
    ChangeOnDisk("again\n");
    doc.m_dwLastChangeCheck = GetTickCount();
    EXPECT_EQ(doc.CheckOutsideChange(FALSE), 0) << "within a second of the last check";
    EXPECT_EQ(FirstLine(doc), u"changed");
}

// Typing in the editor and an outside change of the file: neither is lost
// without the user's yes, neither at the check nor at the save.
TEST_F(ReloadTest, AModifiedDocumentAsksBeforeItsTypingOrTheOutsideChangeIsLost)
{
    struct Case {
        const char* name;
        int reloadAnswer; // to "reload and lose the typing?"
        int saveAnswer;   // to "save over the outside change?"; 0: not asked
        const char16_t* text;
        const char* onDisk;
    } cases[] = {
        {"no, no: both kept", IDNO, IDNO, u"typed", "changed\n"},
        {"no, yes: the typing is saved", IDNO, IDYES, u"typed", "typed\n"},
        {"yes: reloaded, nothing to save", IDYES, 0, u"changed", "changed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path("f.txt"), "original\n");
        ShiftWriteTime(Path("f.txt"), -100);
        ASSERT_TRUE(doc.OpenFile(WidePath("f.txt"), true));
        doc.RecordFileTime(WidePath("f.txt"));
        static TCHAR typed[] = u"typed";
        doc.GetLine(0)->SetText(typed, 5, 4, nullptr, FALSE);
        doc.SetModifiedFlag(TRUE);
        choice = 1; // the File Changed dialog's reload must not be taken for a modified document
        asked = 0;
        boxes.clear();
        answers = {c.reloadAnswer};
        ChangeOnDisk("changed\n");
        doc.CheckOutsideChange(FALSE);
        EXPECT_EQ(asked, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(SawBoxContaining(u"changes that are not saved"));
        EXPECT_EQ(FirstLine(doc), c.text);
        // The same change is asked about once.
        doc.m_dwLastChangeCheck -= 2000;
        EXPECT_EQ(doc.CheckOutsideChange(FALSE), 0);
        EXPECT_EQ(boxes.size(), 1u);

        boxes.clear();
        if (c.saveAnswer) answers = {c.saveAnswer};
        doc.SetModifiedFlag(TRUE);
        const BOOL saved = doc.OnSaveDocument(WidePath("f.txt"));
        EXPECT_EQ(boxes.size(), c.saveAnswer ? 1u : 0u);
        EXPECT_EQ(bool(saved), c.saveAnswer != IDNO);
        EXPECT_EQ(ReadBytes(Path("f.txt")), c.onDisk);
        EXPECT_EQ(bool(doc.IsModified()), c.saveAnswer == IDNO) << "a refused save leaves the document modified";
    }
}

// The user's save (Ctrl+S) refused over an outside change writes nothing and
// forgets nothing: the next save asks again.
TEST_F(ReloadTest, ARefusedSaveAsksAgainAtTheNextSave)
{
    static TCHAR typed[] = u"typed";
    doc.GetLine(0)->SetText(typed, 5, 8, nullptr, FALSE);
    doc.SetModifiedFlag(TRUE);
    ChangeOnDisk("changed\n");
    for (int answer : {IDNO, IDNO, IDYES}) {
        boxes.clear();
        answers = {answer};
        const BOOL saved = doc.AfterSave(FALSE, FALSE);
        ASSERT_EQ(boxes.size(), 1u) << "not asked before writing over the outside change";
        EXPECT_EQ(bool(saved), answer == IDYES);
    }
    EXPECT_EQ(ReadBytes(Path("f.txt")), "typed\n");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(ReloadTest, AutomaticReloadAndAutomaticSavesLeaveAModifiedDocumentsChangeAlone)
{
    g_bReloadChangedFilesAutomatically = true;
    doc.SetModifiedFlag(TRUE);
    ChangeOnDisk("changed\n");
    doc.CheckOutsideChange(FALSE);
    g_bReloadChangedFilesAutomatically = false;
    EXPECT_EQ(FirstLine(doc), u"original") << "reloaded without asking";
    EXPECT_EQ(boxes.size(), 1u);

    boxes.clear();
    doc.m_bAutoSaving = TRUE;
    EXPECT_FALSE(doc.OnSaveDocument(WidePath("f.txt")));
    doc.m_bAutoSaving = FALSE;
    EXPECT_TRUE(boxes.empty()) << "an automatic save asks nobody";
    EXPECT_EQ(ReadBytes(Path("f.txt")), "changed\n");
}

TEST_F(ReloadTest, ReloadThatCannotReadKeepsTheText)
{
    choice = 1;
    ChangeOnDisk(std::string("\xFF\xFE\0\0x\0\0\0", 8).c_str());
    WriteBytes(Path("f.txt"), std::string("\xFF\xFE\0\0x\0\0\0", 8));
    ShiftWriteTime(Path("f.txt"), 20);
    EXPECT_NE(doc.CheckOutsideChange(FALSE), 0);
    EXPECT_EQ(FirstLine(doc), u"original");
    EXPECT_TRUE(SawBoxContaining(u"UTF-32"));
    std::filesystem::remove(Path("f.txt"));
    doc.m_dwLastChangeCheck -= 2000;
    EXPECT_EQ(doc.CheckOutsideChange(FALSE), 0) << "a file that has gone is not reported";
    EXPECT_EQ(FirstLine(doc), u"original");
}

TEST_F(ReloadTest, SavingStoresTheNewTime)
{
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.OnSaveDocument(WidePath("f.txt")));
    doc.m_dwLastChangeCheck -= 2000;
    EXPECT_EQ(doc.CheckOutsideChange(FALSE), 0);
    EXPECT_EQ(asked, 0);
}

// The file goes between the check that saw it change and the reading: the
// reload fails with a message and the document keeps its text.
TEST_F(ReloadTest, FileVanishingBeforeTheReloadKeepsTheText)
{
    static std::string vanishing;
    vanishing = Path("f.txt");
    ChangeOnDisk("changed\n");
    g_pfnAskReloadChoice = [](const CString&) {
        std::filesystem::remove(vanishing);
        return 1;
    };
    boxes.clear();
    doc.CheckOutsideChange(FALSE);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(FirstLine(doc), u"original");
    EXPECT_EQ(doc.m_lines.GetLineCount(), 1);
}
