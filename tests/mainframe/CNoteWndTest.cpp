// The note balloon: its pointer's tip on the point it was given, the body
// above and to the right of it, as wide as the longest line plus one line
// height, painted yellow with a black rim; the first click anywhere takes
// it away (and the object with it).
#include "app/shared/EventScripts.h"
#include "mainframe/CNoteWnd.h"
#include "tests/mainframe/StartedMainFrameFixture.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/region.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CFrameWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// The note's font, measured here on the screen's device context.
struct Measure {
    int widest = 0, height = 0, line = 0;
};

Measure MeasureNote(const std::u16string& text)
{
    HDC dc = ::GetDC(nullptr);
    HFONT font = ::CreateFont(16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS | VARIABLE_PITCH, nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    Measure m;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(u'\n', start);
        const std::u16string part = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        SIZE size{};
        ::GetTextExtentPoint32(dc, part.c_str(), static_cast<int>(part.size()), &size);
        m.widest = std::max(m.widest, static_cast<int>(size.cx));
        m.height += size.cy;
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    SIZE all{};
    ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &all);
    m.line = all.cy;
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
    return m;
}

class NoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = new CFrameWnd;
        ASSERT_TRUE(host_->Create(nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 500)));
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (host_ && ::IsWindow(host_->m_hWnd)) host_->DestroyWindow();
        dt::PumpUntilIdle();
    }
    CFrameWnd* host_ = nullptr;
};

} // namespace

TEST_F(NoteTest, ThePointersTipIsOnThePointAndTheBodyAboveAndRightOfIt)
{
    const struct {
        std::u16string text;
        POINT at;
    } cases[] = {
        {u"Hello", {300, 250}},
        {u"one\nthe longest line of three\nthree", {120, 400}},
        {u"near the left edge", {5, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        CNoteWnd* note = CNoteWnd::Show(CString(std::u16string_view(c.text)), c.at);
        ASSERT_NE(note, nullptr);
        const HWND hwnd = note->m_hWnd;
        dt::PumpUntilIdle();
        EXPECT_TRUE(::IsWindowVisible(hwnd));
        EXPECT_EQ(::GetCapture(), hwnd) << "the first click anywhere must come to the note";

        const Measure m = MeasureNote(c.text);
        const int margin = m.line / 2;
        RECT r;
        ::GetWindowRect(hwnd, &r);
        // As wide as the longest line plus a margin on each side.
        EXPECT_EQ(r.right - r.left, m.widest + 2 * margin);
        // The body, then the pointer one line high below it; the window ends on the point.
        EXPECT_EQ(r.bottom - r.top, m.height + 2 * margin + m.line);
        EXPECT_EQ(r.bottom, c.at.y);
        // The body reaches right of the tip by half its width and a line.
        EXPECT_EQ(r.right - c.at.x, (m.widest + 2 * margin) - (margin + m.widest / 2 - m.line));

        // The tip: the lowest row of the shape touches the point's column and
        // nothing of that row lies more than two pixels away from it.
        HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(::GetWindowRgn(hwnd, shape), ERROR);
        const int bottomRow = r.bottom - r.top - 1, tipX = c.at.x - r.left;
        std::vector<int> inRow;
        for (int x = 0; x < r.right - r.left; ++x)
            if (::PtInRegion(shape, x, bottomRow)) inRow.push_back(x);
        ASSERT_FALSE(inRow.empty());
        EXPECT_LE(std::abs(inRow.front() - tipX), 2) << "lowest row starts at " << inRow.front() << ", tip " << tipX;
        EXPECT_LE(std::abs(inRow.back() - tipX), 2);
        // The body's corners are round: outside the shape.
        EXPECT_FALSE(::PtInRegion(shape, 0, 0));
        EXPECT_TRUE(::PtInRegion(shape, (r.right - r.left) / 2, 1));
        ::DeleteObject(shape);

        ::ReleaseCapture();
        ::DestroyWindow(hwnd);
        dt::PumpUntilIdle();
    }
}

TEST_F(NoteTest, TheBalloonIsYellowWithABlackRimAndBlackText)
{
    CNoteWnd* note = CNoteWnd::Show(u"Build finished", POINT{200, 300});
    ASSERT_NE(note, nullptr);
    const HWND hwnd = note->m_hWnd;
    ::UpdateWindow(hwnd);
    dt::PumpUntilIdle();
    RECT client;
    ::GetClientRect(hwnd, &client);
    const RECT text = note->GetTextRect();
    const int middle = client.right / 2;
    EXPECT_EQ(dt::PixelAt(hwnd, middle, 0), RGB(0, 0, 0)) << "the rim";
    EXPECT_EQ(dt::PixelAt(hwnd, middle, text.top / 2 + 1), RGB(255, 255, 128)) << "the balloon";
    int dark = 0;
    for (int y = text.top; y < text.bottom; ++y)
        for (int x = text.left; x < text.right; ++x)
            if (dt::PixelAt(hwnd, x, y) == RGB(0, 0, 0)) ++dark;
    EXPECT_GT(dark, 20) << "the text";
    ::ReleaseCapture();
    ::DestroyWindow(hwnd);
    dt::PumpUntilIdle();
}

TEST_F(NoteTest, TheFirstClickAnywhereTakesTheNoteAway)
{
    const struct {
        const char* where;
        bool onNote;
        bool twice;
    } cases[] = {
        {"on the note", true, false},
        {"elsewhere, while the note holds the mouse", false, false},
        {"a double click on the note", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        CNoteWnd* note = CNoteWnd::Show(u"Click me", POINT{300, 300});
        ASSERT_NE(note, nullptr);
        const HWND hwnd = note->m_hWnd;
        dt::PumpUntilIdle();
        RECT r;
        ::GetWindowRect(hwnd, &r);
        const HWND target = c.onNote ? hwnd : host_->m_hWnd;
        const POINT at = c.onNote ? POINT{(r.right - r.left) / 2, 5} : POINT{20, 20};
        if (c.twice) dt::DoubleClick(target, at);
        else dt::Click(target, at);
        dt::PumpUntilIdle();
        EXPECT_FALSE(::IsWindow(hwnd));
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

namespace {

class ScriptNoteTest : public StartedMainFrameFixture {};

} // namespace

TEST_F(ScriptNoteTest, AScriptShowsANoteAtAPointAndNothingAtANumber)
{
    const struct {
        const char* position; // script expression
        bool shown;
    } cases[] = {
        {"Host.newPoint(320, 240)", true},
        {"5", false},
        {"null", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // A file of its own for each: the program keeps scripts it has run.
        const std::string name = "note" + std::to_string(++n) + ".script";
        MakeFile(name, std::string("!!script\nfunction OnEvent() {\n"
                                            "  var r = Application.showNoteWindow('From a script', ") +
                                    c.position + ", 0, 0);\n  return typeof r;\n}\n!!/script\n");
        VARIANT result;
        VariantInit(&result);
        ASSERT_TRUE(RunEventScript(CString(vesk::Utf8ToUtf16(N(name)).c_str()), &result, nullptr));
        // Always empty.
        ASSERT_EQ(V_VT(&result), VT_BSTR);
        EXPECT_EQ(std::u16string(result.bstrVal), u"undefined");
        VariantClear(&result);
        dt::PumpUntilIdle();
        auto* note = dynamic_cast<CNoteWnd*>(CWnd::FromHandlePermanent(::GetCapture()));
        EXPECT_EQ(note != nullptr, c.shown);
        if (!note) continue;
        RECT r;
        note->GetWindowRect(&r);
        EXPECT_EQ(r.bottom, 240);
        EXPECT_LT(r.left, 320);
        EXPECT_GT(r.right, 320);
        // The note goes with the main window's thread's first click.
        dt::Click(note->m_hWnd, POINT{2, 2});
        dt::PumpUntilIdle();
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}
