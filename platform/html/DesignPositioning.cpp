#include "platform/html/DesignPositioning.h"

#include "platform/html/WebBrowserControl.h"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace vesk::html {

namespace {

constexpr const char* kWorld = "vesk-design";
constexpr const char* kDropMessage = "veskDesignDrop";
constexpr const char* kDataKey = "vesk-design-positioning";

// Runs in the layer's world at the start of every page: a left-button drag
// that starts on an absolutely positioned element (or inside one) moves it
// while the page is in design mode; the drop is reported to the program,
// which answers with the place the element takes.
constexpr const char* kScript = R"JS((function () {
  var drag = null, dropped = null;
  function positioned(n) {
    for (var e = n && n.nodeType === 1 ? n : n && n.parentElement;
         e && e !== document.body && e !== document.documentElement; e = e.parentElement)
      if (getComputedStyle(e).position === 'absolute') return e;
    return null;
  }
  function at(e) {
    return [Math.round(drag.left + e.clientX - drag.x), Math.round(drag.top + e.clientY - drag.y)];
  }
  function place(el, p) { el.style.left = p[0] + 'px'; el.style.top = p[1] + 'px'; }
  function swallow(e) { e.preventDefault(); e.stopImmediatePropagation(); }
  document.addEventListener('mousedown', function (e) {
    if (document.designMode !== 'on' || e.button !== 0) return;
    var el = positioned(e.target);
    if (!el) return;
    var cs = getComputedStyle(el);
    drag = { el: el, x: e.clientX, y: e.clientY, left: parseFloat(cs.left) || 0, top: parseFloat(cs.top) || 0,
             w: el.offsetWidth, h: el.offsetHeight };
    swallow(e);
  }, true);
  document.addEventListener('mousemove', function (e) {
    if (!drag) return;
    place(drag.el, at(e));
    swallow(e);
  }, true);
  document.addEventListener('mouseup', function (e) {
    if (!drag) return;
    var p = at(e), d = drag;
    drag = null;
    dropped = d.el;
    place(d.el, p);
    swallow(e);
    window.webkit.messageHandlers.veskDesignDrop.postMessage([p[0], p[1], p[0] + d.w, p[1] + d.h, 0].join(','));
  }, true);
  window.__veskPlace = function (l, t) {
    if (dropped) place(dropped, [l, t]);
    dropped = null;
  };
})();)JS";

struct Positioning {
    WebKitWebView* view = nullptr; // cleared when the view goes
    DesignPositioning::SnapRect snap;
};

void ForgetPositioning(gpointer data)
{
    auto* p = static_cast<Positioning*>(data);
    if (p->view) g_object_remove_weak_pointer(G_OBJECT(p->view), reinterpret_cast<gpointer*>(&p->view));
    delete p;
}

void OnDrop(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* p = static_cast<Positioning*>(data);
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    int l = 0, t = 0, r = 0, b = 0, handle = 0;
    const bool read = text && std::sscanf(text, "%d,%d,%d,%d,%d", &l, &t, &r, &b, &handle) == 5;
    g_free(text);
    if (!read || !p->view) return;
    RECT rect{l, t, r, b};
    if (p->snap) p->snap(rect, handle);
    const std::string script =
        "window.__veskPlace(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")";
    webkit_web_view_evaluate_javascript(p->view, script.c_str(), -1, kWorld, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

void DesignPositioning::Enable(WebBrowserControl& control, SnapRect snap)
{
    WebKitWebView* view = control.View();
    if (!view) return;
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    if (auto* existing = static_cast<Positioning*>(g_object_get_data(G_OBJECT(manager), kDataKey))) {
        existing->snap = std::move(snap);
        return;
    }
    auto* p = new Positioning{view, std::move(snap)};
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&p->view));
    g_object_set_data_full(G_OBJECT(manager), kDataKey, p, ForgetPositioning);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        kScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr,
        nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_in_world(manager, kDropMessage, kWorld);
    g_signal_connect(manager, "script-message-received::veskDesignDrop", G_CALLBACK(OnDrop), p);
}

} // namespace vesk::html
