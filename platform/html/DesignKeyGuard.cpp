/*
 * Holds back character, Delete and Backspace keys in a page by a script in the layer's own world
 * and passes them to C++ callbacks. Attach installs the script, gives the guard an id and files
 * its callback in g_guards; the script posts that id with each key, and OnMessage and Received
 * lead it back to the callback. SetBlocking and Detach go the other way, as script calls carrying
 * the id.
 */
#include "platform/html/DesignKeyGuard.h"

#include "platform/base/utf.h"
#include "platform/base/windef.h"
#include "platform/html/DesignWorld.h"
#include "platform/html/WebBrowserControl.h"

#include "platform/html/WebKitLibrary.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace vesk::html {

namespace {

// The script posts to a handler of this very name, so both spellings have to change together.
constexpr const char* kMessage = "veskKeyGuard";
constexpr const char* kDataKey = "vesk-design-key-guard";

// Runs in the layer's world, ahead of the page's own handling of each key.
constexpr char kScript[] = R"JS((function () {
  if (window.__veskKeyGuard) return;
  var guards = {};
  function blocking() { for (var id in guards) if (guards[id]) return true; return false; }
  function keep(e, kind) {
    e.preventDefault();
    e.stopImmediatePropagation();
    for (var id in guards)
      if (guards[id]) window.webkit.messageHandlers.veskKeyGuard.postMessage([Number(id), kind, e.keyCode]);
  }
  function erases(e) { return e.keyCode === 46 || e.keyCode === 8; }
  document.addEventListener('keypress', function (e) {
    if (blocking() && !e.ctrlKey && !e.altKey && !e.metaKey) keep(e, 0);
  }, true);
  document.addEventListener('keydown', function (e) { if (blocking() && erases(e)) keep(e, 1); }, true);
  document.addEventListener('keyup', function (e) { if (blocking() && erases(e)) keep(e, 2); }, true);
  window.__veskKeyGuard = {
    set: function (id, on) { guards[id] = on; return 'ok'; },
    remove: function (id) { delete guards[id]; return 'ok'; }
  };
})();)JS";

std::mutex g_guardsMutex;
std::map<int, DesignKeyGuard::Kept> g_guards;
std::atomic<int> g_nextId{0};

void OnMessage(WebKitWebView*, JSCValue* message)
{
    if (!message || !jsc_value_is_array(message)) return;
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        JSCValue* v = jsc_value_object_get_property_at_index(message, static_cast<unsigned>(i));
        values[i] = v && jsc_value_is_number(v) ? jsc_value_to_int32(v) : -1;
        if (v) g_object_unref(v);
    }
    // An entry that is no number was read as -1, so a malformed kind or key code is dropped here.
    if (values[1] >= DesignKeyGuard::Press && values[1] <= DesignKeyGuard::Up && values[2] >= 0)
        DesignKeyGuard::Received(values[0], static_cast<DesignKeyGuard::Kind>(values[1]),
                                 static_cast<unsigned>(values[2]));
}

} // namespace

struct DesignKeyGuard::Impl {
    HWND control = nullptr;
    int id = 0;
    bool attached = true;

    // Calls the guard's script on its page; false when the page is gone.
    bool Call(const std::string& call) const
    {
        bool done = false;
        // The lambda writes to `done` on this stack, so the code counts on it having run before
        // OnControlThread returns; `done` stays false when the handle has no control any more.
        DesignWorld::OnControlThread(control, [&] {
            if (WebBrowserControl* c = WebBrowserControl::FromHandle(control))
                done = c->RunScript(Utf8ToUtf16("window.__veskKeyGuard&&window.__veskKeyGuard." + call), nullptr,
                                    5000, DesignWorld::kName);
        });
        return done;
    }
};

DesignKeyGuard::DesignKeyGuard(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

std::shared_ptr<DesignKeyGuard> DesignKeyGuard::Attach(IDispatch* document, Kept kept)
{
    std::shared_ptr<DesignKeyGuard> guard;
    DesignWorld::OnPageOf(document, [&](WebBrowserControl& control) {
        DesignWorld::Install(control, kDataKey, kScript, kMessage, OnMessage);
        auto impl = std::make_unique<Impl>();
        impl->control = control.GetHwnd();
        impl->id = ++g_nextId;
        // The page shown now came before the script was installed: it is given it too.
        const std::string start = std::string(kScript) + "\nwindow.__veskKeyGuard.set(" + std::to_string(impl->id) +
                                  ",false)";
        // The guard starts as false in the page, so no key can be posted for it before its
        // callback is filed below.
        std::u16string answer;
        if (!control.RunScript(Utf8ToUtf16(start), &answer, 5000, DesignWorld::kName) || answer != u"ok") return;
        {
            std::lock_guard<std::mutex> lock(g_guardsMutex);
            g_guards[impl->id] = std::move(kept);
        }
        // impl gives up its pointer here, so the id has to serve as map key before this.
        guard.reset(new DesignKeyGuard(std::move(impl)));
    });
    return guard;
}

// A guard that goes lets its page go: the page would keep blocking otherwise.
DesignKeyGuard::~DesignKeyGuard() { Detach(); }

void DesignKeyGuard::SetBlocking(bool on)
{
    if (m_impl->attached) m_impl->Call("set(" + std::to_string(m_impl->id) + (on ? ",true)" : ",false)"));
}

void DesignKeyGuard::Detach()
{
    if (!m_impl->attached) return;
    // Cleared first, so that the destructor's Detach after an explicit one does nothing.
    m_impl->attached = false;
    m_impl->Call("remove(" + std::to_string(m_impl->id) + ")");
    std::lock_guard<std::mutex> lock(g_guardsMutex);
    g_guards.erase(m_impl->id);
}

void DesignKeyGuard::Received(int id, Kind kind, unsigned keyCode)
{
    // The callback is copied under the lock and called after its release, since it may detach its
    // guard, which takes the same mutex; an id no longer filed leaves the copy empty.
    Kept kept;
    {
        std::lock_guard<std::mutex> lock(g_guardsMutex);
        auto it = g_guards.find(id);
        if (it != g_guards.end()) kept = it->second;
    }
    if (kept) kept(kind, keyCode);
}

} // namespace vesk::html
