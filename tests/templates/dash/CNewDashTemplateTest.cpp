// The new-template dialog as scripts open it through the Dialog object: the
// proposed name, the caption, the answers as an object whose two members
// come in a fixed order, texts kept as typed (line breaks, empty texts), a
// cancel that answers nothing, and the size the user gave it kept for the
// next time.
#include "templates/dash/CNewDashTemplate.h"

#include "scriptobjects/ui/CXDialog.h"

#include "platform/base/thread.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/com/oaidl.h"
#include "platform/com/oleauto.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "tests/platform/base/ScopedTestState.h"
#include "tests/scriptobjects/ui/ChoiceDialogScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace dt = vesk::display::test;
using D = CNewDashTemplate;

// Each row pairs the type text with the expected name. In "html/page" the text after the slash
// starts with p, so the name is "p1". "a/bc/d" gives "b1", which shows that the first slash counts
// and not the last. "a/" has nothing after its slash, so the digit stands alone.
TEST(NewDashTemplateName, TheProposalIsUntitledOrTheLetterAfterTheFirstSlash)
{
    const struct {
        const char16_t* typeText;
        const char16_t* proposed;
    } cases[] = {
        {u"", u""},
        {u"x", u"Untitled"},
        {u"a/b", u"b1"},
        {u"html/page", u"p1"},
        {u"a/bc/d", u"b1"},
        {u"/", u"1"},
        {u"a/", u"1"},
    };
    // The cast to a string object makes this compare characters; two bare pointers would compare
    // addresses.
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(CNewDashTemplate::ProposedName(c.typeText).View()), c.proposed)
            << vesk::Utf16ToUtf8(c.typeText);
}

// Fixture for the modal dialog. Open arms a step, then makes the scripting call, which returns
// once the dialog has closed. The step therefore runs inside that call and has to close the dialog
// itself, or the test would hang. What the step reads goes into locals of the test, and the test
// checks them after Open returns.
class NewDashTemplateDialog : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Disarmed before the queue is pumped: the steps capture locals of the test body by
        // reference, and those are gone by now.
        modal_step::Disarm();
        dt::PumpUntilIdle();
        // The object was made with new and is given up through its reference count, not with
        // delete. FALSE asks for the interface without adding a reference, so this Release drops
        // the one from its creation.
        if (dialogs_) dialogs_->GetIDispatch(FALSE)->Release();
    }
    // The Dialog member's answer; `step` acts on the dialog once it is up.
    VARIANT Open(const std::u16string& title, const std::u16string& typeText,
                 std::function<void(CNewDashTemplate&)> step)
    {
        // Armed before the call below, since that call blocks until the dialog closes. The first
        // function finds the window, the second hands it to the step as the dialog object.
        modal_step::WhenUp(
            [] {
                // The dialog is this thread's one top-level window of its class.
                HWND found = nullptr;
                ::EnumThreadWindows(
                    ::GetCurrentThreadId(),
                    [](HWND window, LPARAM out) -> BOOL {
                        // FromHandlePermanent gives null for a window without an attached CWnd,
                        // and the cast keeps that null, so foreign windows and other dialogs are
                        // both passed over by returning TRUE.
                        if (!dynamic_cast<CNewDashTemplate*>(CWnd::FromHandlePermanent(window))) return TRUE;
                        *reinterpret_cast<HWND*>(out) = window;
                        // Ends the enumeration at the match. Without a match `found` stays null.
                        return FALSE;
                    },
                    reinterpret_cast<LPARAM>(&found));
                return found;
            },
            [step](HWND window) { step(*dynamic_cast<CNewDashTemplate*>(CWnd::FromHandlePermanent(window))); });
        // Made on first use and kept, so a test that opens the dialog twice goes through one
        // object.
        if (!dialogs_) dialogs_ = new CXDialog;
        return dialogs_->DefineDashTemplateProperties(title.c_str(), typeText.c_str());
    }
    static std::u16string Text(CWnd& dialog, int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return std::u16string(text.View());
    }
    // A member's DISPID (case as written) and its string value.
    static std::pair<DISPID, std::u16string> Member(IDispatch* object, const char16_t* name)
    {
        // GetDispID with a case rule exists on IDispatchEx and not on plain IDispatch, hence the
        // query. Failing it gives -1 and "?".
        IDispatchEx* ex = nullptr;
        if (FAILED(object->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&ex))) || !ex) return {-1, u"?"};
        BSTR n = SysAllocString(name);
        DISPID id = -1;
        ex->GetDispID(n, fdexNameCaseSensitive, &id);
        SysFreeString(n);
        VARIANT v;
        VariantInit(&v);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // "?" means that no string could be read, which keeps a failure apart from a member that
        // holds an empty text. A null BSTR counts as empty.
        std::u16string text = u"?";
        if (SUCCEEDED(ex->InvokeEx(id, 0x400, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr)) && v.vt == VT_BSTR)
            text = v.bstrVal ? v.bstrVal : u"";
        // Frees the BSTR, which has been copied into `text` by now.
        VariantClear(&v);
        // Gives back the reference from QueryInterface. The reference count that the OK test
        // checks at its end depends on this.
        ex->Release();
        return {id, text};
    }

    // Null until the first Open; TearDown releases it.
    CXDialog* dialogs_ = nullptr;
};

TEST_F(NewDashTemplateDialog, OKAnswersTheTypedNameAndDescriptionInThatOrder)
{
    const struct {
        const char16_t* typed;
        const char16_t* description;
    } cases[] = {
        {u"site/index", u"The home page\r\nof the site"},
        {u"", u""}, // nothing is checked: empty texts are answers too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.typed));
        // Filled by the step while the dialog is up, because the controls are gone once Open
        // returns.
        std::u16string caption, proposed;
        VARIANT result = Open(u"New page template", u"html/page", [&](CNewDashTemplate& dialog) {
            CString shown;
            dialog.GetWindowText(shown);
            caption = std::u16string(shown.View());
            proposed = Text(dialog, D::IDC_NAME);
            // Replaces the proposal, which was read just before; the other way round `proposed`
            // would hold the typed text.
            dialog.SetDlgItemText(D::IDC_NAME, c.typed);
            dialog.SetDlgItemText(D::IDC_DESCRIPTION, c.description);
            ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(caption, u"New page template");
        EXPECT_EQ(proposed, u"p1");
        // An assertion that stops the test, since pdispVal has a meaning only under this type.
        ASSERT_EQ(result.vt, VT_DISPATCH);
        const auto fileName = Member(result.pdispVal, u"fileName");
        const auto description = Member(result.pdispVal, u"description");
        // DISPIDs 0 and 1 pin the order of the two members, not just their names.
        EXPECT_EQ(fileName.first, 0);
        EXPECT_EQ(fileName.second, c.typed);
        EXPECT_EQ(description.first, 1);
        EXPECT_EQ(description.second, c.description);
        // The script holds the only reference.
        EXPECT_EQ(result.pdispVal->Release(), 0u);
    }
}

TEST_F(NewDashTemplateDialog, EscapeAndTheCloseBoxAnswerNothing)
{
    const struct {
        const char* how;
        std::function<void(CNewDashTemplate&)> close;
    } cases[] = {
        {"escape",
         [](CNewDashTemplate& dialog) {
             // The key goes to the focused window, so the focus is put on a control of the dialog
             // first. The pump afterwards lets the key be handled; the close box case needs none,
             // as SendMessage returns after the window has handled the message.
             dialog.GetDlgItem(D::IDC_NAME)->SetFocus();
             dt::Press(VK_ESCAPE);
             choice_script::PumpThrough(dialog);
         }},
        {"close box", [](CNewDashTemplate& dialog) { ::SendMessage(dialog.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Proves that the step ran. A call that returned an empty answer without opening the
        // dialog would otherwise pass the last check. `name` starts as "?" for the same reason.
        bool shown = false;
        // No title keeps the dialog's own caption; no type text, no name.
        std::u16string name = u"?", caption;
        VARIANT result = Open(u"", u"", [&](CNewDashTemplate& dialog) {
            shown = true;
            CString shownCaption;
            dialog.GetWindowText(shownCaption);
            caption = std::u16string(shownCaption.View());
            name = Text(dialog, D::IDC_NAME);
            // Text is typed before the cancel to show that it is dropped and does not reach the
            // answer.
            dialog.SetDlgItemText(D::IDC_NAME, u"typed");
            c.close(dialog);
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(caption, u"Define a new Dash Template");
        EXPECT_EQ(name, u"");
        EXPECT_EQ(result.vt, VT_EMPTY);
    }
}

TEST_F(NewDashTemplateDialog, OversizedAndOddTextsAreShownAndAnsweredAsTheyAre)
{
    // A caption of 100000 characters with a line break in its middle, at index 50000.
    std::u16string huge(100000, u'w');
    huge[50000] = u'\n';
    std::u16string proposed;
    size_t captionLength = 0;
    VARIANT result = Open(huge, u"a/\u00e9x", [&](CNewDashTemplate& dialog) {
        proposed = Text(dialog, D::IDC_NAME);
        CString caption;
        dialog.GetWindowText(caption);
        captionLength = static_cast<size_t>(caption.GetLength());
        // The 5000 characters have to come back whole, so neither the field nor the answer may cut
        // them.
        dialog.SetDlgItemText(D::IDC_NAME, CString(std::u16string(5000, u'n').c_str()));
        // Looks like a relative and an absolute path, yet must come back character for character.
        dialog.SetDlgItemText(D::IDC_DESCRIPTION, u"..\\x\r\n/abs");
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    });
    // The letter after the slash is é, so the rule that gives "p1" gives "é1" here.
    EXPECT_EQ(proposed, u"\u00e91");
    // How much of the long title the caption keeps is left open; it just may not end up empty.
    EXPECT_GT(captionLength, 0u);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    EXPECT_EQ(Member(result.pdispVal, u"fileName").second, std::u16string(5000, u'n'));
    EXPECT_EQ(Member(result.pdispVal, u"description").second, u"..\\x\r\n/abs");
    result.pdispVal->Release();
}

TEST_F(NewDashTemplateDialog, ASizeGivenBeforeOKComesBackWithTheDescriptionGrown)
{
    // The settings the placement is kept in.
    TempFolder folder("dash-dialog");
    // An application object of the test's own, so that its settings file can be pointed into the
    // temporary folder. It is declared after the folder and so is destroyed before it.
    struct SettingsApp : CWinApp {};
    auto app = std::make_unique<SettingsApp>();
    // MFC keeps this name as a heap string that the application frees, so the old one is freed and
    // the new one comes from _wcsdup. A literal or a borrowed pointer would not do.
    free(const_cast<LPTSTR>(app->m_pszProfileName));
    app->m_pszProfileName = _wcsdup(vesk::Utf8ToUtf16(folder.Path() + "/settings.ini").c_str());
    auto bounds = [](CWnd& dialog, int id) {
        CRect rect;
        ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, id), &rect);
        // Client coordinates leave out where the dialog stands on the screen, so a difference
        // between two readings comes from the layout alone.
        dialog.ScreenToClient(&rect);
        return rect;
    };
    CRect first, description, ok;
    VARIANT result = Open(u"Sized", u"", [&](CNewDashTemplate& dialog) {
        CRect r;
        dialog.GetWindowRect(&r);
        description = bounds(dialog, D::IDC_DESCRIPTION);
        ok = bounds(dialog, IDOK);
        dialog.MoveWindow(r.left + 10, r.top + 20, r.Width() + 100, r.Height() + 60);
        // Read back after the move, not computed, so `first` holds the rectangle the window really
        // took.
        dialog.GetWindowRect(&first);
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(result.vt, VT_DISPATCH);
    result.pdispVal->Release();
    CRect again, grown, moved;
    result = Open(u"Sized", u"", [&](CNewDashTemplate& dialog) {
        dialog.GetWindowRect(&again);
        grown = bounds(dialog, D::IDC_DESCRIPTION);
        moved = bounds(dialog, IDOK);
        ::SendMessage(dialog.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(result.vt, VT_EMPTY);
    // Compares all four edges, so the position has to come back along with the size.
    EXPECT_EQ(again, first);
    // The dialog grew by 100 by 60. The description takes up all of it in both directions, while
    // the OK button below moves by the same amounts and keeps its width.
    EXPECT_EQ(grown.Width(), description.Width() + 100);
    EXPECT_EQ(grown.Height(), description.Height() + 60);
    EXPECT_EQ(moved.left, ok.left + 100);
    EXPECT_EQ(moved.top, ok.top + 60);
    EXPECT_EQ(moved.Width(), ok.Width());
}

} // namespace
