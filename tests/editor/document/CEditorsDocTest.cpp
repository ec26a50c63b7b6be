// The editor document base: named properties, backup copies and locking.
#include "app/shell/AppFolders.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LinePools.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CFile.h"
#include "platform/base/utf.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocManager.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxres.h"
#include "tests/editor/SourceDocFixture.h"

namespace {

// Runs editor documents against real files in a scratch folder and checks what reaches the disk,
// the title, the modified flag and the event log. The base-class tests cover properties, backups
// and locks; the later ones open a source document, change its first line and save it
// automatically, by command or under a new name. The fixtures nest: SetUp runs the base part first
// and TearDown runs it last, undoing the steps in reverse. Hooks and settings are process-wide
// globals, so a value left behind by one test would reach the next.
class EditorsDocTest : public SourceDocTest {
protected:
    void SetUp() override
    {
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

// Returns a VARIANT that owns a freshly allocated BSTR, so the caller has to release it with
// VariantClear. Setting vt to VT_BSTR is what makes VariantClear free the string.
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
    VariantClear(&value);
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(FALSE);
    VARIANT replaced = Text(u"second");
    doc.SetPropertyValue(u"p", replaced);
    // The caller's string is freed before the property is read back, so "second" can come only
    // from a copy the document made.
    VariantClear(&replaced);

    VARIANT read;
    VariantInit(&read);
    ASSERT_TRUE(doc.GetPropertyValue(u"p", read));
    EXPECT_EQ(std::u16string(read.bstrVal), u"second");
    VariantClear(&read);
    // The VariantClear just before left the variant empty, so it can be passed in again without
    // leaking the earlier string.
    EXPECT_FALSE(doc.GetPropertyValue(u"missing", read));

    // Reset first, so that the two checks below tell a failed removal, which leaves the flag
    // alone, from a successful one, which sets it.
    doc.SetModifiedFlag(FALSE);
    VARIANT old;
    VariantInit(&old);
    EXPECT_FALSE(doc.RemovePropertyValue(u"missing", old));
    EXPECT_FALSE(doc.IsModified());
    ASSERT_TRUE(doc.RemovePropertyValue(u"p", old));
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
    // The limit is inclusive: 0x400000 is 4,194,304 bytes, exactly 4 MiB, and still gets a backup,
    // while one byte more gets none.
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
        // Held by pointer so that the document can be destroyed inside the loop and its backup
        // file looked for afterwards.
        auto doc = std::make_unique<CEditorsDoc>();
        doc->SetPathName(WidePath(c.name), FALSE);
        doc->MakeBackup();
        EXPECT_EQ(bool(doc->m_bBackupAllowed), c.backup);
        EXPECT_EQ(!doc->m_strBackupPath.IsEmpty(), c.backup);
        if (!c.backup) continue;
        const std::string backup = vesk::Utf16ToUtf8(static_cast<LPCTSTR>(doc->m_strBackupPath));
        EXPECT_NE(backup.find("/Temp/"), std::string::npos);
        EXPECT_EQ(std::filesystem::file_size(backup), c.size);
        // A changed file is put back from the backup.
        WriteBytes(Path(c.name), "changed");
        EXPECT_TRUE(doc->RevertFromBackup());
        // The size is enough to tell the two contents apart: "changed" is 7 bytes, the originals
        // are 100 bytes and 4 MiB.
        EXPECT_EQ(std::filesystem::file_size(Path(c.name)), c.size);
        // The backup goes with the document.
        doc.reset();
        EXPECT_FALSE(std::filesystem::exists(backup));
    }
    CEditorsDoc untitled;
    // With no path there is no file to copy, so the backup stays disallowed and a revert reports
    // failure.
    untitled.MakeBackup();
    EXPECT_FALSE(untitled.m_bBackupAllowed);
    EXPECT_FALSE(untitled.RevertFromBackup());
}

TEST_F(EditorsDocTest, LockedFileKeepsOtherWritersOut)
{
    WriteBytes(Path("locked.txt"), "text");
    CEditorsDoc doc;
    doc.SetPathName(WidePath("locked.txt"), FALSE);
    // The result says whether the lock was already held, not whether locking worked. FALSE with
    // m_bFileLocked set means this call took it; a second call then returns TRUE.
    EXPECT_FALSE(doc.LockFile()) << "the first call takes the lock";
    EXPECT_TRUE(doc.m_bFileLocked);
    EXPECT_TRUE(doc.LockFile()) << "already held";
    CFile other;
    // The second opener denies nothing to others, so the refusal comes from the handle the
    // document holds.
    EXPECT_FALSE(other.Open(WidePath("locked.txt"), CFile::modeWrite | CFile::shareDenyNone));
    EXPECT_TRUE(doc.UnlockFile());
    EXPECT_FALSE(doc.m_bFileLocked);
    // Unlocking when nothing is held returns FALSE and is otherwise harmless to the state.
    EXPECT_FALSE(doc.UnlockFile());
    EXPECT_TRUE(other.Open(WidePath("locked.txt"), CFile::modeWrite | CFile::shareDenyNone));
    other.Close();
    // Locked again through the kept file.
    EXPECT_FALSE(doc.LockFile());
    EXPECT_TRUE(doc.m_bFileLocked);
    EXPECT_TRUE(doc.LockFile());
}

namespace {

// Whether a command's menu item would be enabled.
struct MenuProbe {
    // Stands in for a real menu item: it has no menu behind it and merely records what the update
    // handler passes to Enable.
    struct State : CCmdUI {
        void Enable(BOOL on) override { enabled = on; }
        BOOL enabled = FALSE;
    };
    // Routes an update request through the document's command handlers. FALSE tells DoUpdate not
    // to disable commands without a handler; such a command still reads as disabled here, because
    // enabled starts as FALSE.
    bool Enabled(CDocument& doc, UINT id)
    {
        State state;
        state.m_nID = id;
        state.DoUpdate(&doc, FALSE);
        return state.enabled;
    }
};

// A source document opened as the framework opens one, with an event log.
class SavingTest : public EditorsDocTest {
protected:
    void SetUp() override
    {
        EditorsDocTest::SetUp();
        events.clear();
        // The hook is a plain function pointer, so the lambda can capture nothing and events has
        // to be static. Being static it also outlives the fixture object, hence the clear in
        // SetUp.
        g_pfnPostEditorNotification = [](CEditorsDoc*, LPCTSTR event) { events.push_back(CString(event)); };
    }
    void TearDown() override
    {
        g_pfnPostEditorNotification = nullptr;
        g_pfnPostReloadDocument = nullptr;
        // Tests shorten this global to force abbreviated titles; 48 is the value the others
        // expect.
        g_nMaxCaptionAbbreviatedNameLength = 48;
        EditorsDocTest::TearDown();
    }
    // Writes the file, opens it and assigns the path once more. The repeated path must not count
    // as a rename, which TitlesAndNamingEvents checks through the empty event log. Settings read
    // while opening, such as g_bLockOpenFiles, have to be set before this call.
    std::unique_ptr<CSourceDoc> Open(const std::string& name, const std::string& text)
    {
        WriteBytes(Path(name), text);
        auto doc = std::make_unique<CSourceDoc>();
        EXPECT_TRUE(doc->OnOpenDocument(WidePath(name)));
        doc->SetPathName(WidePath(name), FALSE);
        return doc;
    }
    // The user types: the first line's text changes.
    static void Type(CSourceDoc& doc, const char16_t* text)
    {
        // The text goes in at column 0, so typing "new " into "old" gives "new old". The length is
        // counted in UTF-16 units, without the terminator.
        doc.GetLine(0)->InsertText(int(std::u16string(text).size()), text, 0, 4, nullptr, FALSE);
        doc.SetModifiedFlag(TRUE);
    }
    static inline std::vector<CString> events;
};

} // namespace

TEST_F(SavingTest, AutomaticSaveKeepsTheChangesUndoable)
{
    std::unique_ptr<CSourceDoc> doc = Open("f.txt", "old\n");
    ASSERT_FALSE(doc->m_strBackupPath.IsEmpty()) << "a backup is made at open";
    Type(*doc, u"new ");
    // The first argument tells an automatic save (TRUE) from one the user asked for (FALSE). Both
    // write the file, but the automatic one keeps the modified flag and the star in the title.
    EXPECT_TRUE(doc->AfterSave(TRUE, TRUE));
    EXPECT_EQ(ReadBytes(Path("f.txt")), "new old\n");
    EXPECT_TRUE(doc->IsModified()) << "an automatic save leaves the document modified";
    EXPECT_GE(doc->GetTitle().Find(u'*'), 0);
    EXPECT_TRUE(IsAutoSavedFile(doc->GetPathName()));
    EXPECT_TRUE(events.empty()) << "no editor.saved for an automatic save";
    // Discarding the changes puts the file back as it was opened.
    answers = {IDNO};
    // Answering No has to do more than drop the text in memory: the automatic save already wrote
    // "new old" to the file, so the backup made at open is copied back over it.
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(ReadBytes(Path("f.txt")), "old\n");
    // Copied now, because the path is still needed after the document has been closed.
    const CString path = doc->GetPathName();
    // OnCloseDocument deletes the document when this flag is set, and the unique_ptr would then
    // delete it a second time.
    doc->m_bAutoDelete = FALSE;
    doc->OnCloseDocument();
    EXPECT_FALSE(IsAutoSavedFile(path));
}

TEST_F(SavingTest, UserSaveClearsModifiedAndRenewsTheBackup)
{
    std::unique_ptr<CSourceDoc> doc = Open("f.txt", "old\n");
    // A copy, since the save below replaces the member with the path of a new backup.
    const CString firstBackup = doc->m_strBackupPath;
    Type(*doc, u"new ");
    EXPECT_TRUE(doc->AfterSave(TRUE, TRUE));
    // The automatic save left the document modified, so this save still has something to do. Its
    // event is the one entry in the log, as the automatic save posted none.
    EXPECT_TRUE(doc->AfterSave(FALSE, TRUE));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(IsAutoSavedFile(doc->GetPathName()));
    EXPECT_EQ(doc->GetTitle().Find(u'*'), -1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], CString(u"editor.saved"));
    ASSERT_FALSE(doc->m_strBackupPath.IsEmpty());
    // The new backup holds the text just saved, which makes this save the state that a later
    // discard returns to.
    EXPECT_EQ(ReadBytes(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(doc->m_strBackupPath))), "new old\n");
    EXPECT_FALSE(std::filesystem::exists(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(firstBackup))));
    // Nothing to write: no save.
    EXPECT_FALSE(doc->AfterSave(FALSE, TRUE));
}

TEST_F(SavingTest, AutomaticSavesSkipWhatTheyMayNotWrite)
{
    // A file above 4 MiB has no backup and is not saved automatically.
    std::unique_ptr<CSourceDoc> large = Open("large.txt", std::string(0x400001, 'x'));
    EXPECT_FALSE(large->m_bBackupAllowed);
    Type(*large, u"y");
    // TRUE does not mean that anything was written: the file keeps its 0x400001 bytes, where a
    // save would have added one for the "y".
    EXPECT_TRUE(large->AfterSave(TRUE, TRUE));
    EXPECT_EQ(std::filesystem::file_size(Path("large.txt")), 0x400001u);
    // An untitled document is never saved automatically, and nobody is asked.
    CSourceDoc untitled;
    untitled.OnNewDocument();
    untitled.SetModifiedFlag(TRUE);
    boxes.clear();
    EXPECT_TRUE(untitled.AfterSave(TRUE, TRUE));
    EXPECT_TRUE(boxes.empty());
    // A read-only file opens disabled for editing; saving does nothing.
    WriteBytes(Path("ro.txt"), "ro\n");
    SetFileAttributes(WidePath("ro.txt"), FILE_ATTRIBUTE_READONLY);
    CSourceDoc readOnly;
    // Opened directly, because the Open helper would first write to the file, which is read-only
    // by now.
    ASSERT_TRUE(readOnly.OnOpenDocument(WidePath("ro.txt")));
    EXPECT_FALSE(readOnly.m_bEditable);
    EXPECT_TRUE(readOnly.m_bReadOnlyAttribute);
    readOnly.SetModifiedFlag(TRUE);
    EXPECT_FALSE(readOnly.IsModified()) << "a document disabled for editing is never modified";
    SetFileAttributes(WidePath("ro.txt"), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SavingTest, TitlesAndNamingEvents)
{
    std::filesystem::create_directories(folder / "src");
    std::unique_ptr<CSourceDoc> doc = Open("src/Main.java", "class Main {}\n");
    EXPECT_EQ(events.size(), 0u) << "the path assigned at open is the same path";
    // "Main.java" has 9 characters and does not fit into 8, so the extension is dropped and "Main"
    // remains. The star for a modified document is added after that.
    g_nMaxCaptionAbbreviatedNameLength = 8;
    doc->SetTitle(doc->BuildTitle());
    EXPECT_EQ(doc->GetTitle(), CString(u"Main"));
    doc->SetModifiedFlag(TRUE);
    EXPECT_EQ(doc->GetTitle(), CString(u"Main*"));
    g_nMaxCaptionAbbreviatedNameLength = 48;
    // Changing the flag also renews the title, which picks up the longer limit without another
    // SetTitle. Right(9) is the length of "Main.java".
    doc->SetModifiedFlag(FALSE);
    EXPECT_LE(doc->GetTitle().GetLength(), 48);
    EXPECT_EQ(doc->GetTitle().Right(9), CString(u"Main.java"));

    events.clear();
    // The document already had a path, so a different one counts as a rename and the old path is
    // kept in m_strPreviousPath.
    doc->SetPathName(WidePath("src/Other.java"), FALSE);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], CString(u"editor.rename"));
    EXPECT_EQ(doc->m_strPreviousPath, WidePath("src/Main.java"));

    CSourceDoc fresh;
    // This flag turns the first path into "editor.new" instead of a rename. Assigning the path
    // clears it, so the next change is not announced as new again.
    fresh.m_bNewDocument = TRUE;
    events.clear();
    fresh.SetPathName(WidePath("src/New.java"), FALSE);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], CString(u"editor.new"));
    EXPECT_FALSE(fresh.m_bNewDocument);
}

TEST_F(SavingTest, ShadowCopiesOfUnsavedWork)
{
    const std::string shadow = (folder / "shadow").string();
    std::filesystem::create_directories(folder / "src");
    std::unique_ptr<CSourceDoc> doc = Open("src/Main.java", "saved\n");
    Type(*doc, u"unsaved ");
    doc->PrepareUntitled(CString(shadow.c_str()));
    const std::filesystem::path copy =
        std::filesystem::path(shadow) / (std::filesystem::path(Path("src/Main_java.bak")).relative_path());
    ASSERT_TRUE(std::filesystem::exists(copy)) << copy;
    EXPECT_EQ(ReadBytes(copy.string()), "unsaved saved\n");
    EXPECT_EQ(ReadBytes(Path("src/Main.java")), "saved\n");
    // Once copied, nothing more until the next change.
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    // With the copy gone, a second call that wrote again would show, although the document is
    // still modified.
    std::filesystem::remove(copy);
    doc->PrepareUntitled(CString(shadow.c_str()));
    EXPECT_FALSE(std::filesystem::exists(copy));

    CSourceDoc untitled;
    untitled.OnNewDocument();
    untitled.SetTitle(u"Untitled1");
    // Set by hand, since a document without a file never gets a backup that would allow it. Having
    // no path, the copy is named after the title and goes to "Unsaved Files".
    untitled.m_bBackupAllowed = TRUE;
    untitled.SetModifiedFlag(TRUE);
    untitled.PrepareUntitled(CString(shadow.c_str()));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(shadow) / "Unsaved Files" / "Untitled1.bak"));
}

TEST_F(SavingTest, IdleCheckNoticesTheReadOnlyAttribute)
{
    std::unique_ptr<CSourceDoc> doc = Open("f.txt", "text\n");
    // Static because the hook below is a plain function pointer and its lambda cannot capture a
    // local; reset by hand for the same reason.
    static int posted;
    posted = 0;
    g_pfnPostReloadDocument = [](CEditorsDoc*) { ++posted; };
    // Moves the time of the last check back, so the next idle call looks at the attribute at once
    // and the test need not wait.
    doc->m_dwLastReadOnlyCheck -= 10000;
    doc->OnIdle();
    EXPECT_EQ(posted, 0);
    SetFileAttributes(WidePath("f.txt"), FILE_ATTRIBUTE_READONLY);
    doc->OnIdle();
    EXPECT_EQ(posted, 0) << "checked again only after the interval";
    doc->m_dwLastReadOnlyCheck -= 10000;
    doc->OnIdle();
    EXPECT_EQ(posted, 1);
    SetFileAttributes(WidePath("f.txt"), FILE_ATTRIBUTE_NORMAL);
}

namespace {

// The save prompt answered with a fixed name (or cancelled when empty).
class NamingDocManager : public CDocManager {
public:
    BOOL DoPromptFileName(CString& fileName, UINT, DWORD, BOOL, CDocTemplate*) override
    {
        // Recorded before the answer is looked at, so a cancelled prompt also shows which name was
        // offered. On cancel, fileName is left untouched.
        offered = fileName;
        if (answer.IsEmpty()) return FALSE;
        fileName = answer;
        return TRUE;
    }
    CString answer;
    CString offered; // the name the prompt was opened with
};

} // namespace

TEST_F(SavingTest, SaveCommands)
{
    CWinApp app(u"EditorTest");
    auto* manager = new NamingDocManager;
    app.m_pDocManager = manager;
    MenuProbe probe;

    std::unique_ptr<CSourceDoc> doc = Open("old.txt", "old\n");
    EXPECT_FALSE(probe.Enabled(*doc, ID_FILE_SAVE)) << "nothing to save";
    Type(*doc, u"x");
    EXPECT_TRUE(probe.Enabled(*doc, ID_FILE_SAVE));
    // After this, old.txt differs from what was opened, which gives Save As something to put back.
    EXPECT_TRUE(doc->AfterSave(TRUE, TRUE)); // saved automatically into old.txt
    EXPECT_EQ(ReadBytes(Path("old.txt")), "xold\n");

    // Save As to a new name: the new file has the text, the old one is put
    // back as it was opened, the document is editable under the new name.
    manager->answer = WidePath("new.txt");
    // TRUE means the command was handled, not that a file was saved: the cancelled Save As further
    // down returns TRUE as well.
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(doc->GetPathName(), WidePath("new.txt"));
    EXPECT_EQ(ReadBytes(Path("new.txt")), "xold\n");
    EXPECT_EQ(ReadBytes(Path("old.txt")), "old\n");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->m_strBackupPath.IsEmpty());

    // Save Copy As keeps the name.
    manager->answer = WidePath("copy.txt");
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE_COPY_AS_EDITOR, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(ReadBytes(Path("copy.txt")), "xold\n");
    EXPECT_EQ(doc->GetPathName(), WidePath("new.txt"));

    // A cancelled Save As changes nothing.
    manager->answer.Empty();
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(doc->GetPathName(), WidePath("new.txt"));

    // A file with the read-only attribute is not saved by File/Save.
    Type(*doc, u"y");
    // Only the document's flag is set while new.txt itself stays writable, so the unchanged
    // contents show that the flag alone stops the save.
    doc->m_bReadOnlyAttribute = TRUE;
    EXPECT_FALSE(probe.Enabled(*doc, ID_FILE_SAVE));
    boxes.clear();
    // Sent straight to the document, past the disabled menu item, so the handler has to refuse by
    // itself. It does so with a message box.
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_GE(boxes[0].Find(u"is a read-only file"), 0);
    EXPECT_EQ(ReadBytes(Path("new.txt")), "xold\n");
    EXPECT_TRUE(probe.Enabled(*doc, ID_EDITOR_SHADOW_COPY));
    EXPECT_TRUE(probe.Enabled(*doc, ID_EDITOR_OPEN_CONTAINING_FOLDER));
    // Detached before the delete, because app lives until the end of the scope and would otherwise
    // hold a dangling pointer.
    app.m_pDocManager = nullptr;
    delete manager;
}

// A new document: Save As offers its title as a name, without what the title
// shows besides (the modified mark above all, which the dialog would take
// for a filter), and the lines typed into it are written with LF.
TEST_F(SavingTest, NewDocumentOffersItsTitleAsANameAndWritesLf)
{
    CWinApp app(u"EditorTest");
    auto* manager = new NamingDocManager;
    app.m_pDocManager = manager;
    struct Case {
        const char16_t* title;
        // The expected name ends before the first star, semicolon or hash: "Page;2*" gives "Page"
        // and "a#b" gives "a".
        const char16_t* offered;
    } cases[] = {{u"Command", u"Command"}, {u"Command*", u"Command"}, {u"Page;2*", u"Page"}, {u"a#b", u"a"}};
    for (const Case& c : cases) {
        CSourceDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        doc.SetTitle(c.title);
        manager->answer.Empty();
        // An empty name makes DoSave ask for one. The empty answer cancels the prompt, so nothing
        // is saved and FALSE comes back.
        EXPECT_FALSE(doc.DoSave(u"", TRUE));
        EXPECT_EQ(manager->offered, CString(c.offered)) << "case " << (&c - cases);
    }

    CSourceDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetLineEndType(), LINE_END_LF);
    static TCHAR first[] = u"a";
    doc.GetLine(0)->SetText(first, 1, 4, nullptr, FALSE);
    CLineData* second = AllocLineData(nullptr);
    static TCHAR text[] = u"b";
    second->SetText(text, 1, 4, nullptr, FALSE);
    doc.InsertLineAtNumber(1, second);
    doc.SetModifiedFlag(TRUE);
    manager->answer = WidePath("typed.txt");
    ASSERT_TRUE(doc.DoSave(u"", TRUE));
    // LF stands between the lines, not after each: two lines give one break, and the last line
    // ends the file without one.
    EXPECT_EQ(ReadBytes(Path("typed.txt")), "a\nb");
    EXPECT_EQ(doc.GetPathName(), WidePath("typed.txt"));
    app.m_pDocManager = nullptr;
    delete manager;
}

TEST_F(SavingTest, LockOpenFilesHoldsTheFileAcrossSaves)
{
    // Opening reads this global, so it has to be on before Open. It goes off again before the
    // first assertion, so a failing test cannot leave it on for others.
    g_bLockOpenFiles = true;
    std::unique_ptr<CSourceDoc> doc = Open("locked.txt", "text\n");
    g_bLockOpenFiles = false;
    ASSERT_TRUE(doc->m_bFileLocked);
    CFile other;
    EXPECT_FALSE(other.Open(WidePath("locked.txt"), CFile::modeWrite | CFile::shareDenyNone));
    Type(*doc, u"more ");
    ASSERT_TRUE(doc->AfterSave(FALSE, TRUE));
    EXPECT_EQ(ReadBytes(Path("locked.txt")), "more text\n");
    EXPECT_TRUE(doc->m_bFileLocked);
    EXPECT_FALSE(other.Open(WidePath("locked.txt"), CFile::modeWrite | CFile::shareDenyNone))
        << "the saved file is held as the old one was";
    // Destroying the document releases its lock, and the same writer that was refused twice now
    // gets in.
    doc.reset();
    EXPECT_TRUE(other.Open(WidePath("locked.txt"), CFile::modeWrite | CFile::shareDenyNone));
}
