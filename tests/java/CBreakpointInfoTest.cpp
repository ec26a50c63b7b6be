// The breakpoint dialog without a program around it: the count as typed is
// read like the C library reads a decimal number (held within 32 bits); the
// dialog opens with the breakpoint's settings, the handler's check boxes
// follow the handler text, OK writes every setting back, and Remove of a
// breakpoint whose mark has gone leaves it registered and the dialog open.
#include "java/CBreakpointInfo.h"

#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "scripting/objects/ScriptingLifecycle.h"
#include "scriptobjects/data/CXBreakpoint.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace dt = vesk::display::test;

namespace {

// Blanks before the sign are skipped, but a blank after it ends the number, so "- 4" has no digits
// to read and gives 0. "0012" gives 12: a leading zero does not switch to octal, which would give
// 10.
TEST(BreakpointCount, TypedCountsReadAsTheirLeadingDecimalNumber)
{
    struct Case {
        const char16_t* text;
        // The two eleven-digit texts must stop at the 32-bit limits even where long is wider. Cut
        // down to its low 32 bits, 99999999999 would come out as 1215752191.
        long count;
    } cases[] = {
        {u"12abc", 12},      {u"", 0},        {u"abc", 0},          {u"-5", -5},
        {u"  +7 x", 7},      {u"99999999999", INT_MAX},             {u"-99999999999", INT_MIN},
        {u"0012", 12},       {u"- 4", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBreakpointInfo::ParseCount(c.text), c.count) << vesk::Utf16ToUtf8(c.text);
}

// Gives null until the window in front is titled exactly "Breakpoint". The buffer starts zeroed,
// so with no window in front the comparison is against an empty text and fails.
HWND BreakpointDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t text[32] = {};
    if (dialog) ::GetWindowText(dialog, text, 32);
    return std::u16string(text) == u"Breakpoint" ? dialog : nullptr;
}

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
bool Checked(HWND dialog, int id) { return ::SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
std::string Text(HWND dialog, int id)
{
    char16_t text[256] = {};
    ::GetDlgItemText(dialog, id, text, 256);
    return vesk::Utf16ToUtf8(text);
}

class BreakpointInfoTest : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(BreakpointInfoTest, TheDialogShowsTheSettingsAndOkWritesThemBack)
{
    CWinApp app(u"BreakpointInfoTest");
    // The active flag is not set here, so the ticked box expected below comes from the
    // constructor's default.
    auto* breakpoint = new CXBreakpoint(u"/nowhere/Tool.java", u"bp1");
    breakpoint->m_count = 3;
    breakpoint->m_useHandler = true;
    // Filled while the dialog is up, since its controls can only be asked then, and compared after
    // DoModal has returned.
    struct {
        bool active, useChecked, useEnabled, editEnabled;
        std::string count, handler;
        bool useEnabledTyped, editEnabledTyped, useCheckedCleared;
    } seen{};
    {
        // The inner block destroys the dialog before the test releases the breakpoint it was
        // given.
        CBreakpointInfo dialog(breakpoint);
        // The step has to be arranged before DoModal, which does not return until the dialog
        // closes. It must therefore end by sending IDOK or IDCANCEL.
        modal_step::WhenUp(BreakpointDialog, [&](HWND d) {
            seen.active = Checked(d, CBreakpointInfo::IDC_ACTIVE);
            seen.useChecked = Checked(d, CBreakpointInfo::IDC_USE_HANDLER);
            seen.useEnabled = Enabled(d, CBreakpointInfo::IDC_USE_HANDLER);
            seen.editEnabled = Enabled(d, CBreakpointInfo::IDC_EDIT_HANDLER);
            seen.count = Text(d, CBreakpointInfo::IDC_COUNT);
            ::SetDlgItemText(d, CBreakpointInfo::IDC_HANDLER, u"/handlers/Hit.script");
            dt::PumpUntilIdle();
            seen.useEnabledTyped = Enabled(d, CBreakpointInfo::IDC_USE_HANDLER);
            seen.editEnabledTyped = Enabled(d, CBreakpointInfo::IDC_EDIT_HANDLER);
            // Cleared again and typed once more: the checks keep their state.
            ::SetDlgItemText(d, CBreakpointInfo::IDC_HANDLER, u"");
            dt::PumpUntilIdle();
            // Both halves matter: without a handler text the box is greyed, yet its tick stays.
            seen.useCheckedCleared = Checked(d, CBreakpointInfo::IDC_USE_HANDLER) && !Enabled(d, CBreakpointInfo::IDC_USE_HANDLER);
            ::SetDlgItemText(d, CBreakpointInfo::IDC_HANDLER, u"/handlers/Hit.script");
            ::SendDlgItemMessage(d, CBreakpointInfo::IDC_ACTIVE, BM_SETCHECK, BST_UNCHECKED, 0);
            ::SetDlgItemText(d, CBreakpointInfo::IDC_COUNT, u"12abc");
            ::SendMessage(d, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_TRUE(seen.active);
    EXPECT_TRUE(seen.useChecked);
    EXPECT_FALSE(seen.useEnabled) << "no handler text yet";
    EXPECT_FALSE(seen.editEnabled);
    EXPECT_EQ(seen.count, "3");
    EXPECT_TRUE(seen.useEnabledTyped);
    EXPECT_TRUE(seen.editEnabledTyped);
    EXPECT_TRUE(seen.useCheckedCleared);
    EXPECT_FALSE(breakpoint->m_active);
    // The typed "12abc" is stored as 12, replacing the 3 set at the start.
    EXPECT_EQ(breakpoint->m_count, 12);
    // Still true because clearing the text never took the tick away.
    EXPECT_TRUE(breakpoint->m_useHandler);
    EXPECT_EQ(vesk::Utf16ToUtf8(std::u16string(breakpoint->m_strHandler.View())), "/handlers/Hit.script");
    breakpoint->Release();
}

TEST_F(BreakpointInfoTest, RemoveOfABreakpointWhoseMarkHasGoneKeepsItAndTheDialog)
{
    CWinApp app(u"BreakpointInfoTest");
    auto* breakpoint = new CXBreakpoint(u"/nowhere/Gone.java", u"bp7");
    RegisterScriptBreakpoint(breakpoint->Registered(), u"/nowhere/Gone.java", u"bp7");
    // Starts false, so the test fails if the step never runs.
    bool openAfterRemove = false;
    {
        CBreakpointInfo dialog(breakpoint);
        modal_step::WhenUp(BreakpointDialog, [&](HWND d) {
            ::SendMessage(d, WM_COMMAND, CBreakpointInfo::IDC_REMOVE, 0);
            dt::PumpUntilIdle();
            // IsWindow comes first because Remove could have destroyed the window behind this
            // handle.
            openAfterRemove = ::IsWindow(d) && ::IsWindowVisible(d);
            ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        });
        // IDCANCEL shows that the step's own cancel ended the dialog, not Remove.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_TRUE(openAfterRemove);
    auto listed = GetScriptBreakpoints(u"/nowhere/Gone.java");
    EXPECT_EQ(listed.size(), 1u);
    // Each listed entry carries a reference that the caller has to give back.
    for (auto& [name, entry] : listed) entry->Release();
    // Success here confirms the entry was still registered, and takes it out so that later tests
    // do not find it.
    EXPECT_TRUE(UnregisterScriptBreakpoint(u"/nowhere/Gone.java", u"bp7"));
    breakpoint->Release();
}

} // namespace
