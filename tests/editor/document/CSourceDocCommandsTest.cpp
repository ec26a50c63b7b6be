// The per-document commands of the editor's menus and their menu states.
#include "editor/document/CSourceDoc.h"
#include "editor/document/DocumentHooks.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/afxmsg.h"
#include "tests/editor/SourceDocFixture.h"

namespace {

// The state a menu item would be given.
struct MenuState : CCmdUI {
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    // Minus one marks a state that the update handler did not set. For checked it differs from
    // both 0 and 1; for enabled it is nonzero and so still reads as true.
    BOOL enabled = -1;
    int checked = -1;
};

// Each test starts with a fresh one-line file ending in LF, open in doc under its path, and with
// the text sent to g_pfnWriteOutput collected in output.
class CommandsTest : public SourceDocTest {
protected:
    void SetUp() override
    {
        SourceDocTest::SetUp();
        WriteBytes(Path("f.txt"), "text\n");
        ASSERT_TRUE(doc.OpenFile(WidePath("f.txt"), true));
        // Run passes no path with a command, so the document has to know its own. FALSE keeps the
        // path out of the recent file list.
        doc.SetPathName(WidePath("f.txt"), FALSE);
        output.clear();
        // The lambda captures nothing, as a plain function pointer requires, so output has to be
        // static. It outlives a single test and is therefore emptied first.
        g_pfnWriteOutput = [](const CString& text) { output.push_back(text); };
    }
    void TearDown() override
    {
        g_pfnWriteOutput = nullptr;
        // A test that stops at a failed assertion can leave the file read-only.
        SetFileAttributes(WidePath("f.txt"), FILE_ATTRIBUTE_NORMAL);
        SourceDocTest::TearDown();
    }
    // A command that no handler takes fails here. ASSERT_TRUE returns from Run alone, so the
    // calling test goes on with its next line.
    void Run(UINT id) { ASSERT_TRUE(doc.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)); }
    // Sends the update request through the document's command routing. FALSE leaves an item
    // without a handler as it is instead of disabling it, and a true result means that a handler
    // was found.
    MenuState State(UINT id)
    {
        MenuState state;
        state.m_nID = id;
        EXPECT_TRUE(state.DoUpdate(&doc, FALSE));
        return state;
    }

    CSourceDoc doc;
    static inline std::vector<CString> output;
};

} // namespace

TEST_F(CommandsTest, TogglesAndTheirChecks)
{
    EXPECT_EQ(State(ID_EDITOR_ENABLE_EDIT).checked, 1);
    Run(ID_EDITOR_ENABLE_EDIT);
    EXPECT_FALSE(doc.m_bEditable);
    EXPECT_EQ(State(ID_EDITOR_ENABLE_EDIT).checked, 0);
    EXPECT_TRUE(State(ID_EDITOR_ENABLE_EDIT).enabled);
    EXPECT_FALSE(State(ID_EDITOR_AUTO_SAVE).enabled) << "not while editing is disabled";
    Run(ID_EDITOR_ENABLE_EDIT);

    EXPECT_EQ(State(ID_EDITOR_AUTO_RELOAD).checked, 0);
    Run(ID_EDITOR_AUTO_RELOAD);
    EXPECT_TRUE(doc.m_bAutoReload);
    EXPECT_EQ(State(ID_EDITOR_AUTO_RELOAD).checked, 1);

    // The file's single line end is LF, so the Unix item carries the check.
    const MenuState windows = State(ID_EDITOR_LINE_END_WINDOWS), unix = State(ID_EDITOR_LINE_END_UNIX);
    EXPECT_EQ(windows.checked, 0);
    EXPECT_EQ(unix.checked, 1);
    EXPECT_FALSE(State(ID_EDITOR_SEND_MAIL).enabled);
}

TEST_F(CommandsTest, LineEndTypesMarkModifiedOnce)
{
    Run(ID_EDITOR_LINE_END_MAC);
    EXPECT_EQ(doc.GetLineEndType(), LINE_END_CR);
    EXPECT_TRUE(doc.IsModified());
    // The flag is cleared by hand so that a second run marking the document again would show.
    doc.SetModifiedFlag(FALSE);
    Run(ID_EDITOR_LINE_END_MAC);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(State(ID_EDITOR_LINE_END_MAC).checked, 1);
}

TEST_F(CommandsTest, ReadOnlyAttribute)
{
    // A modified writable document asks first; No leaves it as it was.
    doc.SetModifiedFlag(TRUE);
    answers = {IDNO};
    Run(ID_EDITOR_READ_ONLY);
    EXPECT_FALSE(doc.m_bReadOnlyAttribute);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.m_bEditable);
    EXPECT_FALSE(GetFileAttributes(WidePath("f.txt")) & FILE_ATTRIBUTE_READONLY);

    // Yes saves, then the file becomes read-only and the document not editable.
    answers = {IDYES};
    Run(ID_EDITOR_READ_ONLY);
    EXPECT_TRUE(doc.m_bReadOnlyAttribute);
    EXPECT_FALSE(doc.m_bEditable);
    EXPECT_TRUE(GetFileAttributes(WidePath("f.txt")) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(State(ID_EDITOR_READ_ONLY).checked, 1);

    // Locking a read-only file only warns.
    Run(ID_EDITOR_LOCK_FILE);
    EXPECT_EQ(doc.m_pKeptFile, nullptr);
    // Output was last emptied in SetUp, so a count of one also shows that the two read-only runs
    // before the lock wrote nothing.
    ASSERT_EQ(output.size(), 1u);
    EXPECT_GE(output[0].Find(u"read-only file"), 0);

    // And back.
    Run(ID_EDITOR_READ_ONLY);
    EXPECT_FALSE(doc.m_bReadOnlyAttribute);
    EXPECT_TRUE(doc.m_bEditable);
    EXPECT_FALSE(GetFileAttributes(WidePath("f.txt")) & FILE_ATTRIBUTE_READONLY);

    // A path that names no file only warns.
    std::filesystem::remove(Path("f.txt"));
    output.clear();
    Run(ID_EDITOR_READ_ONLY);
    EXPECT_FALSE(doc.m_bReadOnlyAttribute);
    ASSERT_EQ(output.size(), 1u);
    EXPECT_GE(output[0].Find(u"invalid path"), 0);
}

TEST_F(CommandsTest, LockFileTogglesTheKeptFile)
{
    EXPECT_TRUE(State(ID_EDITOR_LOCK_FILE).enabled);
    EXPECT_EQ(State(ID_EDITOR_LOCK_FILE).checked, 0);
    Run(ID_EDITOR_LOCK_FILE);
    EXPECT_TRUE(doc.m_bFileLocked);
    EXPECT_EQ(State(ID_EDITOR_LOCK_FILE).checked, 1);
    // Unlocking a modified document: Cancel keeps the lock.
    doc.SetModifiedFlag(TRUE);
    // The modified flag set above serves both runs: Cancel leaves the file locked, and No then
    // releases it.
    answers = {IDCANCEL};
    Run(ID_EDITOR_LOCK_FILE);
    EXPECT_TRUE(doc.m_bFileLocked);
    answers = {IDNO};
    Run(ID_EDITOR_LOCK_FILE);
    EXPECT_FALSE(doc.m_bFileLocked);
    EXPECT_EQ(State(ID_EDITOR_LOCK_FILE).checked, 0);
}
