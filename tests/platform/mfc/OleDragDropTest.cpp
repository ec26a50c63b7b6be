// The framework's drag and drop: a window starts a drag of text with
// COleDataSource from its button-down handler; another window's
// COleDropTarget sees it enter, move and drop, and reads the text through
// COleDataObject. The same source puts its data on the clipboard.
#include "FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxole.h"

#include <cstring>
#include <functional>

using namespace fwtest;
namespace dt = vesk::display::test;

namespace {

HGLOBAL TextBlock(const std::u16string& text)
{
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(::GlobalLock(h), text.c_str(), bytes);
    ::GlobalUnlock(h);
    return h;
}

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
    DROPEFFECT result = 0xFFFF;
    CRect startRect;
    bool clicked = false;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint)
    {
        COleDataSource source;
        source.CacheGlobalData(CF_UNICODETEXT, TextBlock(u"from the source"));
        result = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, startRect.IsRectNull() ? nullptr : &startRect);
    }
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
        if (log.empty() || log.back() != "over") log.push_back("over");
        return DROPEFFECT_COPY;
    }
    void OnDragLeave(CWnd*) override { log.push_back("leave"); }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        log.push_back(effect == DROPEFFECT_COPY ? "drop:copy" : "drop:other");
        HGLOBAL h = data->GetGlobalData(CF_UNICODETEXT);
        dropped = TextOf(h);
        if (h) ::GlobalFree(h);
        dropPoint = point;
        return TRUE;
    }
};

std::vector<std::function<void()>>* g_steps = nullptr;
size_t g_next = 0;
void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_steps && g_next < g_steps->size()) (*g_steps)[g_next++]();
}

class OleDragDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CTestApp>();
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
        static const POINT spots[] = {{20, 20}, {36, 36}, {20, 36}, {36, 20}};
        const POINT at = spots[presses++ % 4];
        g_steps = &steps;
        g_next = 0;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, &StepTimer);
        dt::MouseDown(src.m_hWnd, at);
        dt::PumpUntil([&] { return g_next == steps.size() && src.result != 0xFFFF; }, 3000);
        ::KillTimer(nullptr, timer);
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
    EXPECT_EQ(src.result, DROPEFFECT_COPY);
    EXPECT_EQ(target.log, (std::vector<std::string>{"enter:text", "over", "drop:copy"}));
    EXPECT_EQ(target.dropped, u"from the source");
    EXPECT_EQ(target.dropPoint, CPoint(60, 40));  // the target window's client point

    // Escape cancels: the target is left and the source hears "none".
    target.log.clear();
    src.result = 0xFFFF;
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
    EXPECT_EQ(target.log, (std::vector<std::string>{"scroll", "over", "drop:copy"}));
    EXPECT_EQ(src.result, DROPEFFECT_COPY);
    EXPECT_EQ(target.m_lpDataObject, nullptr);
}

TEST_F(OleDragDropTest, ReleasedInsideTheStartRectangleIsAClick)
{
    CTextTarget target;
    ASSERT_TRUE(target.Register(&dst));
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
            if (f->cfFormat != CF_TEXT) return FALSE;
            ++rendered;
            *h = ::GlobalAlloc(GMEM_MOVEABLE, 6);
            std::memcpy(::GlobalLock(*h), "plain", 6);
            ::GlobalUnlock(*h);
            return TRUE;
        }
    } source;
    source.CacheGlobalData(CF_UNICODETEXT, TextBlock(u"first"));
    source.CacheGlobalData(CF_UNICODETEXT, TextBlock(u"clip text"));  // replaces the first
    source.DelayRenderData(CF_TEXT);
    ASSERT_TRUE(source.SetClipboard());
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
    EXPECT_FALSE(direct.IsDataAvailable(CF_UNICODETEXT));
    EXPECT_EQ(source.m_dwRef, 1);  // every reference lent was given back
}

} // namespace
