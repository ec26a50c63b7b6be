/*
 * Puts one user script per key into a script world shared by name, and carries work and messages
 * between that world and native code. The record of an installation hangs on the view's content
 * manager, which owns it, so the posted messages and any later call with the same key meet in the
 * same callback. Calls that start from a page object are first resolved to a window and a page
 * generation, then moved to that window's thread.
 */
#include "platform/html/DesignWorld.h"

#include "platform/html/BrowserEngine.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/html/WebKitLibrary.h"
#include "platform/base/thread.h"
#include "platform/html/PageBridge.h"
#include "platform/html/PageObjectDispatch.h"
#include "platform/win/winuser.h"

namespace vesk::html {

namespace {

struct Installed {
    WebKitWebView* view = nullptr; // cleared when the view goes
    DesignWorld::Received received;
};

void Forget(gpointer data)
{
    auto* p = static_cast<Installed*>(data);
    // The weak pointer is the address of a field in this record; left registered, GObject would
    // write null into freed memory when the view goes later.
    if (p->view) g_object_remove_weak_pointer(G_OBJECT(p->view), reinterpret_cast<gpointer*>(&p->view));
    delete p;
}

void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* p = static_cast<Installed*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    BrowserEngine::KeepScriptContext(jsc_value_get_context(value));
    if (p->view && p->received) p->received(p->view, value);
}

} // namespace

void DesignWorld::Install(WebBrowserControl& control, const char* key, const char* script, const char* message,
                          Received received)
{
    WebKitWebView* view = control.View();
    if (!view) return;
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    // With the key already present, only the callback is swapped: `script` and `message` of this
    // call are ignored, and no second handler is connected.
    if (auto* existing = static_cast<Installed*>(g_object_get_data(G_OBJECT(manager), key))) {
        existing->received = std::move(received);
        return;
    }
    auto* p = new Installed{view, std::move(received)};
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&p->view));
    g_object_set_data_full(G_OBJECT(manager), key, p, Forget);
    WebKitUserScript* user = webkit_user_script_new_for_world(
        script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, DesignWorld::kName, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, user);
    webkit_user_script_unref(user);
    webkit_user_content_manager_register_script_message_handler_in_world(manager, message, DesignWorld::kName);
    const std::string signal = std::string("script-message-received::") + message;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(OnMessage), p);
}

void DesignWorld::Run(WebKitWebView* view, const std::string& script)
{
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, DesignWorld::kName, nullptr, nullptr, nullptr, nullptr);
}

void DesignWorld::OnControlThread(HWND control, const std::function<void()>& fn)
{
    if (!::IsWindow(control)) return;
    if (::GetWindowThreadProcessId(control, nullptr) == ::GetCurrentThreadId()) {
        fn();
        return;
    }
    // SendMessage returns only after the window's thread has answered, so passing the address of
    // this local is enough.
    std::function<void()> run = fn;
    ::SendMessage(control, PageBridge::kRunOnControlThread, 0, reinterpret_cast<LPARAM>(&run));
}

bool DesignWorld::OnPageOf(IDispatch* object, const std::function<void(WebBrowserControl& control)>& fn)
{
    HWND hwnd = nullptr;
    unsigned generation = 0;
    if (!PageObjectDispatch::PageOf(object, &hwnd, &generation)) return false;
    bool ran = false;
    OnControlThread(hwnd, [&] {
        WebBrowserControl* control = WebBrowserControl::FromHandle(hwnd);
        // Compared on the control's thread, because the page may have been replaced while the call
        // was waiting to get there.
        if (!control || !control->Bridge() || control->Bridge()->Generation() != generation) return;
        ran = true;
        fn(*control);
    });
    return ran;
}

} // namespace vesk::html
