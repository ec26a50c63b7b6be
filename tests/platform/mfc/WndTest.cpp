// CWnd: attachment from the first message, message-map handlers with their
// signatures, subclassing, notification reflection, temporary objects and
// self-deleting windows.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"

#include <string>
#include <vector>

using namespace fwtest;

namespace {

// The id is only known at run time, so the map below names this variable through
// ON_REGISTERED_MESSAGE, where UM_PING can be a plain constant in ON_MESSAGE.
UINT g_registered = ::RegisterWindowMessage(u"VeskFrameworkTestMessage");
constexpr UINT UM_PING = WM_USER + 5;
constexpr int ID_CHILD = 101;

// Each handler appends one string to the log, so a test can check which messages arrived, in which
// order and with which decoded arguments. Tests clear the log before the step they look at.
class CLogWnd : public CWnd {
public:
    std::vector<std::string> log;
    // Borrowed flag of the test, set by the destructor. It must outlive the window object; null
    // means nobody is watching.
    bool* deleted = nullptr;
    bool selfDelete = false;
    ~CLogWnd() override
    {
        if (deleted) *deleted = true;
    }
    // The entry is written before the delete, because no member may be touched once the object is
    // gone. With selfDelete set the object must come from new, and its log dies with it, so the
    // test learns of the deletion through the deleted flag.
    void PostNcDestroy() override
    {
        log.push_back("postncdestroy");
        if (selfDelete) delete this;
    }

protected:
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT cs)
    {
        log.push_back("nccreate");
        return CWnd::OnNcCreate(cs);
    }
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        // The name is the one given to CreateEx, so a window created as "first" logs
        // "create:first".
        log.push_back("create:" + Narrow(CString(cs->lpszName)));
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT type, int cx, int cy)
    {
        // The type comes first, then the client size: a plain resize to 280 by 110 would log
        // "size:0:280x110", where 0 is SIZE_RESTORED.
        log.push_back("size:" + std::to_string(type) + ":" + std::to_string(cx) + "x" + std::to_string(cy));
    }
    afx_msg void OnLButtonDown(UINT flags, CPoint pt)
    {
        // Only the MK_LBUTTON bit is kept, so a Shift or Ctrl state in the flags cannot change the
        // logged text.
        log.push_back("lbutton:" + std::to_string(flags & MK_LBUTTON) + ":" + std::to_string(pt.x) + "," +
                      std::to_string(pt.y));
    }
    afx_msg void OnDestroy() { log.push_back("destroy"); CWnd::OnDestroy(); }
    // The sum shows that both parameters arrived, and in these tests it differs from the 1000 that
    // CountingProc gives for the same message.
    afx_msg LRESULT OnPing(WPARAM w, LPARAM l) { log.push_back("ping"); return static_cast<LRESULT>(w + l); }
    afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) { log.push_back("registered"); return static_cast<LRESULT>(w * 2); }
    afx_msg void OnChildClicked() { log.push_back("parent-clicked"); }
    // The result 5 differs from the 9 of CReflectingChild, so the value returned by SendMessage
    // tells which of the two handlers wrote last.
    afx_msg void OnChildNotify(NMHDR* hdr, LRESULT* result)
    {
        log.push_back("parent-notify:" + std::to_string(static_cast<int>(hdr->code)));
        *result = 5;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLogWnd, CWnd)
    ON_WM_NCCREATE()
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_DESTROY()
    ON_MESSAGE(UM_PING, OnPing)
    ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
    ON_BN_CLICKED(ID_CHILD, OnChildClicked)
    ON_NOTIFY(7, ID_CHILD, OnChildNotify)
END_MESSAGE_MAP()

// A child that handles its own notifications through reflection.
class CReflectingChild : public CWnd {
public:
    // These two flags are the return values of the reflected handlers: TRUE ends the routing at
    // the child, FALSE lets the parent's own map entry run as well.
    bool takeClick = true;
    bool takeNotify = false;
    // Borrowed, usually the parent's log, so that entries of both windows fall into one sequence.
    // The handlers use it unchecked; it must be set before the first notification.
    std::vector<std::string>* log = nullptr;

protected:
    afx_msg BOOL OnReflectedClick()
    {
        log->push_back("child-clicked");
        return takeClick;
    }
    afx_msg BOOL OnReflectedNotify(NMHDR*, LRESULT* result)
    {
        log->push_back("child-notify");
        *result = 9;
        return takeNotify;
    }
    DECLARE_MESSAGE_MAP()
};

// Code 0 is BN_CLICKED, so the first entry answers the same WM_COMMAND as the parent's
// ON_BN_CLICKED. Code 7 likewise matches the parent's ON_NOTIFY entry.
BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
    ON_CONTROL_REFLECT_EX(0, OnReflectedClick)
    ON_NOTIFY_REFLECT_EX(7, OnReflectedNotify)
END_MESSAGE_MAP()

LRESULT CALLBACK CountingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The fixed answer marks that the class procedure was reached; a subclassing object with its
    // own UM_PING handler hides it.
    if (m == UM_PING) return 1000;
    return ::DefWindowProc(h, m, w, l);
}

// A window class of no framework object.
LPCTSTR ForeignClass()
{
    // A class name can be registered only once per process, so the registration sits in the
    // initializer of a static, which runs on the first call and is skipped by later ones.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = u"VeskFwCounting";
        return ::RegisterClass(&wc) != 0;
    }();
    (void)registered;
    return u"VeskFwCounting";
}

} // namespace

class WndTest : public ::testing::Test {
protected:
    // The application object exists before any window of the test body is created, and is replaced
    // by a new one for each test.
    void SetUp() override { app = std::make_unique<CTestApp>(); }
    void TearDown() override
    {
        MSG msg;
        // Messages still queued are removed without being dispatched, so none of them reaches the
        // next test.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // Temporary objects made by FromHandle are dropped here, while the application object is
        // still alive; the fixture releases it only after TearDown.
        CWnd::DeleteTempMap();
    }
    std::unique_ptr<CTestApp> app;
};

TEST_F(WndTest, TheObjectGetsEveryMessageFromTheFirstOnAndDetachesAtTheEnd)
{
    CLogWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"first", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr));
    ASSERT_NE(w.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
    // The next two lines index the log, so the test stops here if fewer than two entries exist.
    ASSERT_GE(w.log.size(), 2u);
    EXPECT_EQ(w.log[0], "nccreate");
    EXPECT_EQ(w.log[1], "create:first");
    // Creation may log sizes too; they are dropped so that the last entry belongs to the resize
    // that follows.
    w.log.clear();
    ::SetWindowPos(w.m_hWnd, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect rc;
    // 300 by 150 is the outer size, while WM_SIZE reports the client area without frame and
    // caption. The expected numbers are therefore read from the window.
    w.GetClientRect(&rc);
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log.back(), "size:0:" + std::to_string(rc.Width()) + "x" + std::to_string(rc.Height()));
    // Each coordinate travels as 16 bits: -3 is packed as 0xFFFD and must be sign-extended on the
    // way to the CPoint. Read as unsigned it would come out as 65533.
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 7));
    EXPECT_EQ(w.log.back(), "lbutton:1:-3,7");  // signed coordinates
    EXPECT_EQ(w.SendMessage(UM_PING, 2, 3), 5);
    // OnRegistered doubles wParam: 21 gives 42.
    EXPECT_EQ(w.SendMessage(g_registered, 21), 42);

    // The handle is kept because m_hWnd is null after the destruction, and the lookup below needs
    // the old value.
    HWND h = w.m_hWnd;
    w.log.clear();
    EXPECT_TRUE(w.DestroyWindow());
    // The whole log is compared, so the order and the absence of any other logged message are both
    // checked.
    EXPECT_EQ(w.log, (std::vector<std::string>{"destroy", "postncdestroy"}));
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST_F(WndTest, AWindowThatDeletesItselfIsGoneAfterItsDestruction)
{
    bool deleted = false;
    auto* w = new CLogWnd;
    w->deleted = &deleted;
    // Allowed only because w was made with new; nothing in this test deletes it.
    w->selfDelete = true;
    ASSERT_TRUE(w->CreateEx(0, nullptr, u"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Copied now, since w dangles once the window is destroyed.
    HWND h = w->m_hWnd;
    ::DestroyWindow(h);  // destroyed from outside the object
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST_F(WndTest, ForeignWindowsGetTemporaryObjectsUntilIdle)
{
    HWND h = ::CreateWindowEx(0, ForeignClass(), u"foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // FromHandle makes an object for a window the framework does not know. The framework owns it,
    // so the test neither deletes it nor uses it after the idle call.
    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, h);
    EXPECT_EQ(CWnd::FromHandle(h), temp);  // the same object while it lives
    // A temporary object does not count as permanent, even while it is alive.
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    CString text;
    temp->GetWindowText(text);
    EXPECT_EQ(Narrow(text), "foreign");
    // Idle time removes the temporary object, not the window.
    app->OnIdle(1);
    EXPECT_TRUE(::IsWindow(h));
    ::DestroyWindow(h);
}

TEST_F(WndTest, SubclassingPutsTheObjectInFrontOfTheClassProcedure)
{
    HWND h = ::CreateWindowEx(0, ForeignClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // The answer before subclassing, to compare with the ones during and after it.
    EXPECT_EQ(::SendMessage(h, UM_PING, 1, 1), 1000);
    {
        // The inner scope ends the object's life before the last IsWindow check, so its destructor
        // has run on a detached object.
        CLogWnd w;
        ASSERT_TRUE(w.SubclassWindow(h));
        // OnPing answers 1 + 1 = 2 where CountingProc gave 1000.
        EXPECT_EQ(::SendMessage(h, UM_PING, 1, 1), 2);  // the map's handler now
        EXPECT_EQ(::SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 0);  // unmapped: the class procedure
        EXPECT_FALSE(w.SubclassWindow(h));  // once only
        // Detaching hands back the handle and restores the former procedure, so the next ping
        // gives 1000 again.
        EXPECT_EQ(w.UnsubclassWindow(), h);
        EXPECT_EQ(::SendMessage(h, UM_PING, 1, 1), 1000);
    }
    EXPECT_TRUE(::IsWindow(h));  // a detached object leaves the window alone
    ::DestroyWindow(h);
}

TEST_F(WndTest, ChildNotificationsAreReflectedToTheChildFirst)
{
    CLogWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CReflectingChild child;
    // Set before the child's window exists, so no reflected notification can meet a null log.
    child.log = &parent.log;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &parent, ID_CHILD));
    // Drops the parent's creation entries; the comparisons below are of the complete log.
    parent.log.clear();

    // Taken by the child: the parent's handler does not run.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CHILD, 0), reinterpret_cast<LPARAM>(child.m_hWnd));
    EXPECT_EQ(parent.log, (std::vector<std::string>{"child-clicked"}));
    // Declined by the child (the _EX handler answers FALSE): the parent's runs too.
    parent.log.clear();
    child.takeClick = false;
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CHILD, 0), reinterpret_cast<LPARAM>(child.m_hWnd));
    // The order of the two entries shows that the child was asked before the parent.
    EXPECT_EQ(parent.log, (std::vector<std::string>{"child-clicked", "parent-clicked"}));

    // Sender, control id and code. Both maps listen for code 7, and the parent's entry also
    // requires ID_CHILD.
    NMHDR hdr{child.m_hWnd, ID_CHILD, 7};
    parent.log.clear();
    // The child writes 9 but returns FALSE, so the parent's handler runs next and overwrites the
    // result with 5.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, ID_CHILD, reinterpret_cast<LPARAM>(&hdr)), 5);
    EXPECT_EQ(parent.log, (std::vector<std::string>{"child-notify", "parent-notify:7"}));
    parent.log.clear();
    child.takeNotify = true;
    // Now the child returns TRUE, the parent is not called and the 9 stays.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, ID_CHILD, reinterpret_cast<LPARAM>(&hdr)), 9);
    EXPECT_EQ(parent.log, (std::vector<std::string>{"child-notify"}));
    child.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(WndTest, DescendantsStylesAndPlacement)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, u"top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CWnd mid, leaf;
    ASSERT_TRUE(mid.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 50, 50), &top, 1));
    ASSERT_TRUE(leaf.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 20, 20), &mid, 2));
    // leaf is a child of mid and not of top, so the search has to go below the direct children. Id
    // 3 is not in use until inner is created further down.
    EXPECT_EQ(top.GetDescendantWindow(2), &leaf);
    EXPECT_EQ(top.GetDescendantWindow(3), nullptr);
    EXPECT_EQ(leaf.GetTopLevelParent(), &top);

    EXPECT_TRUE(leaf.ModifyStyle(0, WS_DISABLED));
    EXPECT_FALSE(leaf.ModifyStyle(0, WS_DISABLED));  // no change: FALSE
    EXPECT_TRUE(leaf.GetStyle() & WS_DISABLED);
    EXPECT_TRUE(leaf.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED));
    EXPECT_TRUE(leaf.GetExStyle() & WS_EX_CLIENTEDGE);

    CWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 100, 40), &top, 3));
    inner.CenterWindow();
    CRect r;
    // GetWindowRect gives screen coordinates. They are converted to the client area of top, in
    // which the child is centred.
    inner.GetWindowRect(&r);
    top.ScreenToClient(&r);
    CRect client;
    top.GetClientRect(&client);
    // With a client area of 300 by 200 the child of 100 by 40 belongs at (300 - 100) / 2 = 100 and
    // (200 - 40) / 2 = 80.
    EXPECT_EQ(r.left, (client.Width() - 100) / 2);
    EXPECT_EQ(r.top, (client.Height() - 40) / 2);

    // Only permanent descendants get a message sent with bOnlyPerm.
    HWND foreign = ::CreateWindowEx(0, ForeignClass(), u"", WS_CHILD, 0, 0, 5, 5, top.m_hWnd, nullptr, nullptr, nullptr);
    // The first TRUE asks for all levels, which leaf needs as a grandchild; the second limits the
    // message to windows with a permanent object, which leaves out the foreign child.
    top.SendMessageToDescendants(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"hi"), TRUE, TRUE);
    CString text;
    leaf.GetWindowText(text);
    EXPECT_EQ(Narrow(text), "hi");
    CWnd::FromHandle(foreign)->GetWindowText(text);
    EXPECT_EQ(Narrow(text), "");
    // Destroying top takes its child windows with it, so the others need no call of their own.
    top.DestroyWindow();
}

namespace {

// Every window-message entry with CWnd's own handlers, which pass the
// message on: the entries compile against the framework's signatures and
// answer as the window would without them.
class CPassThrough : public CWnd {
    // No handler is declared here, so the names used by the map entries resolve to the members
    // inherited from CWnd.
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPassThrough, CWnd)
    ON_WM_CREATE()
    ON_WM_NCCREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_SIZING()
    ON_WM_MOVING()
    ON_WM_PAINT()
    ON_WM_NCPAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ENABLE()
    ON_WM_SHOWWINDOW()
    ON_WM_ACTIVATE()
    ON_WM_ACTIVATEAPP()
    ON_WM_NCACTIVATE()
    ON_WM_MOUSEACTIVATE()
    ON_WM_CHILDACTIVATE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSELEAVE()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONUP()
    ON_WM_NCLBUTTONDBLCLK()
    ON_WM_NCRBUTTONDOWN()
    ON_WM_NCMOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_CAPTURECHANGED()
    ON_WM_NCHITTEST()
    ON_WM_NCCALCSIZE()
    ON_WM_SETCURSOR()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_SYSKEYDOWN()
    ON_WM_SYSKEYUP()
    ON_WM_SYSCHAR()
    ON_WM_DEADCHAR()
    ON_WM_GETDLGCODE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_CTLCOLOR()
    ON_WM_CONTEXTMENU()
    ON_WM_GETMINMAXINFO()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_STYLECHANGED()
    ON_WM_SYSCOMMAND()
    ON_WM_MENUSELECT()
    ON_WM_ENTERMENULOOP()
    ON_WM_EXITMENULOOP()
    ON_WM_ENTERIDLE()
    ON_WM_DROPFILES()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SETTINGCHANGE()
    ON_WM_FONTCHANGE()
    ON_WM_TIMECHANGE()
    ON_WM_CANCELMODE()
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
    ON_WM_COPYDATA()
    ON_WM_HELPINFO()
    ON_WM_PARENTNOTIFY()
    ON_WM_QUERYDRAGICON()
    ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

} // namespace

TEST_F(WndTest, DefaultHandlersAnswerAsTheWindowProcedure)
{
    CPassThrough w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"plain", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr, nullptr));
    // The reference window has the same styles and size, and its procedure passes everything but
    // UM_PING to DefWindowProc.
    HWND plain = ::CreateWindowEx(0, ForeignClass(), u"plain", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr, nullptr,
                                  nullptr, nullptr);
    // Results of the default procedure come through the handlers unchanged.
    for (UINT msg : {WM_GETDLGCODE, WM_QUERYENDSESSION, WM_NCACTIVATE, WM_MOUSEACTIVATE}) {
        // The expected value is asked from the plain window, not written down. On a failure the
        // message number is printed in hex.
        EXPECT_EQ(w.SendMessage(msg, TRUE, 0), ::SendMessage(plain, msg, TRUE, 0)) << std::hex << msg;
    }
    // WM_NCHITTEST takes screen coordinates, and the two windows may lie at different places, so
    // the same client point is converted once for each.
    POINT pt{40, 60};
    ::ClientToScreen(w.m_hWnd, &pt);
    POINT pt2{40, 60};
    ::ClientToScreen(plain, &pt2);
    EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)), HTCLIENT);
    EXPECT_EQ(::SendMessage(plain, WM_NCHITTEST, 0, MAKELPARAM(pt2.x, pt2.y)), HTCLIENT);
    // WM_SETTEXT has no entry in the map, so this checks that an unmapped message still reaches
    // the default procedure.
    w.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"changed"));
    CString text;
    w.GetWindowText(text);
    EXPECT_EQ(Narrow(text), "changed");
    ::DestroyWindow(plain);
    w.DestroyWindow();
}
