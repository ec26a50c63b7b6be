// Message boxes: every button set answered through the test hook, the
// default button and Escape by injected keys, modality, icons and bad
// arguments.
#include "tests/platform/win/controls/StdControlsFixture.h"

using namespace stdctl;
namespace mt = vesk::dialogs::test;

namespace {

// Tests here install a hook that runs while the box is up and whose return value decides how it
// ends: a button id answers the box at once, while 0 leaves it open for keys already injected.
class MsgBox : public ControlTest {
protected:
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference, and those are gone by now, so a
        // hook left installed would reach into a dead stack frame when the next box opens.
        mt::SetMessageBoxHook(nullptr);
        ControlTest::TearDown();
    }
};

TEST_F(MsgBox, EveryButtonSetAnswersEachOfItsButtons)
{
    struct Set {
        UINT type;
        std::vector<int> ids;
    } sets[] = {
        {MB_OK, {IDOK}},
        {MB_OKCANCEL, {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, {IDYES, IDNO}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
        {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
    };
    for (const Set& set : sets) {
        // One box per button: MB_YESNOCANCEL opens three times, answered IDYES, IDNO and IDCANCEL
        // in turn.
        for (int want : set.ids) {
            int buttons = 0;
            std::u16string seenText, seenCaption;
            UINT seenType = 0;
            bool ownerDisabled = false;
            mt::SetMessageBoxHook([&](HWND box, LPCWSTR text, LPCWSTR caption, UINT type) {
                // Probes ids outside the set as well, so a surplus button fails the count:
                // MB_YESNO must give exactly 2.
                for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE, IDHELP})
                    if (GetDlgItem(box, id)) ++buttons;
                seenText = text;
                seenCaption = caption;
                seenType = type;
                // Sampled inside the hook because the owner is disabled just while the box runs;
                // after the return it must be enabled again.
                ownerDisabled = !IsWindowEnabled(host);
                return want;
            });
            EXPECT_EQ(MessageBox(host, u"Save changes?", u"Vesk", set.type | MB_ICONQUESTION), want) << set.type;
            EXPECT_EQ(buttons, static_cast<int>(set.ids.size())) << set.type;
            EXPECT_EQ(seenText, u"Save changes?");
            EXPECT_EQ(seenCaption, u"Vesk");
            EXPECT_EQ(seenType, set.type | MB_ICONQUESTION);
            EXPECT_TRUE(ownerDisabled);
            EXPECT_TRUE(IsWindowEnabled(host));
        }
    }
}

TEST_F(MsgBox, DefaultButtonEnterAndEscapeByKeys)
{
    struct Case {
        UINT type;
        std::vector<UINT> keys;
        int want;
    } cases[] = {
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_RETURN}, IDCANCEL},
        {MB_OKCANCEL, {VK_RETURN}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {VK_ESCAPE}, IDCANCEL},
        {MB_OK, {VK_ESCAPE}, IDOK},                                 // Escape on OK alone answers OK
        {MB_YESNO | MB_DEFBUTTON2, {VK_ESCAPE, VK_RETURN}, IDNO},   // Escape does nothing without Cancel
        {MB_YESNO, {VK_TAB, VK_RETURN}, IDNO},                      // Tab moves to No, which becomes default
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON4, {VK_RETURN}, IDABORT}, // no fourth button: the first
    };
    for (const Case& c : cases) {
        HWND focusAtStart = nullptr;
        mt::SetMessageBoxHook([&](HWND box, LPCWSTR, LPCWSTR, UINT) {
            focusAtStart = GetFocus();
            // Focus has to be inside the box before the keys are injected, or they would go to
            // another window.
            EXPECT_TRUE(IsChild(box, focusAtStart));
            for (UINT k : c.keys) dt::Press(k);
            // 0 gives no answer, so the box stays up and has to be ended by the keys. That is why
            // the Escape case on MB_YESNO adds Enter, which then picks No.
            return 0;
        });
        EXPECT_EQ(MessageBox(host, u"Question", u"Title", c.type), c.want) << std::hex << c.type;
    }
    // Mnemonics answer too.
    mt::SetMessageBoxHook([&](HWND, LPCWSTR, LPCWSTR, UINT) {
        // Alt+N must pick No although Yes is the default button here.
        dt::Press('N', false, false, true);
        return 0;
    });
    EXPECT_EQ(MessageBox(host, u"Really?", u"Title", MB_YESNO), IDNO);
}

TEST_F(MsgBox, TaskModalWithoutOwnerStopsTheThreadsWindowsAndIconsShow)
{
    bool hostDisabled = false;
    HWND iconShown = nullptr;
    std::u16string caption;
    mt::SetMessageBoxHook([&](HWND box, LPCWSTR, LPCWSTR c, UINT) {
        hostDisabled = !IsWindowEnabled(host);
        // Walks the box's children for a static control of icon type. The mask strips the other
        // style bits, and a control without an icon set does not count.
        for (HWND ch = GetWindow(box, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT))
            if ((GetWindowLong(ch, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && SendMessage(ch, STM_GETICON, 0, 0)) iconShown = ch;
        caption = c;
        return IDOK;
    });
    EXPECT_EQ(MessageBox(nullptr, u"Disk full", nullptr, MB_OK | MB_ICONERROR | MB_TASKMODAL), IDOK);
    EXPECT_TRUE(hostDisabled);
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_NE(iconShown, nullptr);
    EXPECT_EQ(caption, u"Error"); // the caption Windows gives a box without one
    // MessageBoxIndirect with a help button calls back instead of closing.
    static int helped = 0;
    // The callback is a plain function pointer and its lambda cannot capture, hence a static
    // counter. The reset keeps a repeated run in the same process from starting at 1.
    helped = 0;
    MSGBOXPARAMS p{};
    p.cbSize = sizeof p;
    p.hwndOwner = host;
    p.lpszText = u"With help";
    p.lpszCaption = u"Help";
    p.dwStyle = MB_OKCANCEL | MB_HELP;
    p.lpfnMsgBoxCallback = [](HELPINFO*) { ++helped; };
    mt::SetMessageBoxHook([&](HWND box, LPCWSTR, LPCWSTR, UINT) {
        // BM_CLICK is sent, not posted, so the click is handled before the hook answers IDCANCEL.
        SendMessage(GetDlgItem(box, IDHELP), BM_CLICK, 0, 0);
        return IDCANCEL;
    });
    EXPECT_EQ(MessageBoxIndirect(&p), IDCANCEL);
    EXPECT_EQ(helped, 1);
}

TEST_F(MsgBox, BadArgumentsFailWithZero)
{
    // This hook would answer IDOK to any box that did open, so a result of 0 shows that the call
    // was refused.
    mt::SetMessageBoxHook([](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; });
    EXPECT_EQ(MessageBoxIndirect(nullptr), 0);
    MSGBOXPARAMS p{};
    // A size that does not match the structure; the error code is read right after the call,
    // before another call can replace it.
    p.cbSize = 3;
    EXPECT_EQ(MessageBoxIndirect(&p), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MessageBox(reinterpret_cast<HWND>(0x7777), u"x", u"y", MB_OK), 0);
    // A null text is an empty one.
    EXPECT_EQ(MessageBoxEx(host, nullptr, u"Empty", MB_OK, 0), IDOK);
}

} // namespace
