// The browser control's automation object on a real X server
// (VESK_TEST_DISPLAY): a script's thread drives the control through it as
// through IDispatch (the calls are carried to the control's thread), an
// advised sink is let go when the control goes, and from then on the object
// fails its calls yet stays valid until its last reference.
// The class table's header first: the X server fixture's system headers
// name a lock constant as the storage interfaces do.
#include "platform/com/objbase.h"

#include "platform/base/utf.h"
#include "platform/com/ComPtr.h"
#include "platform/com/msxml.h"
#include "platform/html/BrowserEngine.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/html/exdisp.h"
#include "tests/app/CountedDispatch.h"
#include "tests/platform/display/XServerFixture.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <atomic>
#include <fstream>
#include <thread>

namespace {

namespace dt = vesk::display::test;
using vesk::html::BrowserEngine;
using vesk::html::WebBrowserControl;
using namespace dispatch_calls;

class WebBrowserAutomationUnderX : public XServerFixture {
protected:
    void SetUp() override
    {
        XServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        dir_ = std::filesystem::temp_directory_path() / ("vesk-htmlauto-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        ASSERT_TRUE(BrowserEngine::Register(vesk::Utf8ToUtf16((dir_ / "data").string())));
        top_ = CreateWindowEx(0, u"STATIC", u"host", WS_POPUP | WS_VISIBLE, 40, 40, 420, 320, nullptr, nullptr,
                              nullptr, nullptr);
        control_ = WebBrowserControl::Create(top_, RECT{0, 0, 400, 300}, 0xE900, nullptr);
        ASSERT_NE(control_, nullptr);
    }
    void TearDown() override
    {
        if (top_ && IsWindow(top_)) DestroyWindow(top_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
        XServerFixture::TearDown();
    }
    std::string Page(const std::string& name, const std::string& title)
    {
        const auto p = dir_ / name;
        std::ofstream(p) << "<!DOCTYPE html><html><head><title>" << title << "</title></head><body>x</body></html>";
        return p.string();
    }
    // Runs `work` on a thread of its own, as a script's thread calls, while
    // this thread serves the control.
    void OnScriptThread(const std::function<void()>& work)
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            work();
            done = true;
        });
        EXPECT_TRUE(dt::PumpUntil([&] { return done.load(); }, 15000));
        t.join();
    }

    std::filesystem::path dir_;
    HWND top_ = nullptr;
    WebBrowserControl* control_ = nullptr;
};

TEST_F(WebBrowserAutomationUnderX, AScriptThreadShowsAndReadsPagesThroughIt)
{
    CComPtr<IDispatch> browser;
    browser.Attach(control_->Application());
    ASSERT_NE(browser, nullptr);
    {
        CComPtr<IDispatch> again;
        again.Attach(control_->Application());
        EXPECT_EQ(static_cast<IDispatch*>(again), static_cast<IDispatch*>(browser));
    }
    const std::u16string address = vesk::Utf8ToUtf16(Page("shown page.html", "Shown title"));
    OnScriptThread([&] { EXPECT_EQ(Call(browser, u"Navigate", {Str(address)}).hr, S_OK); });
    ASSERT_TRUE(dt::PumpUntil([&] { return control_->Title() == u"Shown title"; }, 15000));
    std::u16string url, title;
    long state = -1;
    bool busy = true, visible = true;
    OnScriptThread([&] {
        url = Call(browser, u"LocationURL").Text();
        title = Call(browser, u"LocationName").Text();
        state = Call(browser, u"ReadyState").Long();
        busy = Call(browser, u"Busy").Bool();
        EXPECT_EQ(Put(browser, u"Visible", Bool(false)).hr, S_OK);
        visible = Call(browser, u"Visible").Bool();
    });
    EXPECT_EQ(url, vesk::Utf8ToUtf16("file://" + dir_.string() + "/shown%20page.html"));
    EXPECT_EQ(title, u"Shown title");
    EXPECT_EQ(state, 4);
    EXPECT_FALSE(busy);
    EXPECT_FALSE(visible);

    // Refused calls are script errors that say why.
    const Outcome empty = Call(browser, u"Navigate", {Str(u"")});
    EXPECT_EQ(empty.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(empty.error, u"No address to show was given");
    const Outcome forward = Call(browser, u"GoForward");
    EXPECT_EQ(forward.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(forward.error, u"There is no page to go to");
    // A control is no application: it has no Quit.
    LPOLESTR quit[] = {const_cast<LPOLESTR>(u"Quit")};
    DISPID id = 0;
    EXPECT_EQ(browser->GetIDsOfNames(IID_NULL, quit, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

// A script's thread reaches the page's document: its title, its elements
// and their places, and through `Script` the page's own functions; the
// document answers as an XML DOM node too. Before any page there is none.
TEST_F(WebBrowserAutomationUnderX, ItsDocumentGivesAScriptThePagesDomAndFunctions)
{
    CComPtr<IDispatch> browser;
    browser.Attach(control_->Application());
    OnScriptThread([&] {
        const Outcome none = Call(browser, u"Document", {}, DISPATCH_PROPERTYGET);
        EXPECT_EQ(none.hr, S_OK);
        EXPECT_EQ(none.Object(), nullptr);
    });
    const auto path = dir_ / "dom.html";
    std::ofstream(path) << "<!DOCTYPE html><html><head><title>Dom page</title><script>"
                           "function add(a, b) { return a + b; } var hits = 0;"
                           "function hit() { return ++hits; }</script></head>"
                           "<body style=\"margin:0\"><div id=\"box\" data-k=\"kept\" "
                           "style=\"position:absolute;left:30px;top:40px;width:50px;height:60px\"></div></body></html>";
    OnScriptThread([&] { EXPECT_EQ(Call(browser, u"Navigate", {Str(vesk::Utf8ToUtf16(path.string()))}).hr, S_OK); });
    ASSERT_TRUE(dt::PumpUntil([&] { return control_->GetReadyState() == vesk::html::ReadyState::Complete; }, 15000));

    OnScriptThread([&] {
        const Outcome document = Call(browser, u"Document", {}, DISPATCH_PROPERTYGET);
        ASSERT_EQ(document.hr, S_OK);
        IDispatch* doc = document.Object();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(Call(doc, u"title", {}, DISPATCH_PROPERTYGET).Text(), u"Dom page");
        // A read that may be a call, as an automation client often asks.
        EXPECT_EQ(Call(doc, u"title").Text(), u"Dom page");
        const Outcome box = Call(doc, u"getElementById", {Str(u"box")});
        ASSERT_NE(box.Object(), nullptr) << box.hr;
        struct Member {
            const char16_t* name;
            long value;
        };
        for (const Member& m : {Member{u"offsetLeft", 30}, Member{u"offsetTop", 40}, Member{u"offsetWidth", 50},
                                Member{u"offsetHeight", 60}})
            EXPECT_EQ(Call(box.Object(), m.name, {}, DISPATCH_PROPERTYGET).Long(), m.value) << vesk::Utf16ToUtf8(m.name);
        EXPECT_EQ(Call(box.Object(), u"getAttribute", {Str(u"data-k")}).Text(), u"kept");
        EXPECT_EQ(Call(box.Object(), u"setAttribute", {Str(u"data-k"), Str(u"changed")}).hr, S_OK);
        EXPECT_EQ(Call(box.Object(), u"getAttribute", {Str(u"data-k")}).Text(), u"changed");
        EXPECT_EQ(Call(box.Object(), u"tagName", {}, DISPATCH_PROPERTYGET).Text(), u"DIV");

        // The page's global object: its functions are called, and each
        // call runs once.
        const Outcome script = Call(doc, u"Script", {}, DISPATCH_PROPERTYGET);
        ASSERT_NE(script.Object(), nullptr);
        EXPECT_EQ(Call(script.Object(), u"add", {Int(2), Int(40)}, DISPATCH_METHOD).Long(), 42);
        EXPECT_EQ(Call(script.Object(), u"hit", {}, DISPATCH_METHOD).Long(), 1);
        EXPECT_EQ(Call(script.Object(), u"hit", {}, DISPATCH_METHOD).Long(), 2);
        EXPECT_EQ(Call(script.Object(), u"hits", {}, DISPATCH_PROPERTYGET).Long(), 2);
        EXPECT_EQ(Call(script.Object(), u"noSuchFunction", {}, DISPATCH_METHOD).hr, DISP_E_MEMBERNOTFOUND);
        const Outcome threw = Call(script.Object(), u"eval", {Str(u"throw new Error('page fault')")}, DISPATCH_METHOD);
        EXPECT_EQ(threw.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(threw.error, u"page fault");

        CComPtr<IXMLDOMNode> node;
        ASSERT_EQ(doc->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node)), S_OK);
        BSTR name = nullptr;
        EXPECT_EQ(node->get_nodeName(&name), S_OK);
        EXPECT_EQ(std::u16string(name ? name : u""), u"#document");
        SysFreeString(name);
    });
}

// The control goes first: the sinks are let go (a wrapper learns of it that
// way), the calls fail, and the object lives on until it is released.
TEST_F(WebBrowserAutomationUnderX, TheControlGoingLetsGoOfTheSinks)
{
    IDispatch* browser = control_->Application();
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents, &point), S_OK);
    CountedDispatch sink; // takes any interface: the events too
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_GT(sink.refs.load(), 1);
    point.Release();
    container.Release();

    DestroyWindow(control_->GetHwnd());
    control_ = nullptr;
    EXPECT_EQ(sink.refs.load(), 1);
    std::u16string error;
    OnScriptThread([&] {
        const Outcome gone = Call(browser, u"LocationURL");
        EXPECT_EQ(gone.hr, DISP_E_EXCEPTION);
        error = gone.error;
    });
    EXPECT_EQ(error, u"The browser window has been closed");
    EXPECT_EQ(browser->Release(), 0u);
}

} // namespace
