// The framework's drag and drop: a window starts a drag of text with
// COleDataSource from its button-down handler; another window's
// COleDropTarget sees it enter, move and drop, and reads the text through
// COleDataObject. The same source puts its data on the clipboard.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxole.h"
#include "platform/win/oledrag.h"

#include <cstring>
#include <functional>

using namespace fwtest;
namespace dt = vesk::display::test;

namespace {

// Copies the text with its terminator, so "x" takes 4 bytes. The block is movable, as the
// clipboard requires, and must be locked to get a pointer. The callers pass it to CacheGlobalData
// and do not free it: the source owns it from then on.
HGLOBAL TextBlock(const std::u16string& text)
{
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(::GlobalLock(h), text.c_str(), bytes);
    ::GlobalUnlock(h);
    return h;
}

// Reads up to the terminator and leaves the block to the caller, who still has to free it. A null
// handle gives a visible marker, so a missing format shows up in a failed comparison.
std::u16string TextOf(HGLOBAL h)
{
    if (!h) return u"<none>";
    std::u16string s(static_cast<const char16_t*>(::GlobalLock(h)));
    ::GlobalUnlock(h);
    return s;
}

// Starts a drag when pressed.
class CSourceWnd : public CWnd {
public:
    // 0xFFFF means that no drag has returned yet. Press waits for it to change, so a test must set
    // it back before each further Press, or the wait could end on the old result.
    DROPEFFECT result = 0xFFFF;
    CRect startRect;  // client coordinates of this window
    bool clicked = false;
    CLIPFORMAT extraFormat = 0;  // offered as well, delayed, when set

protected:
    afx_msg void OnLButtonDown(UINT, CPoint)
    {
        // A local is enough, because DoDragDrop returns only when the drag is over.
        COleDataSource source;
        source.CacheGlobalData(CF_UNICODETEXT, TextBlock(u"from the source"));
        // The format is only announced. This source has no render handler, so a target can list
        // the format but gets no data for it.
        if (extraFormat) source.DelayRenderData(extraFormat);
        // The start rectangle goes on the screen.
        CRect onScreen = startRect;
        // Converts a copy, so startRect stays in client coordinates for the next press.
        ClientToScreen(&onScreen);
        // Passing a null pointer, not an empty rectangle, leaves the framework to choose its own
        // start area.
        result = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, startRect.IsRectNull() ? nullptr : &onScreen);
    }
    // Set only if the button-up is delivered to this window; a release that ends a real drag is
    // taken by the drag loop.
    afx_msg void OnLButtonUp(UINT, CPoint) { clicked = true; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSourceWnd, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

class CTextTarget : public COleDropTarget {
public:
    std::vector<std::string> log;
    std::u16string dropped;
    CPoint dropPoint;
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override
    {
        log.push_back(data->IsDataAvailable(CF_UNICODETEXT) ? "enter:text" : "enter:other");
        return data->IsDataAvailable(CF_UNICODETEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override
    {
        // Repeated calls are folded into one entry, since their number depends on timing. The
        // check for an empty log is needed because a scroll answer can keep OnDragEnter from being
        // called at all.
        if (log.empty() || log.back() != "over") log.push_back("over");
        return DROPEFFECT_COPY;
    }
    void OnDragLeave(CWnd*) override { log.push_back("leave"); }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        log.push_back(effect == DROPEFFECT_COPY ? "drop:copy" : "drop:other");
        HGLOBAL h = data->GetGlobalData(CF_UNICODETEXT);
        dropped = TextOf(h);
        // GetGlobalData hands over a block of the caller's own, so it is freed here once the text
        // is copied.
        if (h) ::GlobalFree(h);
        dropPoint = point;
        return TRUE;
    }
};

// Globals, because a timer procedure gets no context argument. The pointer refers to the vector of
// the Press call in progress and is null outside it.
std::vector<std::function<void()>>* g_steps = nullptr;
size_t g_next = 0;
void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    // Plays one step per tick. The index moves on before the step runs, so a tick that arrives
    // while a step is pumping messages goes on to the next step and does not repeat this one.
    if (g_steps && g_next < g_steps->size()) (*g_steps)[g_next++]();
}

class OleDragDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CTestApp>();
        // The source spans x 10 to 210 and the target starts at 300. They must not overlap, or a
        // move meant for one could hit the other.
        ASSERT_TRUE(src.CreateEx(0, nullptr, u"Source", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, nullptr,
                                 nullptr));
        ASSERT_TRUE(dst.CreateEx(0, nullptr, u"Target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 10, 200, 150, nullptr,
                                 nullptr));
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        src.DestroyWindow();
        dst.DestroyWindow();
        dt::PumpUntilIdle();
    }
    // Presses on the source (whose handler drags) and plays the steps. Each
    // press is somewhere else, so that two are never a double click.
    void Press(std::vector<std::function<void()>> steps)
    {
        // Consecutive spots are 16 pixels apart in x. They all lie inside the rectangle (10, 10,
        // 40, 40) that the click test uses as its start area, so a new spot has to stay within it
        // too.
        static const POINT spots[] = {{20, 20}, {36, 36}, {20, 36}, {36, 20}};
        const POINT at = spots[presses++ % 4];
        g_steps = &steps;
        g_next = 0;
        // Set before the press, because the button-down handler then stays inside DoDragDrop. The
        // timer belongs to the thread and not to a window, and the drag's own loop dispatches it,
        // which lets the steps go on during the drag.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, &StepTimer);
        dt::MouseDown(src.m_hWnd, at);
        // Both conditions matter: the drag can end before the last step, as with Escape, and the
        // last step can run before DoDragDrop has returned. After 3000 ms the wait gives up
        // without reporting it; the caller's checks then show the failure.
        dt::PumpUntil([&] { return g_next == steps.size() && src.result != 0xFFFF; }, 3000);
        ::KillTimer(nullptr, timer);
        // The vector dies when this call returns, so the pointer to it must not stay behind.
        g_steps = nullptr;
        dt::PumpUntilIdle();
    }
    std::unique_ptr<CTestApp> app;
    int presses = 0;
    CSourceWnd src;
    CWnd dst;
};

TEST_F(OleDragDropTest, DragBetweenTwoWindowsDropsTheText)
{
    CTextTarget target;
    ASSERT_TRUE(target.Register(&dst));
    EXPECT_FALSE(target.Register(&dst));  // once
    Press({[&] { dt::MouseMove(dst.m_hWnd, {30, 30}); },
           [&] { dt::MouseMove(dst.m_hWnd, {60, 40}); },
           [&] { dt::MouseUp(dst.m_hWnd, {60, 40}); }});
    // The source allowed copy and move; the target's answer picks copy, and that is what
    // DoDragDrop returns.
    EXPECT_EQ(src.result, DROPEFFECT_COPY);
    EXPECT_EQ(target.log, (std::vector<std::string>{"enter:text", "over", "drop:copy"}));
    EXPECT_EQ(target.dropped, u"from the source");
    EXPECT_EQ(target.dropPoint, CPoint(60, 40));  // the target window's client point

    // Escape cancels: the target is left and the source hears "none".
    target.log.clear();
    src.result = 0xFFFF;
    // Escape ends the drag with the button still down. The last step lets it go, so that the next
    // Press starts from a released button.
    Press({[&] { dt::MouseMove(dst.m_hWnd, {30, 30}); }, [&] { dt::Press(VK_ESCAPE); },
           [&] { dt::MouseUp(dst.m_hWnd, {30, 30}); }});
    EXPECT_EQ(src.result, DROPEFFECT_NONE);
    EXPECT_EQ(target.log, (std::vector<std::string>{"enter:text", "leave"}));

    // After Revoke the window takes nothing.
    target.Revoke();
    target.log.clear();
    src.result = 0xFFFF;
    Press({[&] { dt::MouseMove(dst.m_hWnd, {30, 30}); }, [&] { dt::MouseUp(dst.m_hWnd, {30, 30}); }});
    EXPECT_EQ(src.result, DROPEFFECT_NONE);
    EXPECT_TRUE(target.log.empty());
}

TEST_F(OleDragDropTest, ScrollAnswerNearTheEdgeComesFirst)
{
    class CScrollTarget : public CTextTarget {
    public:
        // Asked before OnDragEnter and OnDragOver. An answer other than DROPEFFECT_NONE stands for
        // theirs; DROPEFFECT_NONE passes the question on to them.
        DROPEFFECT OnDragScroll(CWnd*, DWORD, CPoint point) override
        {
            if (point.y >= 10) return DROPEFFECT_NONE;
            log.push_back("scroll");
            EXPECT_NE(m_lpDataObject, nullptr);  // the drag's data, for the handler
            return DROPEFFECT_SCROLL | DROPEFFECT_COPY;
        }
    } target;
    ASSERT_TRUE(target.Register(&dst));
    Press({[&] { dt::MouseMove(dst.m_hWnd, {30, 5}); },
           [&] { dt::MouseMove(dst.m_hWnd, {30, 40}); },
           [&] { dt::MouseUp(dst.m_hWnd, {30, 40}); }});
    // There is no "enter:text": the scroll answer at y = 5 took the place of OnDragEnter, and the
    // move to y = 40 is already an "over".
    EXPECT_EQ(target.log, (std::vector<std::string>{"scroll", "over", "drop:copy"}));
    EXPECT_EQ(src.result, DROPEFFECT_COPY);
    // The target holds the data object only while a drag is over it and lets go of it with the
    // drop.
    EXPECT_EQ(target.m_lpDataObject, nullptr);
}

TEST_F(OleDragDropTest, ReleasedInsideTheStartRectangleIsAClick)
{
    CTextTarget target;
    ASSERT_TRUE(target.Register(&dst));
    // The press and the move to (25, 25) are both inside, so no drag begins. The later move to
    // (80, 80) is outside and begins one.
    src.startRect = CRect(10, 10, 40, 40);
    Press({[&] { dt::MouseMove(src.m_hWnd, {25, 25}); }, [&] { dt::MouseUp(src.m_hWnd, {25, 25}); }});
    EXPECT_EQ(src.result, DROPEFFECT_NONE);
    EXPECT_TRUE(src.clicked);  // the button-up reached the window
    EXPECT_TRUE(target.log.empty());

    // Leaving the rectangle starts the drag.
    src.result = 0xFFFF;
    Press({[&] { dt::MouseMove(src.m_hWnd, {80, 80}); }, [&] { dt::MouseMove(dst.m_hWnd, {30, 30}); },
           [&] { dt::MouseUp(dst.m_hWnd, {30, 30}); }});
    EXPECT_EQ(src.result, DROPEFFECT_COPY);
    EXPECT_EQ(target.dropped, u"from the source");
}

TEST_F(OleDragDropTest, SourceDataOnTheClipboardAndDelayedRendering)
{
    class CDelayed : public COleDataSource {
    public:
        int rendered = 0;

    protected:
        BOOL OnRenderGlobalData(LPFORMATETC f, HGLOBAL* h) override
        {
            // Only the delayed format is rendered here; FALSE tells the source that there is no
            // data for another one.
            if (f->cfFormat != CF_TEXT) return FALSE;
            ++rendered;
            *h = ::GlobalAlloc(GMEM_MOVEABLE, 6);
            // "plain" has five characters, and the sixth byte is the terminator. The block goes to
            // the caller through h.
            std::memcpy(::GlobalLock(*h), "plain", 6);
            ::GlobalUnlock(*h);
            return TRUE;
        }
    } source;
    source.CacheGlobalData(CF_UNICODETEXT, TextBlock(u"first"));
    source.CacheGlobalData(CF_UNICODETEXT, TextBlock(u"clip text"));  // replaces the first
    source.DelayRenderData(CF_TEXT);
    ASSERT_TRUE(source.SetClipboard());
    // Already 1 before anyone reads the clipboard: SetClipboard renders the delayed format at
    // once.
    EXPECT_EQ(source.rendered, 1);

    COleDataObject clip;
    ASSERT_TRUE(clip.AttachClipboard());
    EXPECT_TRUE(clip.IsDataAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(clip.IsDataAvailable(CF_TEXT));
    HGLOBAL h = clip.GetGlobalData(CF_UNICODETEXT);
    EXPECT_EQ(TextOf(h), u"clip text");
    ::GlobalFree(h);
    EXPECT_EQ(clip.GetGlobalData(CF_BITMAP), nullptr);

    // Straight from the source's data object: each taker gets its own copy.
    COleDataObject direct;
    // FALSE because GetInterface adds no reference. With TRUE, direct would release one it never
    // took, and the count checked at the end would be wrong.
    direct.Attach(source.GetInterface(), FALSE);
    HGLOBAL a = direct.GetGlobalData(CF_UNICODETEXT);
    HGLOBAL b = direct.GetGlobalData(CF_UNICODETEXT);
    EXPECT_NE(a, b);
    EXPECT_EQ(TextOf(a), u"clip text");
    ::GlobalFree(a);
    ::GlobalFree(b);
    EXPECT_FALSE(direct.IsDataAvailable(CF_BITMAP));
    STGMEDIUM m{};
    EXPECT_FALSE(direct.GetData(CF_BITMAP, &m));
    source.Empty();
    // Attached to the live source and not to a snapshot, direct sees the formats disappear at
    // once.
    EXPECT_FALSE(direct.IsDataAvailable(CF_UNICODETEXT));
    EXPECT_EQ(source.m_dwRef, 1);  // every reference lent was given back
}

} // namespace

namespace {

// Registering the same name again returns the same id, so this may be called as often as needed.
// Registered ids fit in 16 bits, so the cast loses nothing.
CLIPFORMAT LinesFormat() { return static_cast<CLIPFORMAT>(::RegisterClipboardFormat(u"Vesk Lines")); }

// Lists what a data object offers, in order.
std::vector<CLIPFORMAT> Formats(COleDataObject* data)
{
    std::vector<CLIPFORMAT> out;
    // Starts a fresh enumeration, so the function can be called repeatedly on one object. The loop
    // below stops at 16 entries, so an enumeration that never ended could not hang the test.
    data->BeginEnumFormats();
    FORMATETC f{};
    while (data->GetNextFormat(&f) && out.size() < 16) out.push_back(f.cfFormat);
    return out;
}

// A view taking text drops through its own handlers; the drop target
// registered for it has no handlers of its own.
class CDropView : public CView {
    // The frame creates the view from its runtime class, which needs dynamic creation.
    DECLARE_DYNCREATE(CDropView)
public:
    bool accept = true;
    std::vector<std::string> log;
    std::vector<CLIPFORMAT> offered;
    std::u16string dropped;
    void OnDraw(CDC*) override {}
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD, CPoint) override
    {
        log.push_back("enter");
        // Listed during the call, while the drag still lends the data object; the test reads the
        // copy afterwards.
        offered = Formats(data);
        return accept ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(COleDataObject*, DWORD, CPoint) override
    {
        // Relies on OnDragEnter having logged first, as back() must not be called on an empty
        // vector.
        if (log.back() != "over") log.push_back("over");
        return accept ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    void OnDragLeave() override { log.push_back("leave"); }
    BOOL OnDrop(COleDataObject* data, DROPEFFECT, CPoint) override
    {
        log.push_back("drop");
        HGLOBAL h = data->GetGlobalData(CF_UNICODETEXT);
        dropped = TextOf(h);
        if (h) ::GlobalFree(h);
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(CDropView, CView)

class CRefusingView : public CView {
    DECLARE_DYNCREATE(CRefusingView)
public:
    // Pure virtual in CView, so it has to be here. With nothing else overridden, the drag handlers
    // are CView's own.
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CRefusingView, CView)

class CDropFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CDropFrame)
};
IMPLEMENT_DYNCREATE(CDropFrame, CFrameWnd)

} // namespace

TEST(OleDataObjectTest, EnumeratesTheSourceFormatsInOrderAndSnapshotsThem)
{
    COleDataSource source;
    source.CacheGlobalData(CF_UNICODETEXT, TextBlock(u"x"));
    source.DelayRenderData(LinesFormat());
    COleDataObject data;
    data.Attach(source.GetInterface(), FALSE);
    EXPECT_EQ(Formats(&data), (std::vector<CLIPFORMAT>{CF_UNICODETEXT, LinesFormat()}));
    EXPECT_TRUE(data.IsDataAvailable(LinesFormat()));
    EXPECT_FALSE(data.IsDataAvailable(CF_TEXT));

    // An enumeration under way is not disturbed by a change of the source;
    // the next one sees it.
    data.BeginEnumFormats();
    // Falls between starting the enumeration and reading it. Both formats still come out, and the
    // third call reports the end.
    source.Empty();
    FORMATETC f{};
    EXPECT_TRUE(data.GetNextFormat(&f));
    EXPECT_TRUE(data.GetNextFormat(&f));
    EXPECT_FALSE(data.GetNextFormat(&f));
    EXPECT_TRUE(Formats(&data).empty());
    EXPECT_FALSE(data.GetNextFormat(nullptr));

    // The enumerator itself: Next past the end, Skip, Clone, set direction.
    source.CacheGlobalData(CF_UNICODETEXT, TextBlock(u"y"));
    source.DelayRenderData(LinesFormat());
    IEnumFORMATETC* e = nullptr;
    // Only the formats that can be read are enumerated; for the other direction the pointer stays
    // null.
    EXPECT_EQ(source.GetInterface()->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
    EXPECT_EQ(e, nullptr);
    ASSERT_EQ(source.GetInterface()->EnumFormatEtc(DATADIR_GET, &e), S_OK);
    FORMATETC three[3]{};
    ULONG got = 0;
    // Three are asked for and two exist, so the array is filled in part: S_FALSE with a count of
    // 2.
    EXPECT_EQ(e->Next(3, three, &got), S_FALSE);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(1), S_OK);
    IEnumFORMATETC* copy = nullptr;
    ASSERT_EQ(e->Clone(&copy), S_OK);
    // One format is left after Skip(1), so skipping five runs past the end. The clone, made before
    // this, still stands at the second format.
    EXPECT_EQ(e->Skip(5), S_FALSE);
    // The count pointer may be null only when a single element is asked for.
    EXPECT_EQ(copy->Next(1, three, nullptr), S_OK);  // the clone kept its place
    EXPECT_EQ(three[0].cfFormat, LinesFormat());
    copy->Release();
    e->Release();
    EXPECT_EQ(source.m_dwRef, 1);  // enumerators hold no reference to the source
    data.Release();
}

TEST_F(OleDragDropTest, DropTargetOfAViewHandsTheDragToTheView)
{
    CCreateContext ctx;
    // The frame creates its view from this class while its own window is being created.
    ctx.m_pNewViewClass = RUNTIME_CLASS(CDropView);
    // Not deleted in the test: like other frames it deletes itself when DestroyWindow is called at
    // the end. Its rectangle starts at y 200, below the fixture's target window.
    auto* frame = new CDropFrame;
    ASSERT_TRUE(frame->Create(nullptr, u"drop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(300, 200, 560, 400), nullptr,
                              nullptr, 0, &ctx));
    // Makes the new view the active one; GetActiveView below depends on it.
    frame->InitialUpdateFrame(nullptr, TRUE);
    auto* view = static_cast<CDropView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    dt::PumpUntilIdle();
    COleDropTarget target;  // no handlers: the defaults forward to the view
    ASSERT_TRUE(target.Register(view));
    src.extraFormat = LinesFormat();

    Press({[&] { dt::MouseMove(view->m_hWnd, {30, 30}); },
           [&] { dt::MouseMove(view->m_hWnd, {50, 40}); },
           [&] { dt::MouseUp(view->m_hWnd, {50, 40}); }});
    EXPECT_EQ(src.result, DROPEFFECT_COPY);
    EXPECT_EQ(view->log, (std::vector<std::string>{"enter", "over", "drop"}));
    EXPECT_EQ(view->offered, (std::vector<CLIPFORMAT>{CF_UNICODETEXT, LinesFormat()}));
    EXPECT_EQ(view->dropped, u"from the source");

    // A view that refuses sees the drag leave, and nothing is dropped.
    view->accept = false;
    view->log.clear();
    src.result = 0xFFFF;
    Press({[&] { dt::MouseMove(view->m_hWnd, {30, 30}); },
           [&] { dt::MouseMove(view->m_hWnd, {50, 40}); },
           [&] { dt::MouseUp(view->m_hWnd, {50, 40}); }});
    EXPECT_EQ(src.result, DROPEFFECT_NONE);
    EXPECT_EQ(view->log, (std::vector<std::string>{"enter", "over", "leave"}));
    // Ends the registration while the view's window still exists, before the frame takes the view
    // down with it.
    target.Revoke();
    frame->DestroyWindow();
}

TEST_F(OleDragDropTest, ViewWithoutDragHandlersRefusesTheDrop)
{
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CRefusingView);
    auto* frame = new CDropFrame;
    ASSERT_TRUE(frame->Create(nullptr, u"refuse", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(300, 200, 560, 400),
                              nullptr, nullptr, 0, &ctx));
    frame->InitialUpdateFrame(nullptr, TRUE);
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    dt::PumpUntilIdle();
    COleDropTarget target;
    ASSERT_TRUE(target.Register(view));
    Press({[&] { dt::MouseMove(view->m_hWnd, {30, 30}); },
           [&] { dt::MouseUp(view->m_hWnd, {30, 30}); }});
    // The target forwards to the view, and CView's default handlers answer DROPEFFECT_NONE.
    EXPECT_EQ(src.result, DROPEFFECT_NONE);
    target.Revoke();
    frame->DestroyWindow();
}

TEST_F(OleDragDropTest, ARegistrationEndsWithItsWindow)
{
    // The target outlives its window: the registration goes with the
    // window, so the object may serve the next window made for it.
    CTextTarget target;
    {
        CWnd first;
        ASSERT_TRUE(first.CreateEx(0, nullptr, u"First", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 200, 150, nullptr,
                                   nullptr));
        ASSERT_TRUE(target.Register(&first));
        const HWND gone = first.m_hWnd;
        first.DestroyWindow();
        // The cleared handle is what lets Register succeed again below; while a target is
        // registered, a second call is refused.
        EXPECT_EQ(target.m_hWnd, nullptr);
        EXPECT_EQ(::RevokeDragDrop(gone), DRAGDROP_E_INVALIDHWND) << "nothing left registered for the old handle";
    }
    ASSERT_TRUE(target.Register(&dst)) << "registered again for another window";
    Press({[&] { dt::MouseMove(dst.m_hWnd, {30, 30}); }, [&] { dt::MouseUp(dst.m_hWnd, {30, 30}); }});
    EXPECT_EQ(src.result, DROPEFFECT_COPY);
    EXPECT_EQ(target.dropped, u"from the source");
    target.Revoke();
}
