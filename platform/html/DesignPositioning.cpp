#include "platform/html/DesignPositioning.h"

#include "platform/html/DesignWorld.h"
#include "platform/html/WebKitLibrary.h"

#include <cstdio>
#include <string>

namespace vesk::html {

namespace {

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

} // namespace

void DesignPositioning::Enable(WebBrowserControl& control, SnapRect snap)
{
    DesignWorld::Install(control, kDataKey, kScript, kDropMessage, [snap = std::move(snap)](WebKitWebView* view, JSCValue* message) {
        char* text = jsc_value_to_string(message);
        int l = 0, t = 0, r = 0, b = 0, handle = 0;
        const bool read = text && std::sscanf(text, "%d,%d,%d,%d,%d", &l, &t, &r, &b, &handle) == 5;
        g_free(text);
        if (!read) return;
        RECT rect{l, t, r, b};
        if (snap) snap(rect, handle);
        DesignWorld::Run(view, "window.__veskPlace(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")");
    });
}

} // namespace vesk::html
