// The browser control: a child window of the layer showing web pages through
// the browser engine (WebKitGTK), whose view the GTK back end places over the
// window. It exists only with the GTK back end (BrowserEngine::Available()).
//
// The control belongs to its window: it is deleted when the window is
// destroyed. Keys the page does not use come back to the window as
// WM_KEYDOWN/WM_CHAR/WM_KEYUP through the message queue, a right click sends
// WM_CONTEXTMENU to the window (the engine's own menu never shows), and
// DefWindowProc hands that to the parent, the hosting view.
#pragma once

#include "platform/com/oaidl.h"
#include "platform/com/urlmon.h"
#include "platform/win/winuser.h"

#include <memory>
#include <string>
#include <string_view>

using WebKitWebView = struct _WebKitWebView;

namespace vesk::html {

class BrowserEvents;
class PageBridge;
class WebBrowserAutomation;
class DocumentPersistMoniker;

// The loading states a page goes through, as the control reports them.
enum class ReadyState { Uninitialized = 0, Loading = 1, Loaded = 2, Interactive = 3, Complete = 4 };

class WebBrowserControl {
public:
    // The window class of the control's windows.
    static constexpr const char16_t* kWindowClass = u"VeskBrowserControl";
    // The path part of the address of the page shown for a page that could
    // not be loaded.
    static constexpr const char16_t* kErrorPageName = u"dnserror.htm";

    // Makes the control as a child window of `parent` (null, with no GTK back
    // end or no engine). `events` (may be null) must outlive the control or
    // be taken away with SetEvents first.
    static WebBrowserControl* Create(HWND parent, const RECT& rect, UINT id, BrowserEvents* events);
    // The control of a window of its class; null.
    static WebBrowserControl* FromHandle(HWND hwnd);

    HWND GetHwnd() const { return hwnd_; }
    void SetEvents(BrowserEvents* events) { events_ = events; }

    // The control's site, as the hosting view gives it (one reference kept;
    // null lets go). At each page the control asks the site's
    // IServiceProvider for its IInternetSecurityManager (service and
    // interface SID_SInternetSecurityManager) and lets the page's scripts
    // reach `window.external` and the program objects it hands out only
    // when the manager allows both running scripts (URLACTION_SCRIPT_RUN)
    // and running objects (URLACTION_ACTIVEX_RUN) there.
    void SetClientSite(IUnknown* site);
    // What the control decides for a page at `url`. Where the site has no
    // manager or leaves an action to the browser (INET_E_DEFAULT_ACTION,
    // S_FALSE), the browser's own rule applies: pages of the local machine
    // ("file:" and "about:") are allowed, pages from anywhere else are not.
    bool PageMayUseProgramObjects(std::u16string_view url) const;

    // Navigates to an address (a path is taken as a file); the target frame
    // and the extra headers are accepted and, for the top document, ignored.
    // E_INVALIDARG for an empty address.
    long Navigate2(std::u16string_view url, unsigned flags = 0, std::u16string_view target = {},
                   std::u16string_view headers = {});
    // Shows the given HTML text as a page under a base address.
    void LoadHtml(std::u16string_view html, std::u16string_view baseUrl);
    // The same with the HTML text in UTF-8.
    void LoadHtmlBytes(std::string_view utf8, std::u16string_view baseUrl);
    void Refresh();
    void Stop();
    bool GoBack();
    bool GoForward();
    bool CanGoBack() const;
    bool CanGoForward() const;
    // The page's commands by their command numbers: 6 print (the layer's
    // print dialog, then Print on the printer chosen), 8 page setup (the
    // print setup dialog; the paper and orientation chosen are kept for the
    // next print), 11 cut, 12 copy, 13 paste, 17 select all, 18 clear the
    // selection. False for another number, without a page, or when a dialog
    // was cancelled or printing failed.
    bool ExecWB(int command);
    // Prints the page on the printer of a printer DC: the engine lays it out
    // on the DC's paper and writes it to the file a document of the name
    // goes to on that printer. The thread's messages are served meanwhile,
    // at most `timeoutMs`; false without a page, for a DC that is no
    // printer's, when the engine failed or did not finish in time.
    bool Print(HDC printer, std::u16string_view documentName, unsigned timeoutMs = 60000);
    ReadyState GetReadyState() const { return readyState_; }
    std::u16string LocationURL() const;
    std::u16string Title() const;

    // Runs a script in the page and gives the text of its result, serving
    // the thread's messages while it waits, at most `timeoutMs`. False when
    // the script threw, the page did not answer in time, or no page is there.
    // `world` names the script world it runs in (null: the page's own).
    bool RunScript(std::u16string_view script, std::u16string* result = nullptr, unsigned timeoutMs = 5000,
                   const char* world = nullptr);
    // Whether the page answers scripts: not while a script that outlasted
    // its wait has not come back (the page is busy, maybe for ever). Until
    // it has, RunScript gives up at once rather than wait again.
    bool Responsive() const { return !late_ || *late_; }
    // What the thread's own message loop does with a message before it is
    // dispatched (its accelerators): true when it took the message. The
    // waits for a page offer each message to it first.
    static void SetMessageFilter(bool (*filter)(MSG* msg));

    // The page's document as the program holds it (a reference added for
    // the caller): its members, and those of the objects it hands out, are
    // read and called in the page, and it answers as an XML DOM node too;
    // its `Script` is the page's global object. Null without a page or when
    // the page does not answer within the time.
    IDispatch* Document(unsigned timeoutMs = 5000);
    // The document's IPersistMoniker (a reference added for the caller):
    // its Load shows the text a moniker names under the moniker's display
    // name. Null without a page view.
    IPersistMoniker* GetPersistMoniker();

    // The bridge between the page and the program: the page's
    // `window.external` and the calls of the page's functions.
    PageBridge* Bridge() const { return bridge_; }

    // The control's automation object (its IWebBrowser2: Navigate,
    // LocationURL, ...), the same each time, with a reference added for the
    // caller. It outlives the control while it is held, and fails its calls
    // once the control has gone.
    IDispatch* Application();

    // --- The edited page
    // Shows `html` as a page to edit that stands for the file `path`: names
    // in it resolve against the file's folder; its scripts, event attributes
    // and plug-ins do not run and stay in its HTML.
    void LoadEditablePage(std::u16string_view html, std::u16string_view path);
    // The page's serialised HTML; false without a page.
    bool GetDocumentHTML(std::u16string* html, unsigned timeoutMs = 30000);
    // Makes the page editable ("On") or not; with it on, the page's changes
    // are watched from now. False without a page.
    bool SetDesignMode(bool on);
    // S_OK when the page changed since design mode went on, S_FALSE when it
    // did not, E_FAIL without a page.
    long IsDirty();
    // An editing command of the engine by its name ("Undo", "Redo",
    // "Delete", "Cut", "Copy", "Paste", "SelectAll"); false without a page.
    bool ExecEditingCommand(const char* command);

    // The engine's view (for the layer's own parts and tests).
    WebKitWebView* View() const { return view_; }

private:
    WebBrowserControl() = default;
    ~WebBrowserControl();
    // Serves the thread's messages (offering each to the message filter
    // first) until `done` holds; false when the time ran out, the window
    // went or the loop was asked to quit.
    bool WaitServing(const bool& done, unsigned timeoutMs);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    struct Signals;
    friend struct Signals;

    HWND hwnd_ = nullptr;
    WebKitWebView* view_ = nullptr;
    BrowserEvents* events_ = nullptr;
    IUnknown* site_ = nullptr; // one reference
    ReadyState readyState_ = ReadyState::Uninitialized;
    bool failed_ = false;       // the current load failed (its error page follows)
    bool showingError_ = false; // the page shown is the error page
    PageBridge* bridge_ = nullptr;
    WebBrowserAutomation* automation_ = nullptr; // made on first request; one reference
    DocumentPersistMoniker* persistMoniker_ = nullptr; // likewise
    HGLOBAL pageSetup_[2] = {}; // the device mode and names page setup chose; null for the default
    int answering_ = 0;          // page requests being answered now
    bool deleteWhenDone_ = false; // the window went while a request was answered
    std::shared_ptr<const bool> late_; // whether the script that outlasted its wait has come back
};

} // namespace vesk::html
