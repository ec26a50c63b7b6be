// The control pack's process-wide objects: made once, on first use, and the
// same object every time after.
#include "framework/hooks/ControlPackGlobals.h"
#include "tests/framework/hooks/HooksFixture.h"

#include <string>

using ControlPackGlobalsTest = hookstest::HooksTest;

// Checks that the accessors hand out the same value or object on each call. The first test
// compares the clipboard format with what the system gives for its name. The second writes to the
// layout map and the day names through one call and reads them back through the next. Both outlive
// the test, so it takes its entries out again.
TEST_F(ControlPackGlobalsTest, TheShortcutBarFormatIsRegisteredOnceUnderItsName)
{
    const UINT format = OXShortcutBarItemFormat();
    EXPECT_GE(format, 0xC000u);  // a registered format, not a standard one
    EXPECT_EQ(OXShortcutBarItemFormat(), format);
    EXPECT_EQ(::RegisterClipboardFormat(u"Shortcut bar child window item"), format);
    TCHAR name[64] = {};
    ASSERT_GT(::GetClipboardFormatName(format, name, 64), 0);
    EXPECT_EQ(std::u16string(name), u"Shortcut bar child window item");
}

TEST_F(ControlPackGlobalsTest, ValuesTakenFromTheSystemAndTheMapsLiveForTheProcess)
{
    EXPECT_EQ(OXButtonFaceColor(), ::GetSysColor(COLOR_BTNFACE));
    OXRefreshButtonFaceColor();
    EXPECT_EQ(OXButtonFaceColor(), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(OXIsWindowsNT4OrLater());

    COXLayoutManagerMap& layouts = OXLayoutManagerMap();
    EXPECT_EQ(&OXLayoutManagerMap(), &layouts);
    EXPECT_EQ(layouts.GetHashTableSize(), 17u);
    const HWND key = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    layouts.SetAt(key, nullptr);
    // Starts non-null, so that the null checked below must have been written by Lookup and not
    // left over.
    COXLayoutManager* found = reinterpret_cast<COXLayoutManager*>(1);
    EXPECT_TRUE(OXLayoutManagerMap().Lookup(key, found));
    EXPECT_EQ(found, nullptr);
    layouts.RemoveKey(key);

    EXPECT_NE(&OXCalendarDayNames(), &OXCalendarMonthNames());
    OXCalendarDayNames().Add(u"Monday");
    EXPECT_EQ(OXCalendarDayNames().GetSize(), 1);
    EXPECT_EQ(OXCalendarMonthNames().GetSize(), 0);
    OXCalendarDayNames().RemoveAll();
}
