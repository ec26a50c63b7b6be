// "Choose Application" over a script's list of program associations: an
// element that names no existing program (or is no association at all)
// leaves the list; the program given is selected by the start of its text
// or added at the head; OK with an entry's whole text updates that entry's
// parameters, while OK with only the start of an entry's text adds a new
// association at the head.
#include "java/dialogs/CChooseApplication.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace dt = vesk::display::test;

namespace {

// Runs the real modal dialog over a script list and compares the list before and after. The
// fixture builds the list and two program files in a temporary folder; Run opens the dialog, notes
// what it shows, types into it and presses OK from a callback, since DoModal does not return
// before the dialog ends. Pairs then turns the list into texts that a test can compare in one
// step, order included. N and W convert between CString and UTF-8.
std::string N(const CString& text) { return vesk::Utf16ToUtf8(std::u16string(text.View())); }
CString W(const std::string& text) { return CString(vesk::Utf8ToUtf16(text).c_str()); }

// The finder that Run gives to WhenUp: it goes by the window title and answers null while some
// other window, or none, is in front.
HWND ChooseDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    // Starts as an empty string, so without a foreground window the comparison below fails and
    // null is returned.
    char16_t text[64] = {};
    if (dialog) ::GetWindowText(dialog, text, 64);
    return std::u16string(text) == u"Choose Application" ? dialog : nullptr;
}

std::string Text(HWND dialog, int id)
{
    char16_t text[512] = {};
    ::GetDlgItemText(dialog, id, text, 512);
    return vesk::Utf16ToUtf8(text);
}

// Each test starts with five list elements: two associations with an existing file, one whose file
// is absent, a number and a null. The dialog should keep just the first two.
class ChooseApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        root_ = fs::temp_directory_path() / ("chooseapplication-" + std::to_string(::getpid()));
        fs::create_directories(root_);
        editor_ = (root_ / "editor").string();
        viewer_ = (root_ / "viewer").string();
        // The two files need to exist on disk, because an entry without its program is dropped
        // from the list; "gone" is deliberately not created.
        std::ofstream(editor_) << "#!/bin/sh\n";
        std::ofstream(viewer_) << "#!/bin/sh\n";
        list_ = new CXList;
        Add(editor_, "-e");
        Add((root_ / "gone").string(), "-g");
        Add(viewer_, "-v");
        VARIANT number;
        VariantInit(&number);
        number.vt = VT_I4;
        number.lVal = 7;
        list_->AddVariant(number);
        VARIANT null;
        VariantInit(&null);
        null.vt = VT_NULL;
        list_->AddVariant(null);
    }
    void TearDown() override
    {
        // The list is released before CoUninitialize, while COM is still initialized for the
        // objects it holds.
        list_->ExternalRelease();
        fs::remove_all(root_);
        CoUninitialize();
    }
    void Add(const std::string& key, const std::string& value)
    {
        auto* association = new CXAssociation;
        association->SetStrings(W(key), W(value));
        list_->AddObject(association->GetIDispatch(FALSE), false);
    }
    // The list as "key=value" texts.
    std::vector<std::string> Pairs() const
    {
        std::vector<std::string> out;
        // GetNext returns the element at pos and moves pos on; a null pos ends the loop, so an
        // empty list gives no texts.
        for (POSITION pos = list_->GetHeadPosition(); pos;) {
            const VARIANT* item = list_->GetNext(pos);
            // An element that is no association becomes "?", so a number or null left in the list
            // makes the comparison fail instead of going unnoticed.
            auto* association = static_cast<CXAssociation*>(VariantToObject(*item, RUNTIME_CLASS(CXAssociation)));
            out.push_back(association ? N(association->KeyText()) + "=" +
                                            vesk::Utf16ToUtf8(StringFromVariant(association->Value(), u""))
                                      : std::string("?"));
        }
        return out;
    }
    // Runs the dialog with `application`; at opening the combo's entries and
    // the parameters shown are noted, then the combo gets `typed` and the
    // parameters `parameters`, and OK is pressed.
    void Run(const std::string& application, const std::string& typed, const std::string& parameters)
    {
        CChooseApplication dialog(list_);
        dialog.m_application = W(application);
        // Registered before DoModal, which blocks until the callback has pressed OK.
        modal_step::WhenUp(ChooseDialog, [&](HWND d) {
            const HWND combo = ::GetDlgItem(d, CChooseApplication::IDC_APPLICATION);
            entries_ = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
            shownParameters_ = Text(d, CChooseApplication::IDC_PARAMETERS);
            browseEnabled_ = ::IsWindowEnabled(::GetDlgItem(d, CChooseApplication::IDC_BROWSE)) != FALSE;
            ::SetWindowText(combo, vesk::Utf8ToUtf16(typed).c_str());
            ::SetDlgItemText(d, CChooseApplication::IDC_PARAMETERS, vesk::Utf8ToUtf16(parameters).c_str());
            // Lets the dialog handle what the two text changes have posted before OK reads the
            // fields.
            dt::PumpUntilIdle();
            ::SendMessage(d, WM_COMMAND, IDOK, 0);
        });
        ended_ = dialog.DoModal();
        // The dialog's windows are gone by now, but its member variables still hold what OK
        // stored.
        chosen_ = N(dialog.m_application) + "|" + N(dialog.m_parameters);
    }
    fs::path root_;
    std::string editor_, viewer_;
    CXList* list_ = nullptr;
    // No combo can report -1 entries, so this value shows that the callback never ran.
    int entries_ = -1;
    std::string shownParameters_, chosen_;
    // Starts true so that the check for a disabled button cannot pass without a real reading.
    bool browseEnabled_ = true;
    INT_PTR ended_ = 0;
};

TEST_F(ChooseApplicationTest, EntriesWithoutAProgramLeaveTheListAndTheWholeTextUpdatesItsEntry)
{
    CWinApp app(u"ChooseApplicationTest");
    Run(viewer_, viewer_, "-v --new");
    EXPECT_EQ(ended_, IDOK);
    EXPECT_EQ(entries_, 2);
    EXPECT_EQ(shownParameters_, "-v") << "the given program's entry is selected";
    EXPECT_FALSE(browseEnabled_) << "no filter, no browsing";
    // Three of the five elements are gone, and the viewer's entry is changed in place: it keeps
    // its position behind the editor.
    EXPECT_EQ(Pairs(), (std::vector<std::string>{editor_ + "=-e", viewer_ + "=-v --new"}));
    EXPECT_EQ(chosen_, viewer_ + "|-v --new");
}

TEST_F(ChooseApplicationTest, OkWithTheStartOfAnEntrysTextAddsANewProgramAtTheHead)
{
    CWinApp app(u"ChooseApplicationTest");
    // Cuts the last two characters, so ".../viewer" becomes ".../view": the start of an entry's
    // text, but not the whole of it.
    const std::string prefix = viewer_.substr(0, viewer_.size() - 2);
    Run(viewer_, prefix, "-p");
    EXPECT_EQ(entries_, 2);
    EXPECT_EQ(Pairs(), (std::vector<std::string>{prefix + "=-p", editor_ + "=-e", viewer_ + "=-v"}));
}

TEST_F(ChooseApplicationTest, AProgramTheListDoesNotHoldJoinsItsHeadAtOpening)
{
    CWinApp app(u"ChooseApplicationTest");
    // This file is never created, yet its entry joins the list: the program passed in is not
    // dropped for being absent.
    const std::string other = (root_ / "other").string();
    Run(other, other, "-o");
    EXPECT_EQ(entries_, 3);
    // One entry for the new program, not two: it was added at opening, and OK with its whole text
    // then only set its parameters to "-o".
    EXPECT_EQ(Pairs(), (std::vector<std::string>{other + "=-o", editor_ + "=-e", viewer_ + "=-v"}));
}

} // namespace
