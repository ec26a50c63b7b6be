// The keyboard members of the Application object against a main window that
// gets injected keys as hardware input: the next key's code when it goes
// down, its negated code when it comes up, the typed character when asked
// to translate, one result for a held key, and nothing after the limit.
#include "scripting/CXApplication.h"

#include "app/shared/MainWndMessaging.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/keyboard.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dispatch_calls;
namespace input = vesk::display::test;

namespace {

class ApplicationKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200)));
        g_pMainFrame = frame;
        input::PumpUntilIdle();
        app = (new CXApplication)->GetIDispatch(FALSE);
    }
    void TearDown() override
    {
        app->Release();
        g_pMainFrame = nullptr;
        frame->DestroyWindow();
        input::PumpUntilIdle();
        CoUninitialize();
    }
    CFrameWnd* frame = nullptr;
    IDispatch* app = nullptr;
};

// What a script reads back, as text: the integer, the character, or "empty".
std::u16string Read(Outcome o)
{
    if (o.value.vt == VT_I4) return std::u16string(vesk::Utf8ToUtf16(std::to_string(o.value.lVal)));
    if (o.value.vt == VT_BSTR) return u"'" + o.Text() + u"'";
    return o.value.vt == VT_EMPTY ? u"empty" : u"?";
}

TEST_F(ApplicationKeys, TheNextKeyAsCodesOrCharacters)
{
    const struct {
        const char* name;
        std::function<void()> keys;
        bool translate;
        std::vector<std::u16string> reads;
    } kRows[] = {
        {"press and release", [] { input::KeyDown('A'); input::KeyUp('A'); }, false, {u"65", u"-65", u"empty"}},
        {"a held key gives one result", [] { input::KeyDown('B'); input::KeyDown('B'); input::KeyDown('B'); input::KeyUp('B'); },
         false, {u"66", u"-66", u"empty"}},
        {"translated: the character", [] { input::Type(u"x"); }, true, {u"'x'", u"empty"}},
        {"translated with Shift", [] { input::Press('Q', true); }, true, {u"'Q'", u"empty"}},
        {"no key at all", [] {}, false, {u"empty"}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        row.keys();
        for (const std::u16string& expected : row.reads)
            EXPECT_EQ(Read(Call(app, u"getNextKey", {Int(100), Bool(row.translate)})), expected);
    }
}

TEST_F(ApplicationKeys, SimulatedKeysReachTheMainWindow)
{
    EXPECT_TRUE(Call(app, u"simulateKeyPress", {Int('C'), Bool(false), Bool(false)}).Bool());
    EXPECT_EQ(Read(Call(app, u"getNextKey", {Int(1000)})), u"67");
    EXPECT_EQ(Read(Call(app, u"getNextKey", {Int(1000)})), u"-67");
    Call(app, u"simulateKeyPressEx", {Str(u"k")});
    EXPECT_EQ(Read(Call(app, u"getNextKey", {Int(1000), Bool(true)})), u"'k'");
    EXPECT_EQ(Read(Call(app, u"getNextKey", {Int(1000)})), u"-75"); // k's release
    // An empty text presses nothing.
    Call(app, u"simulateKeyPressEx", {Str(u"")});
    EXPECT_EQ(Read(Call(app, u"getNextKey", {Int(50)})), u"empty");
}

} // namespace
