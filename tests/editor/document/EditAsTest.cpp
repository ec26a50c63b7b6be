// Edit As: a saved file is closed and opened again with another type.
#include "app/documents/COpenAsDialog.h"
#include "tests/editor/DocManagerFixture.h"
#include "editor/document/CEditorsDoc.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

#include <functional>

namespace {

// What a test does with the Open File As dialog once it is up.
std::function<void(HWND)> g_onDialog;
int g_dialogsShown = 0;

// A modal dialog keeps the test from running on, so the answer has to come from inside its message
// loop. The timer belongs to no window, and killing it first makes it act once per start, even
// while the messages sent below are still being handled.
void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    const HWND dialog = ::FindWindow(nullptr, u"Open File As");
    if (!dialog) {
        ::SetTimer(nullptr, 0, 20, ActOnDialog); // not up yet
        return;
    }
    ++g_dialogsShown;
    if (g_onDialog) g_onDialog(dialog);
    else ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

// Yields an empty string when the combo has no selection, since the index is then negative.
// CB_GETLBTEXT copies without a length, so type names must stay under 64 characters.
CString SelectedType(HWND dialog)
{
    const HWND combo = ::GetDlgItem(dialog, COpenAsDialog::IDC_TYPES);
    const auto index = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
    char16_t name[64] = {};
    if (index >= 0) ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name));
    return name;
}

void Choose(HWND dialog, const char16_t* type, bool applyToAll)
{
    ::SendMessage(::GetDlgItem(dialog, COpenAsDialog::IDC_TYPES), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                  reinterpret_cast<LPARAM>(type));
    // A click toggles the box, so this relies on the dialog opening with it ticked. It has to come
    // before IDOK, which ends the dialog.
    if (!applyToAll) ::SendMessage(::GetDlgItem(dialog, COpenAsDialog::IDC_APPLY_TO_ALL), BM_CLICK, 0, 0);
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

// Starts out disabled, so a command whose update handler never calls Enable counts as not offered.
struct EnabledProbe : CCmdUI {
    void Enable(BOOL on) override { enabled = on; }
    BOOL enabled = FALSE;
};

bool EditAsEnabled(CDocument& doc)
{
    EnabledProbe probe;
    probe.m_nID = ID_EDITOR_EDIT_AS;
    probe.DoUpdate(&doc, FALSE);
    return probe.enabled;
}

class EditAsTest : public DocManagerFixture {
protected:
    void SetUp() override
    {
        DocManagerFixture::SetUp();
        g_dialogsShown = 0;
        g_onDialog = nullptr;
    }
    void TearDown() override
    {
        // The stored callback may hold references to locals of the finished test body, so it must
        // not outlive the test.
        g_onDialog = nullptr;
        DocManagerFixture::TearDown();
    }
    // Runs Edit As on the document with the dialog answered by `act`.
    void EditAs(CDocument* doc, std::function<void(HWND)> act)
    {
        g_onDialog = std::move(act);
        // Started before the command, because OnCmdMsg does not return until the dialog is
        // answered. When no dialog opens, the kill afterwards stops the timer before it can look
        // for one.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ActOnDialog);
        doc->OnCmdMsg(ID_EDITOR_EDIT_AS, CN_COMMAND, nullptr, nullptr);
        ::KillTimer(nullptr, timer);
    }
};

} // namespace

TEST_F(EditAsTest, ReopensTheFileWithTheChosenTypeAndRemembersIt)
{
    CSourceDoc* doc = OpenFile("Main.java", "class Main {}\n");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetDocTemplate(), java);
    EXPECT_TRUE(EditAsEnabled(*doc));

    // Filled in from the callback, because the dialog's controls are gone once EditAs returns. The
    // callback reads both before Choose changes the selection and closes the dialog.
    CString shownName, preselected;
    EditAs(doc, [&](HWND dialog) {
        char16_t name[64] = {};
        ::GetDlgItemText(dialog, COpenAsDialog::IDC_FILE_NAME, name, 64);
        shownName = name;
        preselected = SelectedType(dialog);
        Choose(dialog, u"Text file", true);
    });
    EXPECT_EQ(g_dialogsShown, 1);
    EXPECT_EQ(shownName, CString(u"Main.java"));
    EXPECT_EQ(preselected, CString(u"Java")) << "the document's own type is preselected";

    // The Java document is gone; the same file is open as text.
    EXPECT_TRUE(java->Documents().empty());
    ASSERT_EQ(text->Documents().size(), 1u);
    EXPECT_EQ(text->Documents()[0]->GetPathName(), WidePath("Main.java"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, WidePath("Main.java"));
    // The request names the new type by that type's own extension, while the path keeps .java.
    EXPECT_EQ(requests[0].extension, CString(u".txt"));
    EXPECT_EQ(requests[0].readOnly, 0);
    // "Apply to all" binds the extension, also for later runs.
    EXPECT_EQ(manager->FindTemplateForExtension(u".java"), text);
    EXPECT_EQ(g_mappedTemplates, CString(u"[.java;.txt]"));
}

TEST_F(EditAsTest, WithoutApplyToAllOnlyThisFileChangesType)
{
    CSourceDoc* doc = OpenFile("a.txt", "text\n");
    ASSERT_NE(doc, nullptr);
    SetFileAttributes(WidePath("a.txt"), FILE_ATTRIBUTE_READONLY);
    // The file was opened before its attribute changed, so the flag in the document is set by hand
    // to match the disk.
    doc->m_bReadOnlyAttribute = TRUE;
    EditAs(doc, [](HWND dialog) { Choose(dialog, u"Java", false); });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].extension, CString(u".java"));
    EXPECT_EQ(requests[0].readOnly, 1) << "the read-only attribute travels with the request";
    EXPECT_EQ(java->Documents().size(), 1u);
    // The type changed for this one file only: .txt still leads to the text template and no
    // mapping is stored.
    EXPECT_EQ(manager->FindTemplateForExtension(u".txt"), text);
    EXPECT_TRUE(g_mappedTemplates.IsEmpty());
    SetFileAttributes(WidePath("a.txt"), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(EditAsTest, CancelModifiedAndUntitledKeepTheDocument)
{
    CSourceDoc* doc = OpenFile("a.txt", "text\n");
    ASSERT_NE(doc, nullptr);
    // Cancelled: the document stays open as it was.
    EditAs(doc, [](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(g_dialogsShown, 1);
    EXPECT_EQ(text->Documents(), std::vector<CSourceDoc*>{doc});
    EXPECT_TRUE(requests.empty());

    // A modified document is neither offered the command nor closed by it:
    // its changes would be lost.
    Type(*doc, u"changed ");
    EXPECT_FALSE(EditAsEnabled(*doc));
    // The command is sent directly, past the disabled state, to show that it refuses by itself. If
    // a dialog did open, the callback would pick Java and the checks below would fail. The count
    // of 1 is left over from the cancelled run.
    EditAs(doc, [](HWND dialog) { Choose(dialog, u"Java", true); });
    EXPECT_EQ(g_dialogsShown, 1) << "no dialog for a modified document";
    EXPECT_EQ(text->Documents(), std::vector<CSourceDoc*>{doc});
    EXPECT_TRUE(doc->IsModified());

    // Nor is a document without a file.
    auto* untitled = static_cast<CSourceDoc*>(java->OpenFileDocument(nullptr, TRUE, TRUE, 0));
    ASSERT_NE(untitled, nullptr);
    EXPECT_FALSE(EditAsEnabled(*untitled));
    EditAs(untitled, [](HWND dialog) { Choose(dialog, u"Text file", true); });
    EXPECT_EQ(g_dialogsShown, 1);
    // The untitled document is the only Java one, as no earlier step in this test managed to
    // switch a.txt to that type.
    EXPECT_EQ(java->Documents(), std::vector<CSourceDoc*>{untitled});
    EXPECT_TRUE(requests.empty());
}
