/*
 * Hosts a WebKitGTK view in a child window and gives the program a browser control with
 * navigation, events, printing and scripting. Create builds the window, the view and the page
 * bridge, then connects the engine's signals, whose handlers keep the load state and pass events
 * on. The engine runs scripts and print jobs asynchronously, so RunScript and Print block in
 * WaitServing, which keeps serving the thread's messages until a callback sets a flag. The
 * program's code can run during such a wait and may destroy the window. The window owns the
 * control: WM_NCDESTROY deletes it, or puts that off while a script prompt is being answered.
 */
#include "platform/html/WebBrowserControl.h"

#include "platform/base/thread.h"
#include "platform/base/utf.h"
#include "platform/base/wintime.h"
#include "platform/base/globalmem.h"
#include "platform/display/GtkDisplay.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/printing.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/display/GtkNativeChildren.h"
#include "platform/html/BrowserEngine.h"
#include "platform/html/BrowserEvents.h"
#include "platform/html/DesignPageScheme.h"
#include "platform/html/DocumentPersistMoniker.h"
#include "platform/html/PageBridge.h"
#include "platform/html/PageDocument.h"
#include "platform/html/PageFileDrops.h"
#include "platform/html/WebBrowserAutomation.h"
#include "platform/html/WebKitLibrary.h"
#include "platform/com/ComPtr.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace vesk::html {

namespace {

// The engine's getters give null where a page has no title or address, so null becomes an empty
// string.
std::u16string U16(const char* s) { return s ? Utf8ToUtf16(s) : std::u16string(); }

// An address as the engine takes it: a path (either separator) becomes a
// file address; anything with a scheme stays as it is.
std::string AddressOf(std::u16string_view url)
{
    std::string u = Utf16ToUtf8(url);
    // A colon at index 1 is taken for a drive letter. Elsewhere it ends a scheme only when no
    // separator comes before it: "about:blank" has none at all, so npos > 5 holds and it is a
    // scheme, while in "dir/a:b" the slash at 3 precedes the colon at 5 and the text is a path.
    const auto colon = u.find(':');
    const bool drive = colon == 1;
    const bool scheme = colon != std::string::npos && !drive && u.find_first_of("/\\") > colon;
    if (scheme) return u;
    for (char& c : u)
        if (c == '\\') c = '/';
    std::string path = u;
    std::string fragment;
    // The fragment is cut off before the conversion, which would escape '#' as "%23" and make it
    // part of the file name. "/pages/a.htm#top" is converted as "/pages/a.htm" and gets "#top"
    // back afterwards.
    if (const auto hash = path.find('#'); hash != std::string::npos) {
        fragment = path.substr(hash);
        path.resize(hash);
    }
    // The conversion takes absolute paths only. A relative one gives null and is returned as it
    // came, with its separators turned and its fragment still on.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return u;
    std::string out = std::string(uri) + fragment;
    g_free(uri);
    return out;
}

// The program's own page files, which the desktop's type database would show
// as text or offer to save.
bool IsProgramPage(const std::string& uri)
{
    if (uri.rfind("file:", 0) != 0) return false;
    std::string path = uri.substr(0, uri.find_first_of("?#"));
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(g_ascii_tolower(c));
    // '$' may stand in the address as itself or percent-encoded as "%24", so both spellings are
    // compared.
    return ext == ".htm" || ext == ".html" || ext == ".dscript" || ext == ".$html" || ext == ".$$html" ||
           ext == ".%24html" || ext == ".%24%24html";
}

std::string ErrorPageHtml(const std::string& failing, const char* message)
{
    // Both texts go into markup, so '<' and '&' in them are escaped and show as characters instead
    // of becoming elements.
    gchar* url = g_markup_escape_text(failing.c_str(), -1);
    gchar* text = g_markup_escape_text(message ? message : "", -1);
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Cannot show the page</title></head>"
                       "<body style=\"font-family:sans-serif\"><h2>The page cannot be shown</h2><p>" +
                       std::string(url) + "</p><p>" + text + "</p></body></html>";
    g_free(url);
    g_free(text);
    return html;
}

// One filter for the whole process, set by SetMessageFilter and asked in WaitServing. Null means
// no filter; a true answer means the message is used up and is not dispatched.
bool (*g_messageFilter)(MSG* msg) = nullptr;

// The message that wakes a thread waiting for a script's answer.
UINT ScriptAnswerMessage()
{
    // Registered once, at the first call. ScriptDone posts this number and RunScript removes it
    // again, so both must get it from here.
    static const UINT message = RegisterWindowMessage(u"VeskScriptAnswer");
    return message;
}

// Shared between RunScript and ScriptDone through a shared_ptr: when the wait times out, a late
// answer still has a live record to write to.
struct ScriptWait {
    bool done = false;
    bool ok = false;
    std::u16string result;
    DWORD thread = 0; // the waiting thread, woken by a message when the answer is in
};

} // namespace

// The engine's signals, each handed the control.
struct WebBrowserControl::Signals {
    // TRUE tells the engine that the decision was made here; FALSE leaves it to the engine's
    // default handling.
    static gboolean DecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data)
    {
        auto* self = static_cast<WebBrowserControl*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            WebKitURIRequest* req = webkit_response_policy_decision_get_request(rd);
            const std::string uri = webkit_uri_request_get_uri(req);
            // Only a response that the engine cannot show by its MIME type and that is one of the
            // program's page files is taken over. A page file with a supported type loads in the
            // usual way.
            if (!webkit_response_policy_decision_is_mime_type_supported(rd) && IsProgramPage(uri)) {
                // Shown as the page it is, under its own address, once the
                // engine has let go of this load.
                webkit_policy_decision_ignore(decision);
                // The window handle travels, not the control's pointer: the control may be deleted
                // before the idle call runs, and FromHandle then gives null instead of a dangling
                // pointer.
                auto* later = new std::pair<HWND, std::string>(self->hwnd_, uri);
                g_idle_add(
                    +[](gpointer data) -> gboolean {
                        std::unique_ptr<std::pair<HWND, std::string>> p(static_cast<std::pair<HWND, std::string>*>(data));
                        WebBrowserControl* c = FromHandle(p->first);
                        gchar* path = g_filename_from_uri(p->second.c_str(), nullptr, nullptr);
                        gchar* content = nullptr;
                        gsize length = 0;
                        // A closed window, an address that is no file or an unreadable file ends
                        // here quietly. The pointers are then still null, which g_free accepts.
                        if (c && c->view_ && path && g_file_get_contents(path, &content, &length, nullptr)) {
                            const std::string html(content, length);
                            webkit_web_view_load_alternate_html(c->view_, html.c_str(), p->second.c_str(),
                                                                p->second.c_str());
                        }
                        g_free(content);
                        g_free(path);
                        return G_SOURCE_REMOVE;
                    },
                    later);
                return TRUE;
            }
            return FALSE;
        }
        // The remaining types, a navigation and a new window, both carry a navigation decision, so
        // one cast serves them. BeforeNavigate2 is told which it is by its second argument, false
        // for a new window.
        auto* nd = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nd);
        WebKitURIRequest* req = webkit_navigation_action_get_request(action);
        const std::u16string url = U16(webkit_uri_request_get_uri(req));
        // The control's own error page is not offered to the program as a navigation. Both tests
        // are needed: an address that merely contains the name, with no error being shown, still
        // goes through BeforeNavigate2.
        if (url.find(kErrorPageName) != std::u16string::npos && self->showingError_) return FALSE;
        // Stays false when there is no event receiver, so the navigation then goes on.
        bool cancel = false;
        if (self->events_) self->events_->BeforeNavigate2(url, type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION, &cancel);
        if (cancel) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
    {
        auto* self = static_cast<WebBrowserControl*>(data);
        const std::u16string url = U16(webkit_web_view_get_uri(view));
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            // Forgets the failure of the load before; otherwise the finish of this one would be
            // held back below.
            self->failed_ = false;
            self->readyState_ = ReadyState::Loading;
            break;
        case WEBKIT_LOAD_REDIRECTED: break;
        case WEBKIT_LOAD_COMMITTED:
            // The page the bridge served is gone with the objects it held;
            // the new one reaches the program only where the site allows it.
            if (self->bridge_) {
                self->bridge_->Reset();
                self->bridge_->AllowExternal(self->PageMayUseProgramObjects(url));
            }
            // The flag can only stay set here, not become set: LoadFailed raises it, and the first
            // page committed under another address drops it.
            self->showingError_ = url.find(kErrorPageName) != std::u16string::npos && self->showingError_;
            self->readyState_ = ReadyState::Interactive;
            if (self->events_) self->events_->NavigateComplete2(url);
            break;
        case WEBKIT_LOAD_FINISHED:
            // The engine reports a finish after a failed load too. The flag from LoadFailed keeps
            // DocumentComplete from being sent for a page that never came.
            if (self->failed_) break;
            self->readyState_ = ReadyState::Complete;
            if (self->events_) self->events_->DocumentComplete(url);
            break;
        }
    }

    static gboolean LoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* failingUri, GError* error, gpointer data)
    {
        auto* self = static_cast<WebBrowserControl*>(data);
        // A load stopped for another (a new navigation, Stop, a page handed
        // elsewhere by the policy) is no error of the page.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return TRUE;
        if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
            // Nothing was shown (the page was handed on): no completion.
            self->failed_ = true;
            return TRUE;
        }
        self->failed_ = true;
        bool cancel = false;
        const std::string failing = failingUri ? failingUri : "";
        // Reported before the error page is loaded, so that the program can set cancel and no
        // error page appears. The load then counts as complete, but without a DocumentComplete.
        if (self->events_) self->events_->NavigateError(U16(failing.c_str()), error ? error->code : 0, &cancel);
        if (cancel) {
            self->readyState_ = ReadyState::Complete;
            return TRUE;
        }
        // The control's own error page, under an address that names it and
        // keeps the address that failed after '#'.
        self->showingError_ = true;
        // DecidePolicy and LoadChanged know the error page by this name in its address, together
        // with showingError_, which must therefore be set before the load begins.
        const std::string errorUri = "file:///" + Utf16ToUtf8(kErrorPageName) + "#" + failing;
        webkit_web_view_load_alternate_html(view, ErrorPageHtml(failing, error ? error->message : "").c_str(),
                                            errorUri.c_str(), nullptr);
        return TRUE;
    }

    static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event, WebKitHitTestResult*,
                                gpointer data)
    {
        auto* self = static_cast<WebBrowserControl*>(data);
        // The host's menu instead of the engine's: as a right click on any
        // window, WM_CONTEXTMENU with the screen point (-1 from the keyboard).
        LPARAM pos = static_cast<LPARAM>(-1);
        double x = 0, y = 0;
        // The point is packed with x in the low word and y in the high word: (300, 200) gives 200
        // * 65536 + 300 = 13107500. Without coordinates from the event, the -1 stays.
        if (event && gdk_event_get_root_coords(event, &x, &y))
            pos = MAKELPARAM(static_cast<int>(x), static_cast<int>(y));
        // Copied so that the call below holds no pointer to the control. The window is tested
        // again inside it, as it may be gone by the time the call runs.
        HWND hwnd = self->hwnd_;
        if (auto* d = display::GtkDisplay::Instance())
            d->CallLayer([hwnd, pos] {
                if (IsWindow(hwnd)) SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), pos);
            });
        return TRUE;
    }

    // The page's requests to the program come as prompts with the bridge's
    // marker, answered at once; other script boxes keep the engine's ways.
    static gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
    {
        auto* self = static_cast<WebBrowserControl*>(data);
        if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_PROMPT) return FALSE;
        const char* message = webkit_script_dialog_get_message(dialog);
        // FALSE hands the prompt back to the engine, so a page's ordinary prompt, or one arriving
        // without a bridge, behaves as usual.
        if (!message || std::string_view(message) != PageBridge::kPromptMarker || !self->bridge_) return FALSE;
        const std::u16string request = U16(webkit_script_dialog_prompt_get_default_text(dialog));
        // The answer may close the window (a dialog page closing itself):
        // the control then goes once the engine is done with this request.
        ++self->answering_;
        // This can run program code that destroys the window. WM_NCDESTROY then finds answering_
        // above zero and only marks the control, so self is still valid on the lines after it.
        const std::string answer = Utf16ToUtf8(self->bridge_->Answer(request));
        --self->answering_;
        webkit_script_dialog_prompt_set_text(dialog, answer.c_str());
        // Answers can nest, so only the outermost deletes. With two running, the inner one brings
        // the count from 2 to 1 and leaves the control alone; the outer brings it to 0. The
        // deletion waits for an idle call because the view is still inside this signal.
        if (self->deleteWhenDone_ && self->answering_ == 0)
            g_idle_add(
                +[](gpointer data) -> gboolean {
                    delete static_cast<WebBrowserControl*>(data);
                    return G_SOURCE_REMOVE;
                },
                self);
        return TRUE;
    }

    // A page process that stops answering (a script that never ends) holds
    // no keys of the program's.
    static void ResponsiveChanged(WebKitWebView* view, GParamSpec*, gpointer data)
    {
        auto* self = static_cast<WebBrowserControl*>(data);
        if (auto* d = display::GtkDisplay::Instance())
            d->NativeChildren().SetAnswering(self->hwnd_, webkit_web_view_get_is_web_process_responsive(view));
    }

    static void TitleChanged(WebKitWebView* view, GParamSpec*, gpointer data)
    {
        auto* self = static_cast<WebBrowserControl*>(data);
        if (self->events_) self->events_->TitleChange(U16(webkit_web_view_get_title(view)));
    }

    static void ScriptDone(GObject* source, GAsyncResult* res, gpointer data)
    {
        // Takes over the heap copy of the shared_ptr that RunScript handed to the engine and drops
        // it on return. The record itself lives until the last holder lets go.
        std::unique_ptr<std::shared_ptr<ScriptWait>> holder(static_cast<std::shared_ptr<ScriptWait>*>(data));
        ScriptWait& w = **holder;
        GError* error = nullptr;
        // A script that throws gives null and an error, and ok stays false.
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
        if (value) {
            BrowserEngine::KeepScriptContext(jsc_value_get_context(value));
            // Undefined and null count as success with an empty result, so a caller tells them
            // from a failure by ok and not by the text.
            if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
                gchar* text = jsc_value_to_string(value);
                w.result = U16(text);
                g_free(text);
            }
            w.ok = true;
            g_object_unref(value);
        }
        if (error) g_error_free(error);
        // Set after result and ok, since this is the flag that lets the waiting side read them.
        w.done = true;
        // The layer's wait sleeps until a message of its own comes (the
        // engine's answer only runs a source of the main context).
        PostThreadMessage(w.thread, ScriptAnswerMessage(), 0, 0);
    }
};

// Returns null when there is no display, no engine context or no parent window, and also when a
// later step fails; nothing is left behind for the caller to free. The events pointer is stored as
// given, not owned.
WebBrowserControl* WebBrowserControl::Create(HWND parent, const RECT& rect, UINT id, BrowserEvents* events)
{
    auto* gtk = display::GtkDisplay::Instance();
    WebKitWebContext* context = BrowserEngine::Context();
    if (!gtk || !context || !IsWindow(parent)) return nullptr;
    // Runs at the first call only. A failed registration is remembered as well, and later calls
    // then return null.
    static bool classRegistered = [] {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = WindowProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClass;
        return RegisterClass(&wc) != 0;
    }();
    if (!classRegistered) return nullptr;
    // Owned by the window from here on; deleted here only when no window is made.
    auto* self = new WebBrowserControl;
    self->events_ = events;
    // The window's user data is still empty while it is created, so WindowProc sees a null self
    // for the messages sent meanwhile and must cope with that.
    HWND hwnd = CreateWindowEx(0, kWindowClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    // Without a window no WM_NCDESTROY will come to delete the control, hence the delete here.
    if (!hwnd) {
        delete self;
        return nullptr;
    }
    self->hwnd_ = hwnd;
    WebKitSettings* settings = webkit_settings_new();
    // Pages render in software (a virtual X server has no accelerated
    // drawing); a "file:" page may read the other local files it names.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
    // The view holds its own reference to the settings by now; this gives up the one from
    // webkit_settings_new.
    g_object_unref(settings);
    self->view_ = WEBKIT_WEB_VIEW(view);
    WebBrowserControl* raw = self;
    g_signal_connect(view, "decide-policy", G_CALLBACK(Signals::DecidePolicy), raw);
    g_signal_connect(view, "load-changed", G_CALLBACK(Signals::LoadChanged), raw);
    g_signal_connect(view, "load-failed", G_CALLBACK(Signals::LoadFailed), raw);
    g_signal_connect(view, "context-menu", G_CALLBACK(Signals::ContextMenu), raw);
    g_signal_connect(view, "notify::title", G_CALLBACK(Signals::TitleChanged), raw);
    g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(Signals::ResponsiveChanged), raw);
    g_signal_connect(view, "script-dialog", G_CALLBACK(Signals::ScriptDialog), raw);
    HandFileDropsToWindows(view);
    self->bridge_ = new PageBridge(self);
    {
        WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(self->view_);
        // Both scripts go in at the start of each document, before the page's own scripts run, and
        // into the top frame only. They are added before the control is handed out, so the first
        // page loaded already has them.
        for (const char* source : {PageBridge::PageScript(), PageDocument::PageScript()}) {
            WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                              nullptr);
            webkit_user_content_manager_add_script(content, script);
            webkit_user_script_unref(script);
        }
    }
    // From here on the window owns the control: WM_NCDESTROY finds the pointer and deletes it.
    // This must come before Attach, whose failure path relies on DestroyWindow for the cleanup.
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(raw));
    if (!gtk->NativeChildren().Attach(hwnd, view)) {
        // Not in a window the back end shows: nothing to show the page in.
        g_object_ref_sink(view);
        gtk_widget_destroy(view);
        g_object_unref(view);
        // Cleared before the window goes, so that the destructor skips its work on a view that no
        // longer exists.
        self->view_ = nullptr;
        // Deletes self through WM_NCDESTROY; nothing may touch the control after this.
        DestroyWindow(hwnd);
        return nullptr;
    }
    return self;
}

WebBrowserControl* WebBrowserControl::FromHandle(HWND hwnd)
{
    if (!IsWindow(hwnd)) return nullptr;
    WCHAR cls[64] = {};
    GetClassName(hwnd, cls, 64);
    // The class is compared before the user data is read, because another class may keep anything
    // there. The result can also be null for the right class, before Create has stored the pointer
    // or once WM_NCDESTROY has cleared it.
    if (std::u16string_view(cls) != kWindowClass) return nullptr;
    return reinterpret_cast<WebBrowserControl*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
}

IDispatch* WebBrowserControl::Document(unsigned timeoutMs)
{
    // Before the first load there is no page to ask, so the caller gets null at once instead of
    // waiting for the timeout.
    if (!bridge_ || !view_ || readyState_ == ReadyState::Uninitialized) return nullptr;
    VARIANT document;
    if (bridge_->CallPageFunction(u"__veskDocument", {}, &document, timeoutMs) != PageBridge::CallResult::Answered)
        return nullptr;
    // The reference held by the variant passes to the caller, who must release it; the variant is
    // therefore not cleared on this path. Any other kind of answer is cleared and gives null.
    if (V_VT(&document) == VT_DISPATCH && document.pdispVal) return document.pdispVal;
    VariantClear(&document);
    return nullptr;
}

IDispatch* WebBrowserControl::Application()
{
    // Made on first use and then kept: the control holds one reference until its destructor, and
    // the caller gets another to release.
    if (!automation_) automation_ = new WebBrowserAutomation(this);
    automation_->AddRef();
    return automation_;
}

WebBrowserControl::~WebBrowserControl()
{
    // The program may hold references to this object and to the automation object beyond the
    // control's life, so each is told that the control is gone before the control's own reference
    // is released. The exchange empties the member first, so code reached from these calls finds
    // null there.
    if (auto* persist = std::exchange(persistMoniker_, nullptr)) {
        persist->ControlGone();
        persist->Release();
    }
    if (WebBrowserAutomation* automation = std::exchange(automation_, nullptr)) {
        automation->ControlGone();
        automation->Release();
    }
    delete bridge_;
    bridge_ = nullptr;
    if (IUnknown* site = std::exchange(site_, nullptr)) site->Release();
    // The printer blocks that ExecWB keeps between dialogs belong to the control and are freed
    // with it.
    for (HGLOBAL& block : pageSetup_)
        if (block) GlobalFree(std::exchange(block, nullptr));
    if (view_) {
        // The signals go first: stopping the load or ending the page process below may raise some,
        // and their handlers would work on a control that is half destroyed.
        g_signal_handlers_disconnect_by_data(view_, this);
        // A page process that does not answer (a script that never ends)
        // would not end by itself when its page goes.
        if (!webkit_web_view_get_is_web_process_responsive(view_)) webkit_web_view_terminate_web_process(view_);
        webkit_web_view_stop_loading(view_);
        if (auto* d = display::GtkDisplay::Instance()) d->NativeChildren().Detach(hwnd_);
        view_ = nullptr;
    }
}

void WebBrowserControl::SetClientSite(IUnknown* site)
{
    // The new site is referenced before the old one is released, so setting the same site again
    // cannot drop its last reference in between. Null removes the site.
    if (site) site->AddRef();
    if (IUnknown* old = std::exchange(site_, site)) old->Release();
}

// Asks the host's security manager, reached through the client site, whether the page at url may
// use the program's objects. LoadChanged calls this for each page it commits and passes the answer
// to the bridge.
bool WebBrowserControl::PageMayUseProgramObjects(std::u16string_view url) const
{
    CComPtr<IInternetSecurityManager> manager;
    CComPtr<IServiceProvider> services;
    // With no site, or one that offers no such service, manager stays null and the address alone
    // decides below.
    if (site_ && SUCCEEDED(site_->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&services))) && services)
        services->QueryService(SID_SInternetSecurityManager, IID_IInternetSecurityManager,
                               reinterpret_cast<void**>(&manager));
    const std::u16string address(url);
    const auto startsWith = [&](std::u16string_view scheme) {
        if (address.size() < scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if ((address[i] >= u'A' && address[i] <= u'Z' ? address[i] + 32 : address[i]) != scheme[i]) return false;
        return true;
    };
    const bool localMachine = startsWith(u"file:") || startsWith(u"about:");
    // Both actions must be allowed; the first refusal ends the check.
    for (const DWORD action : {URLACTION_SCRIPT_RUN, URLACTION_ACTIVEX_RUN}) {
        // Preset to a refusal, so a manager that returns S_OK without writing a policy allows
        // nothing.
        DWORD policy = URLPOLICY_DISALLOW;
        const HRESULT answer = manager ? manager->ProcessUrlAction(address.c_str(), action, reinterpret_cast<BYTE*>(&policy),
                                                                   sizeof policy, nullptr, 0, PUAF_DEFAULT, 0)
                                       : INET_E_DEFAULT_ACTION;
        // The policy counts only with S_OK, and then only a plain ALLOW passes; one that asks for
        // a query is a refusal. For other answers the address decides: "file:" and "about:" pass,
        // "http:" does not.
        const bool allowed = answer == S_OK ? policy == URLPOLICY_ALLOW : localMachine;
        if (!allowed) return false;
    }
    return true;
}

LRESULT CALLBACK WebBrowserControl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null before Create has stored the pointer and after WM_NCDESTROY has cleared it, so each use
    // below tests it.
    auto* self = reinterpret_cast<WebBrowserControl*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    auto* d = display::GtkDisplay::Instance();
    switch (msg) {
    case WM_WINDOWPOSCHANGED:
        // Goes on to DefWindowProc afterwards, which derives WM_SIZE and WM_MOVE from this
        // message.
        if (self && d) d->NativeChildren().Place(hwnd);
        break;
    case WM_SETFOCUS:
        if (self && d) d->NativeChildren().Focus(hwnd, true);
        return 0;
    case WM_KILLFOCUS:
        if (self && d) d->NativeChildren().Focus(hwnd, false);
        return 0;
    case PageBridge::kRunOnControlThread:
        // The function object stays the sender's: it is run here but not deleted, so it has to
        // live until this message has been handled.
        if (auto* run = reinterpret_cast<std::function<void()>*>(lParam)) (*run)();
        return 0;
    // Reports the background as erased without painting it, since the view covers the window.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn, but the pair marks the window as painted; without it WM_PAINT would
        // come again and again.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCDESTROY:
        // Cleared before the delete, so that FromHandle and any later message find null instead of
        // a freed control.
        SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        if (self && self->answering_ > 0) {
            // The control outlives its window for a while here. Without a receiver, the signals
            // that still arrive do not reach the program, and ScriptDialog deletes the control
            // once the last answer is done.
            self->events_ = nullptr;
            self->deleteWhenDone_ = true;
        } else {
            delete self;
        }
        break;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// S_OK means only that the load was begun; how it ends is told by the events. The other three
// arguments are accepted and ignored.
long WebBrowserControl::Navigate2(std::u16string_view url, unsigned, std::u16string_view, std::u16string_view)
{
    if (url.empty()) return E_INVALIDARG;
    if (!view_) return E_FAIL;
    showingError_ = false;
    readyState_ = ReadyState::Loading;
    webkit_web_view_load_uri(view_, AddressOf(url).c_str());
    return S_OK;
}

void WebBrowserControl::LoadHtml(std::u16string_view html, std::u16string_view baseUrl)
{
    if (view_) LoadHtmlBytes(Utf16ToUtf8(html), baseUrl);
}

void WebBrowserControl::LoadHtmlBytes(std::string_view utf8, std::u16string_view baseUrl)
{
    if (!view_) return;
    showingError_ = false;
    readyState_ = ReadyState::Loading;
    const std::string base = baseUrl.empty() ? std::string() : AddressOf(baseUrl);
    // The engine copies the bytes; no terminating zero is needed.
    GBytes* bytes = g_bytes_new(utf8.data(), utf8.size());
    // An empty base goes in as null, not as an empty address.
    webkit_web_view_load_bytes(view_, bytes, "text/html", "UTF-8", base.empty() ? nullptr : base.c_str());
    g_bytes_unref(bytes);
}

IPersistMoniker* WebBrowserControl::GetPersistMoniker()
{
    if (!view_) return nullptr;
    // Kept like the automation object: one reference for the control until its destructor, one
    // more for each caller.
    if (!persistMoniker_) persistMoniker_ = new DocumentPersistMoniker(this);
    persistMoniker_->AddRef();
    return persistMoniker_;
}

void WebBrowserControl::Refresh()
{
    if (view_) webkit_web_view_reload(view_);
}

void WebBrowserControl::Stop()
{
    if (view_) webkit_web_view_stop_loading(view_);
}

bool WebBrowserControl::GoBack()
{
    if (!view_ || !webkit_web_view_can_go_back(view_)) return false;
    webkit_web_view_go_back(view_);
    return true;
}

bool WebBrowserControl::GoForward()
{
    if (!view_ || !webkit_web_view_can_go_forward(view_)) return false;
    webkit_web_view_go_forward(view_);
    return true;
}

bool WebBrowserControl::CanGoBack() const { return view_ && webkit_web_view_can_go_back(view_); }

bool WebBrowserControl::CanGoForward() const { return view_ && webkit_web_view_can_go_forward(view_); }

bool WebBrowserControl::ExecWB(int command)
{
    if (!view_) return false;
    switch (command) {
    case 6:
    // Commands 6 and 8 share the dialog and differ in its flags: 6 asks for a printer DC and
    // prints the page to it, 8 opens the setup and only keeps the choices for the next time.
    case 8: {
        PRINTDLG pd{};
        pd.lStructSize = sizeof pd;
        pd.hwndOwner = GetAncestor(hwnd_, GA_ROOT);
        pd.Flags = command == 6 ? PD_RETURNDC : PD_PRINTSETUP;
        pd.hDevMode = pageSetup_[0];
        pd.hDevNames = pageSetup_[1];
        pd.nCopies = 1;
        const bool chosen = ::PrintDlg(&pd);
        // The dialog may have made or changed the blocks: they are kept.
        pageSetup_[0] = pd.hDevMode;
        pageSetup_[1] = pd.hDevNames;
        if (!chosen) return false;
        if (command == 8) return true;
        const std::u16string title = Title();
        // A page without a title is printed under the name "Page".
        const bool printed = pd.hDC && Print(pd.hDC, title.empty() ? u"Page" : title);
        // PD_RETURNDC makes the caller the owner of the DC, so it is deleted whether the printing
        // succeeded or not.
        if (pd.hDC) DeleteDC(pd.hDC);
        return printed;
    }
    // The engine carries out editing commands later, in the page process. True here means that the
    // command was sent, not that it changed anything.
    case 11: webkit_web_view_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_CUT); return true;
    case 12: webkit_web_view_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_COPY); return true;
    case 13: webkit_web_view_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_PASTE); return true;
    case 17: webkit_web_view_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_SELECT_ALL); return true;
    case 18: {
        static const char kClear[] = "window.getSelection().removeAllRanges()";
        // The length -1 marks a zero-terminated text. No callback is given, so nobody waits for
        // this script or learns how it ended.
        webkit_web_view_evaluate_javascript(view_, kClear, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        return true;
    }
    default: return false;
    }
}

void WebBrowserControl::LoadEditablePage(std::u16string_view html, std::u16string_view path)
{
    if (!view_) return;
    DesignPageScheme::Register(webkit_web_view_get_context(view_));
    const std::string address = DesignPageScheme::AddressOf(path);
    // The text is stored under its address before the load starts, because the load carries only
    // the address.
    DesignPageScheme::Put(address, html);
    showingError_ = false;
    readyState_ = ReadyState::Loading;
    // The same address again must load the new text, not the old page.
    webkit_web_view_stop_loading(view_);
    webkit_web_view_load_uri(view_, address.c_str());
}

bool WebBrowserControl::GetDocumentHTML(std::u16string* html, unsigned timeoutMs)
{
    // outerHTML leaves out the document type, so it is rebuilt in front. A type named html without
    // ids gives DOCTYPE html; with both ids, DOCTYPE html PUBLIC "p" "s"; with a system id alone,
    // DOCTYPE html SYSTEM "s". A page without a type gets no such line.
    static constexpr char16_t kSerialise[] =
        u"(function(){var d=document.doctype;"
        u"var t=d?'<!DOCTYPE '+d.name+(d.publicId?' PUBLIC \"'+d.publicId+'\"':'')"
        u"+(d.systemId?(d.publicId?'':' SYSTEM')+' \"'+d.systemId+'\"':'')+'>\\n':'';"
        u"return t+document.documentElement.outerHTML;})()";
    return RunScript(kSerialise, html, timeoutMs);
}

bool WebBrowserControl::SetDesignMode(bool on)
{
    // The watch lives in the page's window, which a new page replaces.
    static constexpr char16_t kOn[] =
        u"document.designMode='on';"
        u"if(!window.__veskChanges){window.__veskChanges={dirty:false};"
        u"new MutationObserver(function(){window.__veskChanges.dirty=true;}).observe(document,"
        u"{subtree:true,childList:true,attributes:true,characterData:true});}"
        u"window.__veskChanges.dirty=false;'on'";
    // Leaves the observer and its flag in place, so IsDirty still answers for the edits after the
    // mode is off.
    static constexpr char16_t kOff[] = u"document.designMode='off';'off'";
    return RunScript(on ? kOn : kOff);
}

// S_OK means changed, S_FALSE unchanged and E_FAIL that the page gave no answer. S_FALSE passes
// SUCCEEDED too, so callers must compare with S_OK. A page that was never in design mode has no
// watch and counts as unchanged.
long WebBrowserControl::IsDirty()
{
    std::u16string answer;
    if (!RunScript(u"String(!!(window.__veskChanges&&window.__veskChanges.dirty))", &answer)) return E_FAIL;
    return answer == u"true" ? S_OK : S_FALSE;
}

bool WebBrowserControl::ExecEditingCommand(const char* command)
{
    if (!view_ || !command) return false;
    webkit_web_view_execute_editing_command(view_, command);
    return true;
}

std::u16string WebBrowserControl::LocationURL() const { return view_ ? U16(webkit_web_view_get_uri(view_)) : u""; }

std::u16string WebBrowserControl::Title() const { return view_ ? U16(webkit_web_view_get_title(view_)) : u""; }

void WebBrowserControl::SetMessageFilter(bool (*filter)(MSG* msg)) { g_messageFilter = filter; }

// Returns true when the script ran to its end, whatever its value. False covers a missing or
// unresponsive view, a timeout, a window destroyed meanwhile, WM_QUIT and a script that threw.
bool WebBrowserControl::RunScript(std::u16string_view script, std::u16string* result, unsigned timeoutMs,
                                  const char* world)
{
    if (!view_ || !Responsive()) return false;
    auto wait = std::make_shared<ScriptWait>();
    wait->thread = GetCurrentThreadId();
    const std::string code = Utf16ToUtf8(script);
    // The engine gets a shared_ptr of its own on the heap, which ScriptDone frees. The record thus
    // survives this call if the answer comes after the timeout.
    webkit_web_view_evaluate_javascript(view_, code.c_str(), static_cast<gssize>(code.size()), world, nullptr,
                                        nullptr, Signals::ScriptDone, new std::shared_ptr<ScriptWait>(wait));
    // The answer comes through the main context, which the thread's message
    // waits run: the thread serves its messages meanwhile.
    const HWND hwnd = hwnd_;
    if (!WaitServing(wait->done, timeoutMs)) {
        // A script that outlasts its wait while the view lives keeps the
        // view unanswering until it comes back.
        if (!wait->done && IsWindow(hwnd)) late_ = std::shared_ptr<const bool>(wait, &wait->done);
        return false;
    }
    // The wake-up is the wait's own: left in the queue, the thread's loop
    // would take it for activity and run its idle work again, which may ask
    // the page again (a command update), and so on without end.
    MSG woken;
    // The handle -1 picks only messages posted to the thread itself, and the range only this one
    // number, so the program's other messages stay in the queue. The loop finds nothing if
    // WaitServing has already taken the wake-up.
    while (PeekMessage(&woken, reinterpret_cast<HWND>(-1), ScriptAnswerMessage(), ScriptAnswerMessage(),
                       PM_REMOVE | PM_NOYIELD)) {
    }
    if (result) *result = wait->result;
    return wait->ok;
}

// Returns true once done is set, and false on a timeout, a destroyed window or WM_QUIT. The flag
// is held by reference and must outlive the wait whatever happens to the control; RunScript and
// Print keep it in a shared record.
bool WebBrowserControl::WaitServing(const bool& done, unsigned timeoutMs)
{
    const DWORD start = GetTickCount();
    HWND hwnd = hwnd_;
    while (!done) {
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to
        // 0x00000010 gives 32.
        const DWORD spent = GetTickCount() - start;
        // The time is checked between rounds and not within one, so a full queue can hold the wait
        // beyond its limit. A timeout of 0 serves no messages at all.
        if (spent >= timeoutMs || !IsWindow(hwnd)) return false;
        MSG m;
        // The flag is tested before each message, so that once the answer is in, the rest stays in
        // the queue for the program's own loop.
        while (!done && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // The quit message was taken out of the queue, so it is posted again for the
                // program's loop to see, and the wait is given up.
                PostQuitMessage(static_cast<int>(m.wParam));
                return false;
            }
            // The program's own loop would offer the message first (its
            // accelerators, hot keys): so does this one.
            if (g_messageFilter && g_messageFilter(&m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        // Sleeps for the time that is left or until a message comes. Setting done is not a
        // message, which is why ScriptDone and the print job's handler also post one to this
        // thread.
        if (!done) MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - spent, QS_ALLINPUT);
    }
    return true;
}

bool WebBrowserControl::Print(HDC printer, std::u16string_view documentName, unsigned timeoutMs)
{
    if (!view_) return false;
    // A string_view need not end in a zero, which the call below needs.
    const std::u16string name(documentName);
    std::string path;
    SIZE paper{};
    // The engine writes to the path of the DC's print job. Without a path or a real paper size
    // there is nothing to print to.
    if (!gdi::PrintJobTarget(printer, name.c_str(), &path, &paper) || paper.cx <= 0 || paper.cy <= 0) return false;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return false;
    // The engine prints through the toolkit's file printer, in PDF, on the
    // paper of the DC (96 device pixels to the inch), already turned for
    // landscape.
    GtkPrintSettings* settings = gtk_print_settings_new();
    // The toolkit names its file printer in the user's language.
    gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    g_free(uri);
    GtkPageSetup* setup = gtk_page_setup_new();
    // Pixels become millimetres at 25.4 / 96 each: a paper of 816 by 1056 pixels is 215.9 by 279.4
    // mm.
    GtkPaperSize* size = gtk_paper_size_new_custom("vesk-paper", "Paper", paper.cx * 25.4 / 96, paper.cy * 25.4 / 96,
                                                   GTK_UNIT_MM);
    gtk_page_setup_set_paper_size(setup, size);
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_paper_size_free(size);
    WebKitPrintOperation* operation = webkit_print_operation_new(view_);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, setup);
    g_object_unref(settings);
    g_object_unref(setup);
    struct Job {
        bool done = false;
        bool failed = false;
        DWORD thread = 0;
    };
    auto job = std::make_shared<Job>();
    job->thread = GetCurrentThreadId();
    // One heap-held reference serves both handlers below. It is freed along with the "finished"
    // connection, so the job record is still there for signals that come after a timeout.
    auto* held = new std::shared_ptr<Job>(job);
    // Only notes the failure; the engine sends "finished" after it, and that is what ends the
    // wait.
    g_signal_connect(operation, "failed",
                     G_CALLBACK(+[](WebKitPrintOperation*, GError*, gpointer data) {
                         (*static_cast<std::shared_ptr<Job>*>(data))->failed = true;
                     }),
                     held);
    g_signal_connect_data(
        operation, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) {
            Job& j = **static_cast<std::shared_ptr<Job>*>(data);
            j.done = true;
            // An empty message whose one purpose is to wake the thread from
            // MsgWaitForMultipleObjects in WaitServing.
            PostThreadMessage(j.thread, WM_NULL, 0, 0);
        }),
        held, +[](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Job>*>(data); },
        GConnectFlags(0));
    webkit_print_operation_print(operation);
    const bool finished = WaitServing(job->done, timeoutMs);
    g_object_unref(operation);
    // Uses the job record and no members, since the control may have been destroyed during the
    // wait.
    return finished && !job->failed;
}

} // namespace vesk::html
