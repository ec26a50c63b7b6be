// The drop relays: a drop target that hands every drag event to its window
// as one message with a record on the caller's stack, with its own
// auto-scroll near the window's edges, and a drop source that asks its
// owner window. Real drags are played with injected mouse input.
#include "controlpack/COXSHBDropSource.h"
#include "controlpack/COXSHBDropTarget.h"

#include "platform/base/wintime.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afxole.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// Turns a message id into the short word the logs are compared with. Relay messages and the two
// scroll messages have names of their own; any other id becomes "other", so an unexpected id
// inside the relay ranges would show up in a failed comparison.
std::string Name(UINT message)
{
    switch (message) {
    case UM_SHB_DRAGENTER: return "enter";
    case UM_SHB_DRAGLEAVE: return "leave";
    case UM_SHB_DRAGOVER: return "over";
    case UM_SHB_DRAGSCROLL: return "scroll";
    case UM_SHB_DROP: return "drop";
    case UM_SHB_DROPEX: return "dropex";
    case UM_SHB_GIVEFEEDBACK: return "feedback";
    case UM_SHB_BEGINDRAG: return "begin";
    case UM_SHB_QUERYCONTINUEDRAG: return "query";
    case WM_VSCROLL: return "vscroll";
    case WM_HSCROLL: return "hscroll";
    default: return "other";
    }
}

// A window that answers the relays' messages as it is told: a message with
// an answer gets nonzero and the answer in the record; others get 0.
class CRelayWnd : public CWnd {
public:
    // The presence of a key decides whether a message counts as answered, not its value.
    // UM_SHB_DROP mapped to FALSE still makes WindowProc return 1, with 0 in the record, while a
    // missing key makes it return 0 and leaves the record alone.
    std::map<UINT, LRESULT> answers;
    std::vector<std::string> log;          // names, a run of the same one kept once
    // Copies, because the record belongs to the sender and is gone once the message returns. Each
    // copy is taken before the answer is written, so its nResult shows what the relay sent. The
    // data object pointer in a copy must not be followed later.
    std::vector<SHBDropTargetEvent> targetEvents;
    std::vector<SHBDropSourceEvent> sourceEvents;
    // Asked while the message is being handled, when the data object can still be used. It stays
    // index for index with targetEvents, so a test that clears one must clear the other.
    std::vector<bool> dataHadText;         // per target event: its data offered text
    std::vector<WPARAM> scrolls;           // wParam of WM_VSCROLL / WM_HSCROLL, in order
    // The scroll tests turn this on because they count single questions and leaves. The drop tests
    // leave it off, since the number of "over" messages in a real drag depends on timing.
    bool keepRuns = false;                 // log every message, runs too

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const bool target = message >= UM_SHB_DRAGENTER && message <= UM_SHB_DROPEX;
        const bool source = message >= UM_SHB_GIVEFEEDBACK && message <= UM_SHB_QUERYCONTINUEDRAG;
        // Scroll messages are recorded and stop here. The base class never sees them, so the
        // scroll position stays put and the same edge can be scrolled again and again.
        if (message == WM_VSCROLL || message == WM_HSCROLL) {
            Log(message);
            scrolls.push_back(wParam);
            return 0;
        }
        if (!target && !source) return CWnd::WindowProc(message, wParam, lParam);
        EXPECT_EQ(wParam, 0u) << Name(message);
        Log(message);
        auto it = answers.find(message);
        if (target) {
            auto* e = reinterpret_cast<SHBDropTargetEvent*>(lParam);
            targetEvents.push_back(*e);
            // A leave record carries no data object, so the pointer is tested first and the entry
            // becomes false.
            dataHadText.push_back(e->pDataObject && e->pDataObject->IsDataAvailable(CF_UNICODETEXT));
            if (it != answers.end()) e->nResult = it->second;
        } else {
            auto* e = reinterpret_cast<SHBDropSourceEvent*>(lParam);
            sourceEvents.push_back(*e);
            if (it != answers.end()) e->nResult = it->second;
        }
        // Nonzero tells the relay that nResult holds a decision; 0 sends it to its own default.
        return it != answers.end() ? 1 : 0;
    }
    std::vector<UINT> lastMessages;  // the message of each target event

private:
    // Adds to lastMessages before runs are folded. That list therefore gets one entry per target
    // message even when log keeps a single name for many, which is what lets a test pair
    // lastMessages[i] with targetEvents[i].
    void Log(UINT message)
    {
        if (message >= UM_SHB_DRAGENTER && message <= UM_SHB_DROPEX) lastMessages.push_back(message);
        const std::string name = Name(message);
        if (keepRuns || log.empty() || log.back() != name) log.push_back(name);
    }
};

// Starts a drag of text with the relaying drop source when pressed.
class CSourceWnd : public CRelayWnd {
public:
    COXSHBDropSource dropSource;
    // 0xFFFF stands for "no drag has finished". Drag sets it before pressing and waits until the
    // return value of DoDragDrop has replaced it.
    DROPEFFECT result = 0xFFFF;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The whole drag runs inside this message: DoDragDrop returns when the drop or the cancel
        // is over. The data source can therefore live on the stack, and the mouse steps have to
        // come from a timer that the drag's own message loop serves.
        if (message == WM_LBUTTONDOWN) {
            COleDataSource data;
            const std::u16string text = u"dragged";
            // Counts the terminating zero, which CF_UNICODETEXT requires: 7 characters and the
            // terminator give 8 * 2 = 16 bytes.
            const size_t bytes = (text.size() + 1) * sizeof(char16_t);
            HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
            std::memcpy(::GlobalLock(h), text.c_str(), bytes);
            ::GlobalUnlock(h);
            // The data source takes over the memory handle here, so this function must not free
            // it.
            data.CacheGlobalData(CF_UNICODETEXT, h);
            // Must come before DoDragDrop, because the question whether to begin is already put to
            // the owner inside that call.
            dropSource.SetOwner(this);
            result = data.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, &dropSource);
            return 0;
        }
        return CRelayWnd::WindowProc(message, wParam, lParam);
    }
};

// A timer procedure gets no pointer of the caller's, so the steps reach it through this global. It
// points at the parameter of the running Drag call and is null between drags.
std::vector<std::function<void()>>* g_steps = nullptr;
size_t g_next = 0;
// Plays one step per tick, leaving the drag loop time to handle the injected input in between. The
// index moves on before the step runs, so a tick arriving during a step takes the next one. Ticks
// after the last step do nothing.
void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_steps && g_next < g_steps->size()) (*g_steps)[g_next++]();
}

class SHBDropRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CWinApp>(u"SHBDropRelayTest");
        // The two windows span x 10 to 210 and 300 to 500. They don't overlap, so a point inside
        // one never hits the other.
        ASSERT_TRUE(src.CreateEx(0, nullptr, u"Source", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, nullptr,
                                 nullptr));
        ASSERT_TRUE(dst.CreateEx(0, nullptr, u"Target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 10, 200, 150, nullptr,
                                 nullptr));
        // Registration works on a window handle, so it has to follow CreateEx; TearDown revokes it
        // while that handle still exists.
        ASSERT_TRUE(target.Register(&dst));
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        target.Revoke();
        src.DestroyWindow();
        dst.DestroyWindow();
        dt::PumpUntilIdle();
        // These are statics shared by every drop target in the process. Without putting them back,
        // the short delays of one scroll test would carry over into later tests.
        COleDropTarget::nScrollDelay = savedDelay;
        COleDropTarget::nScrollInterval = savedInterval;
    }
    // Presses on the source (which drags) and plays the steps.
    void Drag(std::vector<std::function<void()>> steps)
    {
        // Successive presses land 16 pixels apart on at least one axis, for example (20,20) then
        // (36,36). That is too far for two quick drags to pair into a double click under the
        // default distance, and the source starts a drag on WM_LBUTTONDOWN alone.
        static const POINT spots[] = {{20, 20}, {36, 36}, {20, 36}, {36, 20}};
        const POINT at = spots[presses++ % 4];
        g_steps = &steps;
        g_next = 0;
        src.result = 0xFFFF;
        // Set before the press, since the press may not return until the drag is over. With no
        // window, the timer belongs to the thread and fires in whichever loop is pumping; the
        // returned id is needed to kill it.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, &StepTimer);
        dt::MouseDown(src.m_hWnd, at);
        // Waits for both conditions: a drag can end before its last step, and the last step can
        // run before the drag has returned. With no steps the first holds at once, so the result
        // alone is awaited. A drag that hangs fails after 3000 ms.
        EXPECT_TRUE(dt::PumpUntil([&] { return g_next == steps.size() && src.result != 0xFFFF; }, 3000));
        ::KillTimer(nullptr, timer);
        // The vector dies with this call, so the global must not outlive it.
        g_steps = nullptr;
        if (::GetKeyState(VK_LBUTTON) < 0) dt::MouseUp(src.m_hWnd, at);  // a drag that never began
        dt::PumpUntilIdle();
    }
    // The log without the scroll questions every enter and move asks first.
    std::vector<std::string> TargetLog() const
    {
        // Folds runs again after dropping the questions: enter, scroll, over, scroll, over comes
        // out as enter, over. The fold in Log alone can't do that, because the questions stand
        // between the moves.
        std::vector<std::string> out;
        for (const std::string& s : dst.log)
            if (s != "scroll" && (out.empty() || out.back() != s)) out.push_back(s);
        return out;
    }

    std::unique_ptr<CWinApp> app;
    CSourceWnd src;
    CRelayWnd dst;
    COXSHBDropTarget target;
    int presses = 0;
    // Read when the fixture is built, before a test body can change the statics.
    const UINT savedDelay = COleDropTarget::nScrollDelay;
    const UINT savedInterval = COleDropTarget::nScrollInterval;
};

TEST_F(SHBDropRelayTest, TheWindowDecidesEveryDropAndSilenceRefusesIt)
{
    struct Case {
        const char* name;
        std::map<UINT, LRESULT> answers;
        // The effect DoDragDrop must return to the source, which shows that the window's decision
        // travelled all the way back.
        DROPEFFECT expected;
        std::vector<std::string> log;
    };
    // The expected logs show the order of a drop: "dropex" is asked first, and "drop" follows only
    // if that went unanswered. A drag whose last move was refused ends with "leave" on release,
    // and neither drop question is asked.
    const Case cases[] = {
        {"the window takes a copy",
         {{UM_SHB_DRAGENTER, DROPEFFECT_COPY}, {UM_SHB_DRAGOVER, DROPEFFECT_COPY}, {UM_SHB_DROP, TRUE}},
         DROPEFFECT_COPY,
         {"enter", "over", "dropex", "drop"}},
        {"a window that answers nothing refuses", {}, DROPEFFECT_NONE, {"enter", "over", "leave"}},
        {"entering is enough to refuse when moving is not answered",
         {{UM_SHB_DRAGENTER, DROPEFFECT_COPY}}, DROPEFFECT_NONE, {"enter", "over", "leave"}},
        {"a drop answered FALSE drops nothing",
         {{UM_SHB_DRAGENTER, DROPEFFECT_COPY}, {UM_SHB_DRAGOVER, DROPEFFECT_COPY}, {UM_SHB_DROP, FALSE}},
         DROPEFFECT_NONE,
         {"enter", "over", "dropex", "drop"}},
        {"a drop with effect answered by the window ends the drop there",
         {{UM_SHB_DRAGENTER, DROPEFFECT_COPY}, {UM_SHB_DRAGOVER, DROPEFFECT_COPY}, {UM_SHB_DROPEX, DROPEFFECT_MOVE}},
         DROPEFFECT_MOVE,
         {"enter", "over", "dropex"}},
    };
    for (const Case& c : cases) {
        dst.answers = c.answers;
        dst.log.clear();
        dst.targetEvents.clear();
        dst.lastMessages.clear();
        dst.dataHadText.clear();
        // The first step enters at (40,30), the second moves to (60,50) and the third releases
        // there. The two different points let the checks below tell the enter record from the drop
        // record.
        Drag({[&] { dt::MouseMove(dst.m_hWnd, {40, 30}); },
              [&] { dt::MouseMove(dst.m_hWnd, {60, 50}); },
              [&] { dt::MouseUp(dst.m_hWnd, {60, 50}); }});
        EXPECT_EQ(src.result, c.expected) << c.name;
        EXPECT_EQ(TargetLog(), c.log) << c.name;
        // Every record names the window; enter and over carry the data and
        // the client point, the drop the effect the move settled on.
        for (size_t i = 0; i < dst.targetEvents.size(); ++i) {
            const SHBDropTargetEvent& e = dst.targetEvents[i];
            // Picks the message that belongs to record i, since the record itself does not say
            // which event it was sent for.
            const UINT m = dst.lastMessages[i];
            EXPECT_EQ(e.pWnd, &dst) << c.name << " " << Name(m);
            EXPECT_EQ(e.nResult, 0) << "the record comes zeroed: " << c.name << " " << Name(m);
            if (m == UM_SHB_DRAGLEAVE) {
                EXPECT_EQ(e.pDataObject, nullptr) << c.name;
                EXPECT_EQ(e.point, CPoint(0, 0)) << c.name;
            }
            if (m == UM_SHB_DRAGENTER) {
                EXPECT_TRUE(dst.dataHadText[i]) << "the dragged data: " << c.name;
                EXPECT_EQ(e.point, CPoint(40, 30)) << c.name;
                EXPECT_EQ(e.dwKeyState & MK_LBUTTON, static_cast<DWORD>(MK_LBUTTON)) << c.name;
            }
            if (m == UM_SHB_DROP) {
                // Both cases that get as far as "drop" answered the move with a copy, and that
                // settled effect is what the drop must carry.
                EXPECT_EQ(e.dropEffect, DROPEFFECT_COPY) << c.name;
                EXPECT_EQ(e.point, CPoint(60, 50)) << c.name;
                EXPECT_EQ(e.dwKeyState, 0u) << c.name;
            }
            if (m == UM_SHB_DROPEX) {
                EXPECT_EQ(e.dropEffect, DROPEFFECT_COPY) << c.name;
                // The list holds what the source allows. It offered copy and move; only the copy
                // bit is checked here.
                EXPECT_NE(e.dropEffectList & DROPEFFECT_COPY, 0u) << c.name;
            }
        }
    }
}

TEST_F(SHBDropRelayTest, TheSourceAsksItsOwnerAndFallsBackToTheFramework)
{
    dst.answers = {{UM_SHB_DRAGENTER, DROPEFFECT_COPY}, {UM_SHB_DRAGOVER, DROPEFFECT_COPY}, {UM_SHB_DROP, TRUE}};

    // An owner that answers nothing: the framework's own answers carry the drag.
    Drag({[&] { dt::MouseMove(dst.m_hWnd, {40, 30}); }, [&] { dt::MouseUp(dst.m_hWnd, {40, 30}); }});
    EXPECT_EQ(src.result, DROPEFFECT_COPY);
    // Runs are folded in the log, so three entries mean at least three changes of message: the
    // begin, a query and a feedback.
    ASSERT_GE(src.log.size(), 3u);
    EXPECT_EQ(src.log.front(), "begin");
    EXPECT_NE(std::find(src.log.begin(), src.log.end(), "query"), src.log.end());
    EXPECT_NE(std::find(src.log.begin(), src.log.end(), "feedback"), src.log.end());
    EXPECT_EQ(src.sourceEvents.front().pWnd, &src) << "the window the drag starts over";
    // Feedback before the pointer reaches the target may carry another effect, so one record with
    // a copy is enough.
    bool sawCopyFeedback = false;
    for (const SHBDropSourceEvent& e : src.sourceEvents) {
        EXPECT_EQ(e.nResult, 0);
        if (e.dropEffect == DROPEFFECT_COPY) sawCopyFeedback = true;
    }
    EXPECT_TRUE(sawCopyFeedback) << "the owner hears the effect the target offers";

    // An owner that cancels at its first question: nothing is dropped.
    src.answers = {{UM_SHB_QUERYCONTINUEDRAG, DRAGDROP_S_CANCEL}};
    // Cleared so that the drop of the first drag is not counted against the cancelled one.
    dst.log.clear();
    Drag({[&] { dt::MouseMove(dst.m_hWnd, {40, 30}); }, [&] { dt::MouseUp(dst.m_hWnd, {40, 30}); }});
    EXPECT_EQ(src.result, DROPEFFECT_NONE);
    EXPECT_EQ(std::count(dst.log.begin(), dst.log.end(), "drop"), 0);

    // An owner that refuses to begin: no drag at all.
    src.answers = {{UM_SHB_BEGINDRAG, FALSE}};
    dst.log.clear();
    // There is nothing to play: DoDragDrop returns as soon as the owner refuses. The button is
    // still down at that point, and Drag releases it.
    Drag({});
    EXPECT_EQ(src.result, DROPEFFECT_NONE);
    EXPECT_TRUE(dst.log.empty());
}

TEST_F(SHBDropRelayTest, TheSourceWithoutAnOwnerAnswersAsTheFramework)
{
    COXSHBDropSource source;
    // With Escape pressed the framework cancels even though the left button is held. The same
    // Escape is passed again below with an owner that answers S_OK.
    EXPECT_EQ(source.QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source.GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_FALSE(source.OnBeginDrag(nullptr)) << "no button down: nothing to drag with";

    // An owner that answers gets its answer through, whatever the framework would say.
    CRelayWnd owner;
    // The window is never shown. The relays send to its handle directly, so it doesn't have to be
    // visible.
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"Owner", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
    owner.answers = {{UM_SHB_QUERYCONTINUEDRAG, S_OK}, {UM_SHB_GIVEFEEDBACK, S_OK}, {UM_SHB_BEGINDRAG, TRUE}};
    source.SetOwner(&owner);
    // S_OK is 0, yet it counts as an answer because the owner's return value is nonzero. It
    // overrules the cancel that Escape would otherwise bring.
    EXPECT_EQ(source.QueryContinueDrag(TRUE, MK_RBUTTON), S_OK);
    EXPECT_EQ(source.GiveFeedback(DROPEFFECT_MOVE), S_OK);
    EXPECT_TRUE(source.OnBeginDrag(&owner));
    // One record per call, in call order: 0 is the query, 1 the feedback, 2 the begin. The indexes
    // below depend on that.
    ASSERT_EQ(owner.sourceEvents.size(), 3u);
    EXPECT_EQ(owner.sourceEvents[0].bEscapePressed, TRUE);
    EXPECT_EQ(owner.sourceEvents[0].dwKeyState, static_cast<DWORD>(MK_RBUTTON));
    EXPECT_EQ(owner.sourceEvents[1].dropEffect, DROPEFFECT_MOVE);
    EXPECT_EQ(owner.sourceEvents[2].pWnd, &owner);
    owner.DestroyWindow();
}

// A window with scroll ranges on the axes a case gives, answering the
// scroll question with DROPEFFECT_SCROLL.
class ScrollRelayTest : public SHBDropRelayTest {
protected:
    void SetUp() override
    {
        SHBDropRelayTest::SetUp();
        dst.answers = {{UM_SHB_DRAGSCROLL, static_cast<LRESULT>(DROPEFFECT_SCROLL)}};
        dst.keepRuns = true;
    }
    // Gives an axis something to scroll or nothing at all. A range of 0 to 500 with a page of 100
    // leaves room to move; a range of 0 to 0 leaves none, and the relay must then ignore that
    // axis.
    void Ranges(bool horz, bool vert)
    {
        for (int bar : {SB_HORZ, SB_VERT}) {
            const bool on = bar == SB_HORZ ? horz : vert;
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            si.nMin = 0;
            si.nMax = on ? 500 : 0;
            si.nPage = on ? 100 : 0;
            ::SetScrollInfo(dst.m_hWnd, bar, &si, FALSE);
        }
        // Scroll bars that appear take their room from the client area.
        dst.GetClientRect(&client);
    }
    // Read again by every Ranges call. Points measured from the right or bottom edge are only
    // valid after it.
    CRect client;
};

TEST_F(ScrollRelayTest, TheBorderZoneGivesAScrollCodeForTheAxesThatCanScroll)
{
    // The width of the border zone, used to put one case exactly on the zone's inner line.
    const int in = COleDropTarget::nScrollInset;
    struct Case {
        const char* name;
        bool horz, vert;
        CPoint point;  // relative: negative counts from the right or bottom edge
        // The low byte is the vertical part and the high byte the horizontal one, with 0xFF for an
        // axis that does not scroll. The top edge gives 0xFF00, the left edge 0x00FF, the top-left
        // corner 0x0000 and the middle 0xFFFF.
        UINT code;
    };
    const Case cases[] = {
        {"top edge", true, true, {80, 2}, MAKEWORD(SB_LINEUP, 0xFF)},
        {"bottom edge (the inner rectangle's bottom itself)", true, true, {80, -in}, MAKEWORD(SB_LINEDOWN, 0xFF)},
        {"left edge", true, true, {2, 60}, MAKEWORD(0xFF, SB_LINELEFT)},
        {"right edge", true, true, {-3, 60}, MAKEWORD(0xFF, SB_LINERIGHT)},
        {"top-left corner: both parts", true, true, {2, 2}, MAKEWORD(SB_LINEUP, SB_LINELEFT)},
        {"the middle: no scrolling", true, true, {80, 60}, 0xFFFF},
        {"left edge of a window that scrolls only vertically", false, true, {2, 60}, 0xFFFF},
        {"top edge of a window that scrolls only horizontally", true, false, {80, 2}, 0xFFFF},
        {"corner of a window that scrolls only vertically", false, true, {2, -2}, MAKEWORD(SB_LINEDOWN, 0xFF)},
    };
    for (const Case& c : cases) {
        Ranges(c.horz, c.vert);
        // Turns negative values into client coordinates: in a client area 180 wide, x = -3 becomes
        // 177.
        CPoint p(c.point.x < 0 ? client.right + c.point.x : c.point.x,
                 c.point.y < 0 ? client.bottom + c.point.y : c.point.y);
        // The target remembers the zone from call to call, so each case starts from the same
        // state.
        target.OnDragScroll(&dst, 0, CPoint(80, 60));  // start from outside the zone
        const DROPEFFECT answer = target.OnDragScroll(&dst, 0, p);
        EXPECT_EQ(target.GetScrollCode(), c.code) << c.name;
        // The window answers the scroll question the same way each time. The answer falls to none
        // purely because the point or the ranges give no code.
        EXPECT_EQ(answer, c.code == 0xFFFF ? DROPEFFECT_NONE : DROPEFFECT_SCROLL) << c.name;
    }
}

TEST_F(ScrollRelayTest, ScrollingStartsAfterTheDelayThenRepeatsAndOnlyVerticallyInACorner)
{
    Ranges(true, true);
    COleDropTarget::nScrollDelay = 40;
    COleDropTarget::nScrollInterval = 10;
    const CPoint corner(client.right - 2, client.bottom - 2);
    // Taken before the first call in the zone, so the measured time can't come out shorter than
    // the target's own wait.
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(target.OnDragScroll(&dst, 0, corner), DROPEFFECT_SCROLL);
    EXPECT_TRUE(dst.scrolls.empty()) << "not before the delay";
    // Plays the part of the drag loop, which keeps calling while the pointer rests. The target
    // looks at the clock during these calls, so nothing scrolls between them.
    ASSERT_TRUE(dt::PumpUntil([&] {
        target.OnDragScroll(&dst, 0, corner);
        return !dst.scrolls.empty();
    }));
    EXPECT_GT(::GetTickCount() - start, 40u) << "the first scroll waits for the delay";
    // Three messages mean the scroll has repeated at least twice since the first one.
    ASSERT_TRUE(dt::PumpUntil([&] {
        target.OnDragScroll(&dst, 0, corner);
        return dst.scrolls.size() >= 3;
    }));
    for (WPARAM w : dst.scrolls) EXPECT_EQ(w, static_cast<WPARAM>(SB_LINEDOWN));
    EXPECT_EQ(std::count(dst.log.begin(), dst.log.end(), "hscroll"), 0) << "in a corner only the vertical bar";

    // On the left edge alone the horizontal bar scrolls.
    dst.scrolls.clear();
    ASSERT_TRUE(dt::PumpUntil([&] {
        target.OnDragScroll(&dst, 0, CPoint(2, client.Height() / 2));
        return !dst.scrolls.empty();
    }));
    // The log has not been cleared since the corner. Going from there to the left edge stays
    // inside the zone, so no second leave may appear.
    EXPECT_EQ(std::count(dst.log.begin(), dst.log.end(), "leave"), 1) << "one leave on entering the zone, none within it";
    EXPECT_EQ(dst.scrolls.front(), static_cast<WPARAM>(SB_LINELEFT));
}

TEST_F(ScrollRelayTest, EnteringTheZoneLeavesTheWindowAndLeavingItEntersAgain)
{
    Ranges(true, true);
    dst.log.clear();
    target.OnDragScroll(&dst, 0, CPoint(80, 60));
    EXPECT_TRUE(std::count(dst.log.begin(), dst.log.end(), "enter") == 0) << "already outside: nothing extra";
    target.OnDragScroll(&dst, 0, CPoint(80, 2));
    // The first question belongs to the call in the middle, the second to the call at the top
    // edge, and the leave follows it.
    EXPECT_EQ(dst.log, (std::vector<std::string>{"scroll", "scroll", "leave"}));
    target.OnDragScroll(&dst, 0, CPoint(80, 3));
    dst.log.clear();
    target.OnDragScroll(&dst, MK_LBUTTON, CPoint(80, 60));
    // The window was told of a leave when the zone began, so it must hear an enter before moves
    // reach it again. That enter carries the current keys and point.
    EXPECT_EQ(dst.log, (std::vector<std::string>{"scroll", "enter"}));
    EXPECT_EQ(dst.targetEvents.back().dwKeyState, static_cast<DWORD>(MK_LBUTTON));
    EXPECT_EQ(dst.targetEvents.back().point, CPoint(80, 60));
}

TEST_F(ScrollRelayTest, TheAnswerFollowsTheModifierKeys)
{
    Ranges(true, true);
    struct Case {
        DWORD keys;
        DROPEFFECT effect;
    };
    // Control and Shift together mean a link, not copy plus move. The mouse button alone adds
    // nothing to the scroll effect.
    const Case cases[] = {
        {0, DROPEFFECT_SCROLL},
        {MK_LBUTTON, DROPEFFECT_SCROLL},
        {MK_CONTROL, DROPEFFECT_SCROLL | DROPEFFECT_COPY},
        {MK_SHIFT, DROPEFFECT_SCROLL | DROPEFFECT_MOVE},
        {MK_ALT, DROPEFFECT_SCROLL | DROPEFFECT_MOVE},
        {MK_CONTROL | MK_SHIFT, DROPEFFECT_SCROLL | DROPEFFECT_LINK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(target.OnDragScroll(&dst, c.keys, CPoint(80, 2)), c.effect) << "keys " << c.keys;
}

TEST_F(ScrollRelayTest, AWindowThatDoesNotAskForScrollingNeverScrolls)
{
    Ranges(true, true);
    // With no delay and no interval, a scroll that was wrongly allowed would show up within a few
    // calls.
    COleDropTarget::nScrollDelay = 0;
    COleDropTarget::nScrollInterval = 0;
    struct Case {
        const char* name;
        bool answered;
        LRESULT answer;
        DROPEFFECT expected;
    };
    // The target scrolls only when the answer is exactly DROPEFFECT_SCROLL. Any other answer goes
    // back to the caller unchanged, even one that contains the scroll bit.
    const Case cases[] = {
        {"no answer", false, 0, DROPEFFECT_NONE},
        {"an answer other than scroll stands", true, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"scroll with copy is not a request to scroll", true,
         static_cast<LRESULT>(DROPEFFECT_SCROLL | DROPEFFECT_COPY), DROPEFFECT_SCROLL | DROPEFFECT_COPY},
    };
    for (const Case& c : cases) {
        dst.answers.clear();
        if (c.answered) dst.answers[UM_SHB_DRAGSCROLL] = c.answer;
        dst.scrolls.clear();
        const DWORD start = ::GetTickCount();
        DROPEFFECT answer = 0;
        // Long enough for a zero delay to have passed several times.
        dt::PumpUntil([&] {
            answer = target.OnDragScroll(&dst, 0, CPoint(80, 2));
            return ::GetTickCount() - start > 30;
        });
        EXPECT_EQ(answer, c.expected) << c.name;
        EXPECT_TRUE(dst.scrolls.empty()) << c.name;
        EXPECT_EQ(target.GetScrollCode(), 0xFFFFu) << c.name;
    }
}

} // namespace
