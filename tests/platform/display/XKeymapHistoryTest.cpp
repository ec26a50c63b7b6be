// The record of key bindings the GTK back end consults for a key whose
// mapping changed back before the event was read.
#include "platform/display/XKeymapHistory.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace {

using vesk::display::XKeymapHistory;

TEST(XKeymapHistory, AKeyIsNamedByTheBindingInForceAtItsTime)
{
    XKeymapHistory history;
    // Key 8 bound to ñ at 100 and taken back at 105 (as a typing tool does);
    // key 9 bound to a letter with a shifted form at 200, taken back at 200.
    history.Record(100, 8, GDK_KEY_ntilde, GDK_KEY_ntilde);
    history.Record(105, 8, 0, 0);
    history.Record(200, 9, GDK_KEY_eacute, GDK_KEY_Eacute);
    history.Record(200, 9, 0, 0);
    history.Record(300, 8, GDK_KEY_ccedilla, GDK_KEY_Ccedilla);
    struct Case {
        const char* what;
        unsigned keycode;
        std::uint32_t time;
        bool shift;
        unsigned want;
    } cases[] = {
        {"pressed while bound", 8, 102, false, GDK_KEY_ntilde},
        {"pressed in the millisecond it was bound", 8, 100, false, GDK_KEY_ntilde},
        {"pressed in the millisecond it was taken back", 8, 105, false, GDK_KEY_ntilde},
        {"pressed after it was taken back", 8, 106, false, 0},
        {"pressed before any binding", 8, 99, false, 0},
        {"bound and taken back within one millisecond", 9, 200, false, GDK_KEY_eacute},
        {"the shifted value of that binding", 9, 200, true, GDK_KEY_Eacute},
        {"a later binding of the same key", 8, 400, true, GDK_KEY_Ccedilla},
        {"a key never bound", 10, 150, false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(history.KeyvalAt(c.keycode, c.time, c.shift), c.want) << c.what;
}

TEST(XKeymapHistory, TheServerClockWrappingAroundKeepsTheOrder)
{
    XKeymapHistory history;
    history.Record(0xFFFFFFF0u, 8, GDK_KEY_ntilde, GDK_KEY_ntilde);
    history.Record(5, 8, 0, 0);
    EXPECT_EQ(history.KeyvalAt(8, 0xFFFFFFFAu, false), unsigned(GDK_KEY_ntilde));
    EXPECT_EQ(history.KeyvalAt(8, 2, false), unsigned(GDK_KEY_ntilde));
    EXPECT_EQ(history.KeyvalAt(8, 6, false), 0u);
}

TEST(XKeymapHistory, WithoutADisplayNothingIsWatched)
{
    XKeymapHistory history;
    EXPECT_FALSE(history.Start(":9999"));
    EXPECT_EQ(history.KeyvalAt(8, 1, false), 0u);
}

} // namespace
