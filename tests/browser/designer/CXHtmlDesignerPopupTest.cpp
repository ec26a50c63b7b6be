#include "browser/designer/CXHtmlDesignerPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Key = CXHtmlDesignerPopup::KeyEvent;

TEST(CXHtmlDesignerPopupTest, AReadOnlyGuardBlocksChangingKeysAndGivesTheNoticeOnTheSecond)
{
    std::vector<std::u16string> notices;
    CXHtmlDesignerPopup guard([&](const char16_t* notice) { notices.emplace_back(notice); });
    // Not read-only: nothing is blocked or counted.
    EXPECT_FALSE(guard.BlocksKey(Key::Press, 0));
    EXPECT_FALSE(guard.BlocksKey(Key::Down, 46));
    EXPECT_EQ(guard.BlockedKeys(), 0);

    guard.SetReadOnly(true);
    struct Case {
        Key event;
        unsigned code;
        bool blocked;
    };
    const Case cases[] = {
        {Key::Down, 37, false}, // an arrow moves, it does not change
        {Key::Up, 65, false},   // a letter's release; its press is what counts
        {Key::Press, 0, true},
        {Key::Down, 46, true},  // Delete
        {Key::Up, 8, true},     // Backspace
        {Key::Press, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(guard.BlocksKey(c.event, c.code), c.blocked) << c.code;
    EXPECT_EQ(guard.BlockedKeys(), 4);
    // Once in the guard's life, on the second blocked key.
    EXPECT_EQ(notices, std::vector<std::u16string>{u"ModifyingReadOnlyFile"});

    guard.SetReadOnly(false);
    EXPECT_FALSE(guard.BlocksKey(Key::Press, 0));
    EXPECT_EQ(guard.BlockedKeys(), 4);
}

} // namespace
