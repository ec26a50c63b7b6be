// Key-combination texts: the names of keys, how a text splits into tokens,
// which texts name a key and which a hot key may use.
#include "mainframe/hotkeys/HotkeyText.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CException.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Narrow(std::u16string_view s) { return vesk::Utf16ToUtf8(s); }

TEST(HotkeyTextTest, KeysHaveTheLayoutsNamesAndUnassignedCodesHaveNone)
{
    // The table mixes named keys with codes that have no name, some of which are real keys such as
    // the left Windows key.
    struct Row {
        int vk;
        const char* name;  // "" for none
    } rows[] = {
        {VK_F5, "F5"},           {VK_PRIOR, "Page Up"}, {VK_CONTROL, "Ctrl"}, {VK_SHIFT, "Shift"},
        {VK_MENU, "Alt"},        {'A', "A"},            {'7', "7"},           {VK_SCROLL, "Scroll Lock"},
        {0, ""},                 {VK_LWIN, ""},         {VK_APPS, ""},        {0xA2, ""}, // left Ctrl
        {0x07, ""},              {0xE6, ""},
    };
    for (const Row& row : rows) {
        // Starts with a text that no key has, so the rows without a name prove that the function
        // empties the string and does not just leave it alone.
        CString name = u"unchanged";
        const bool named = GetKeyName(row.vk, name);
        EXPECT_EQ(Narrow(name.View()), row.name) << row.vk;
        EXPECT_EQ(named, *row.name != 0) << row.vk;
        // The way back from name to code is checked only for named keys, since the empty name
        // gives 0 whatever the code was.
        if (*row.name) EXPECT_EQ(KeyCodeFromName(name.View()), static_cast<unsigned>(row.vk)) << row.name;
    }
    // Names compare with case; a name that is no key gives 0, and so does
    // the empty name (a key without a name cannot be written).
    EXPECT_EQ(KeyCodeFromName(u"f5"), 0u);
    EXPECT_EQ(KeyCodeFromName(u"Left Windows"), 0u);
    EXPECT_EQ(KeyCodeFromName(u""), 0u);
}

TEST(HotkeyTextTest, AKeyCodeOutsideTheTableIsRefused)
{
    // The values -1 and 256 lie directly outside the accepted range of 0 to 255.
    for (int vk : {-1, 256, 100000}) {
        CString name;
        bool thrown = false;
        try {
            GetKeyName(vk, name);
        } catch (CException* e) {
            // The exception arrives as a pointer, in the manner of MFC: its class is asked through
            // the runtime class, and the catcher has to release it with Delete.
            thrown = e->IsKindOf(RUNTIME_CLASS(CInvalidArgException));
            e->Delete();
        }
        EXPECT_TRUE(thrown) << vk;
    }
}

TEST(HotkeyTextTest, TokensSplitAtPlusSignsAndKeepTwoWordNames)
{
    // A single space joins two words into one token, but no more than two: "Ctrl Page Up" gives
    // "Ctrl Page" and "Up". Two plus signs in a row leave an empty token between them.
    struct Row {
        std::u16string text;
        std::vector<std::string> tokens;
    } rows[] = {
        {u"Ctrl + Shift + F5", {"Ctrl", "Shift", "F5"}},
        {u"Ctrl+Page Up", {"Ctrl", "Page Up"}},
        {u"Ctrl Page Up", {"Ctrl Page", "Up"}},
        {u"  Alt  +   Num Lock", {"Alt", "Num Lock"}},
        {u"Page  Up", {"Page", "Up"}}, // two spaces: two tokens
        {u"Ctrl++F5", {"Ctrl", "", "F5"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> tokens;
        std::u16string token;
        // The limit of ten tokens ends the loop even if a call failed to move the position
        // forward; the row then fails instead of hanging.
        for (std::size_t pos = 0; pos < row.text.size() && tokens.size() < 10;) {
            // The result is the position where the next call has to start, and the token is handed
            // back through the last argument.
            pos = NextHotkeyToken(row.text, pos, token);
            tokens.push_back(Narrow(token));
        }
        EXPECT_EQ(tokens, row.tokens) << Narrow(row.text);
    }
}

TEST(HotkeyTextTest, ParsingAndValidatingTexts)
{
    // A modifier is recognised in any case, but the key's name must match exactly, so
    // "ctrl+shift+F5" parses and "Ctrl+f5" does not. A letter needs Ctrl or Alt to be valid; Shift
    // alone is enough only when all keys are allowed. F1 and Scroll Lock parse yet stay refused
    // even then.
    struct Row {
        std::u16string text;
        bool parses;
        int modifiers; // 1 Alt, 2 Ctrl, 4 Shift, as parsed
        unsigned key;
        bool valid;    // without "allow all keys"
        bool validAll; // with it
    } rows[] = {
        {u"Ctrl + Shift + F5", true, 6, VK_F5, true, true},
        {u"ctrl+shift+F5", true, 6, VK_F5, true, true},
        {u"CTRL+Shift+F5", true, 6, VK_F5, true, true},
        {u"Ctrl+f5", false, 2, 0, false, false},
        {u"Ctrl+Page Up", true, 2, VK_PRIOR, true, true},
        {u"Ctrl Page Up", false, 0, 0, false, false},
        {u"F5", true, 0, VK_F5, true, true},
        {u"Alt+X", true, 1, 'X', true, true},
        {u"Shift+X", true, 4, 'X', false, true},
        {u"X", true, 0, 'X', false, true},
        {u"F1", true, 0, VK_F1, false, false},
        {u"Ctrl+F1", true, 2, VK_F1, false, false},
        {u"Ctrl+Scroll Lock", true, 2, VK_SCROLL, false, false},
        {u"Scroll Lock", true, 0, VK_SCROLL, false, false},
        {u"Ctrl+Num Lock", false, 2, 0, false, false},
        {u"Ctrl+Shift", false, 6, 0, false, false},
        {u"Ctrl+", false, 2, 0, false, false},
        {u"Ctrl+F5 ", true, 2, VK_F5, true, true},
        {u"", false, 0, 0, false, false},
        {u"Ctrl+Nothing", false, 2, 0, false, false},
        // Two keys of one name: the higher code (the key beside the left
        // Shift), which takes no modifier.
        {u"Ctrl+\\", true, 2, 226, false, false},
        {u"\\", true, 0, 226, false, true},
    };
    for (const Row& row : rows) {
        const CString text(row.text);
        // All outputs start with values the rows do not expect by chance, so a parser that leaves
        // one unset is noticed.
        bool alt = true, ctrl = true, shift = true;
        unsigned key = 99;
        EXPECT_EQ(ParseHotkeyText(text, alt, ctrl, shift, key), row.parses) << Narrow(row.text);
        // Checked for failed texts too: the key must then be 0.
        EXPECT_EQ(key, row.key) << Narrow(row.text);
        // Packs the three flags into one number, so Ctrl and Shift give 2 + 4 = 6. They are
        // compared only after a successful parse; in the other rows the modifiers column is not
        // tested.
        if (row.parses) EXPECT_EQ((alt ? 1 : 0) | (ctrl ? 2 : 0) | (shift ? 4 : 0), row.modifiers) << Narrow(row.text);
        EXPECT_EQ(IsValidHotkeyText(text, false), row.valid) << Narrow(row.text);
        EXPECT_EQ(IsValidHotkeyText(text, true), row.validAll) << Narrow(row.text) << " (all keys)";
    }
}

} // namespace
