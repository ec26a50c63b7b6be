/*
 * Checks that a subclassed Save button completes the file name in a dialog's name box when the
 * mouse is released over it. The fixture builds a window with an edit box and an OK button, and
 * attaches the CSaveButton to the latter. The button finds the box through the global
 * g_nFileDialogNameControl, so that id is set for the test and put back afterwards. A test sets
 * the extension and the text, sends the release, then reads both the box and the name the button
 * remembers.
 */
#include "controls/CSaveButton.h"

#include "app/shell/GlobalObjects.h"
#include "platform/base/utf.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A dialog stand-in with the common dialog's file-name box and OK button.
class SaveButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedId_ = g_nFileDialogNameControl;
        // Must equal the id that box_ is created with below, or the button finds no name box.
        g_nFileDialogNameControl = 1148;
        dialog_ = ::CreateWindow(u"STATIC", u"save", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                 nullptr);
        box_ = ::CreateWindow(u"EDIT", u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, dialog_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(1148)), nullptr, nullptr);
        ok_ = ::CreateWindow(u"BUTTON", u"Save", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 220, 10, 80, 24, dialog_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), nullptr, nullptr);
        ASSERT_TRUE(dialog_ && box_ && ok_);
        // From here messages sent to ok_ pass through CSaveButton first.
        ASSERT_TRUE(button_.SubclassWindow(ok_));
    }
    void TearDown() override
    {
        // The button object is detached while the window still exists; destroying the parent then
        // takes both children with it.
        button_.UnsubclassWindow();
        ::DestroyWindow(dialog_);
        g_nFileDialogNameControl = savedId_;
    }
    std::string Box() const
    {
        char16_t text[300] = {};
        ::GetWindowText(box_, text, 300);
        return vesk::Utf16ToUtf8(text);
    }
    // Sends the release alone, without a press, in the button's client coordinates. The button is
    // 80 by 24, so (5, 5) lies on it and (200, 5) does not.
    void Release(int x, int y) { ::SendMessage(ok_, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

    int savedId_ = 0;
    HWND dialog_ = nullptr, box_ = nullptr, ok_ = nullptr;
    CSaveButton button_;
};

TEST_F(SaveButtonTest, ATypedNameGainsTheTypesExtensionWhenTheButtonIsReleasedOverIt)
{
    struct Case {
        const char16_t* extension;
        const char16_t* typed;
        const char* after;
    };
    // A name that has an extension is kept, and a trailing dot is not doubled. An empty extension
    // still adds the dot, and a dot in a folder name, as in "dir.d", does not count as an
    // extension.
    const Case cases[] = {
        {u"java", u"Hello", "Hello.java"},
        {u"java", u"Hello.", "Hello.java"},
        {u"java", u"Hello.txt", "Hello.txt"},
        {u"", u"Hello", "Hello."},
        {u"", u"Hello.txt", "Hello.txt"},
        {u"java", u"sub/dir.d/Hello", "sub/dir.d/Hello.java"},
    };
    for (const Case& c : cases) {
        button_.SetExtension(c.extension);
        ::SetWindowText(box_, c.typed);
        Release(5, 5);
        EXPECT_EQ(Box(), c.after) << vesk::Utf16ToUtf8(c.typed);
        EXPECT_EQ(vesk::Utf16ToUtf8(button_.GetTypedName().GetString()), c.after);
    }
}

TEST_F(SaveButtonTest, AReleaseOutsideTheButtonOrWithoutANameBoxChangesNothing)
{
    button_.SetExtension(u"java");
    ::SetWindowText(box_, u"Hello");
    Release(200, 5); // the press began on the button, the mouse left it
    EXPECT_EQ(Box(), "Hello");
    EXPECT_TRUE(button_.GetTypedName().IsEmpty());

    // No child of the window has this id, so the release is on the button but there is nothing to
    // complete.
    g_nFileDialogNameControl = 1152; // another dialog layout: no such box
    Release(5, 5);
    EXPECT_EQ(Box(), "Hello");
    EXPECT_TRUE(button_.GetTypedName().IsEmpty());
}

} // namespace
