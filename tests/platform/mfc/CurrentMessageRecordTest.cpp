// The thread's record of the message being handled: what a handler's Default
// passes on, kept per nesting level and writable by a procedure in front.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include <vector>

using namespace fwtest;

namespace {

constexpr UINT UM_OUTER = WM_USER + 40;
constexpr UINT UM_INNER = WM_USER + 41;

// Notes the record as each handler finds it, before and after a nested send.
class CRecordWnd : public CWnd {
public:
    std::vector<MSG> seen;
    afx_msg LRESULT OnOuter(WPARAM, LPARAM)
    {
        seen.push_back(AfxLastSentMessage());
        SendMessage(UM_INNER, 3, 4);
        seen.push_back(AfxLastSentMessage());
        return 0;
    }
    afx_msg LRESULT OnInner(WPARAM, LPARAM)
    {
        seen.push_back(AfxLastSentMessage());
        return 0;
    }
    // WM_GETTEXTLENGTH through Default: the record decides what the window
    // procedure below is asked.
    afx_msg LRESULT OnGetTextLength(WPARAM, LPARAM) { return Default(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordWnd, CWnd)
    ON_MESSAGE(UM_OUTER, OnOuter)
    ON_MESSAGE(UM_INNER, OnInner)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

class CurrentMessageRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CTestApp>();
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), u"Record", WS_POPUP, CRect(0, 0, 40, 40), nullptr, 0));
    }
    void TearDown() override
    {
        if (wnd.m_hWnd) wnd.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    std::unique_ptr<CTestApp> app;
    CRecordWnd wnd;
};

} // namespace

TEST_F(CurrentMessageRecordTest, EachHandlerSeesItsOwnMessageAndTheOuterOneComesBack)
{
    const MSG before = AfxLastSentMessage();
    wnd.SendMessage(UM_OUTER, 1, 2);
    ASSERT_EQ(wnd.seen.size(), 3u);
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } expected[] = {{UM_OUTER, 1, 2}, {UM_INNER, 3, 4}, {UM_OUTER, 1, 2}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wnd.seen[i].hwnd, wnd.m_hWnd);
        EXPECT_EQ(wnd.seen[i].message, expected[i].message);
        EXPECT_EQ(wnd.seen[i].wParam, expected[i].wParam);
        EXPECT_EQ(wnd.seen[i].lParam, expected[i].lParam);
    }
    // Outside any handler the record is what it was.
    EXPECT_EQ(AfxLastSentMessage().message, before.message);
    EXPECT_EQ(AfxLastSentMessage().hwnd, before.hwnd);
}

TEST_F(CurrentMessageRecordTest, ARecordWrittenInFrontIsWhatDefaultPassesOn)
{
    // The framework writes the record itself on entry; a handler reading it
    // through Default sends on the message it was given, whatever a caller
    // left there before.
    MSG& record = AfxLastSentMessage();
    const MSG saved = record;
    record.message = WM_CLOSE;  // would destroy the window if Default used it
    EXPECT_EQ(wnd.SendMessage(WM_GETTEXTLENGTH), 6);
    EXPECT_TRUE(::IsWindow(wnd.m_hWnd));
    EXPECT_EQ(record.message, static_cast<UINT>(WM_CLOSE));
    record = saved;
}
