// The Spelling dialog over all open documents, in the program's application
// object with its main window: at the end of the first document it asks once,
// Yes goes on in the other document's view (brought to the front), and the
// changes of each document become that document's own undo step.
#include "tests/app/AppInstallFixture.h"
#include "tests/controls/ModalStep.h"

#include "app/shared/AppServices.h"
#include "editor/dialogs/CSpellingDialog.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorViewClasses.h"
#include "editor/view/SpellingEngineBinding.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/frames/CPadFrame.h"
#include "mainframe/output/COutputTabPanel.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/controls/stdctrls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace test = vesk::display::test;

namespace {

std::string Text(HWND dialog, int id)
{
    char16_t buffer[200] = {};
    ::GetWindowText(::GetDlgItem(dialog, id), buffer, 200);
    return vesk::Utf16ToUtf8(buffer);
}

std::string LineOf(CDocument* doc, int line)
{
    auto* source = dynamic_cast<CSourceDoc*>(doc);
    const CLineData* l = source ? source->GetLine(line) : nullptr;
    return l ? vesk::Utf16ToUtf8(std::u16string_view(l->m_pText, l->m_nLength)) : "";
}

class SpellingAllDocumentsTest : public AppInstallFixture {
protected:
    void SetUp() override
    {
        InstallEditorViewClasses();
        RegisterOutputClasses();
        RegisterPadFrameClass();
        AppInstallFixture::SetUp();
        // Goes from the test program two levels up: for /x/tests/run the library is looked for
        // under /x/bin/Ide/Lib.
        const fs::path lib = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/Ide/Lib/libSSCE5332.so";
        MakeDir("inst/Ide/Lib");
        MakeDir("inst/Ide/Dictionaries");
        fs::copy_file(lib, P("inst/Ide/Lib/libSSCE5332.so"));
        MakeFile("inst/Ide/Dictionaries/fixture.clx", "");
        MakeFile("inst/Ide/Dictionaries/fixture.aff", "SET UTF-8\n");
        // The first line is the word count. "brown" and "hello" are listed so that they can be
        // suggested for the two misspelt words.
        MakeFile("inst/Ide/Dictionaries/fixture.dic", "4\nclass\nthe\nbrown\nhello\n");
        // Done once the files are in place, so that the engine is loaded afresh with this
        // dictionary.
        ResetSpellingEngine();
        // Answers each message box with Yes and keeps its text, so no box waits for a user. The
        // handler holds this fixture's pointer and must be removed before the fixture goes away.
        AppServices::SetMessageBoxHandler([this](const CString& text, UINT) {
            boxes_.push_back(vesk::Utf16ToUtf8(text.GetString()));
            return IDYES;
        });
    }
    void TearDown() override
    {
        modal_step::Disarm();
        AppServices::SetMessageBoxHandler(nullptr);
        CloseApp();
        ResetSpellingEngine();
        AppInstallFixture::TearDown();
    }
    // The first view of the document, or null if there is no document, no view, or a view of
    // another class.
    CSourceEdit* ViewOf(CDocument* doc)
    {
        POSITION pos = doc ? doc->GetFirstViewPosition() : nullptr;
        return pos ? dynamic_cast<CSourceEdit*>(doc->GetNextView(pos)) : nullptr;
    }

    std::vector<std::string> boxes_;
};

} // namespace

TEST_F(SpellingAllDocumentsTest, TheEndOfTheFirstDocumentAsksOnceAndYesGoesOnInTheOther)
{
    ASSERT_TRUE(app_->InitInstance());
    app_->DestroySplash();
    MakeFile("work/A.java", "class A {\n    // the brwn\n}\n");
    MakeFile("work/B.java", "class B {\n    // helo\n}\n");
    CDocument* a = app_->OpenDocumentFileEx(P("work/A.java").c_str(), TRUE, TRUE, 0);
    CDocument* b = app_->OpenDocumentFileEx(P("work/B.java").c_str(), TRUE, TRUE, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    CSourceEdit* first = ViewOf(a);
    CSourceEdit* second = ViewOf(b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    test::PumpUntilIdle();

    ASSERT_TRUE(LoadSpellingEngine());
    g_spellingOptions.checkAllOpenDocuments = 1;
    std::vector<std::string> shown;
    CView* activeAtSecondWord = nullptr;
    // Armed before the command is sent: SendMessage returns only after the command is handled, and
    // the dialog has to be worked on during that time.
    modal_step::WhenUp(
        [] {
            const HWND d = ::GetForegroundWindow();
            char16_t title[40] = {};
            if (d) ::GetWindowText(d, title, 40);
            return std::u16string(title) == u"Spelling" ? d : nullptr;
        },
        [&](HWND d) {
            // Two words are misspelt, so the third round should find the dialog gone. Were it
            // still up, a third text would be recorded and the size check below would fail.
            for (int step = 0; step < 3; ++step) {
                test::PumpUntilIdle();
                if (!::IsWindowVisible(d)) break;
                shown.push_back(Text(d, CSpellingDialog::IDC_NOT_IN_DICTIONARY));
                // Read while the second word is shown and before it is changed, to catch which
                // view is in front at that moment.
                if (step == 1) activeAtSecondWord = dynamic_cast<CMainFrame*>(app_->m_pMainWnd)->GetActiveSourceEdit();
                ::SendMessage(::GetDlgItem(d, CSpellingDialog::IDC_CHANGE), BM_CLICK, 0, 0);
            }
        });
    // Sent to the first document's view, so the check starts there although the other document was
    // opened last.
    first->SendMessage(WM_COMMAND, 40353, 0);
    test::PumpUntilIdle();
    modal_step::Disarm();

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "brwn");
    EXPECT_EQ(shown[1], "helo");
    EXPECT_EQ(activeAtSecondWord, second);
    EXPECT_EQ(LineOf(a, 1), "    // the brown");
    EXPECT_EQ(LineOf(b, 1), "    // hello");
    // Each box that holds the question adds one, so asking again for the second document would
    // give 2.
    int asked = 0;
    for (const std::string& box : boxes_) asked += box.find("Spell check all open documents?") != std::string::npos;
    EXPECT_EQ(asked, 1);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), "Spelling check is complete");
    // Each document's change is its own view's undo step.
    first->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
    // Each view gets a single undo. Had both changes landed in one document's undo list, the two
    // lines could not both return to their old text.
    second->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(LineOf(a, 1), "    // the brwn");
    EXPECT_EQ(LineOf(b, 1), "    // helo");
}
