#include "platform/html/DesignTableSizing.h"

#include "platform/html/DesignWorld.h"
#include "platform/html/WebKitLibrary.h"
#include "platform/html/PageBridge.h"
#include "platform/html/UserStyleSheets.h"
#include "platform/html/WebBrowserControl.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace vesk::html {

namespace {

constexpr const char* kMessage = "veskDesignTable";
constexpr const char* kDataKey = "vesk-design-table-sizing";

// Runs in the layer's world at the start of every page. Messages are arrays:
// ['h', tag, offsetX, offsetY, x, y, width, height, spacing, tableChain,
// tableClientLeft, tableClientTop] for a move, ['p', x, y, ctrl, shift, rows]
// for a press on a sizing cursor, ['m', x, y] while dragging and ['r', x, y]
// at the release. The host answers through the __veskTable functions.
constexpr const char* kScript = R"JS((function () {
  var cursors = ['', 'move', 'cell', 'col-resize', 'row-resize'];
  var sizing = false, cellEdge = false, drag = null, line = null;
  function send(a) { window.webkit.messageHandlers.veskDesignTable.postMessage(a); }
  function on() { return document.designMode === 'on'; }
  function swallow(e) { e.preventDefault(); e.stopImmediatePropagation(); }
  function elementOf(n) { return n && (n.nodeType === 1 ? n : n.parentElement); }
  function tableOf(e) { for (; e; e = e.parentElement) if (e.tagName === 'TABLE') return e; return null; }
  function chain(e) {
    var c = [];
    for (; e; e = e.offsetParent)
      c.push([e.tagName, e.offsetLeft, e.offsetTop, e.offsetWidth, e.offsetHeight, e.clientLeft, e.clientTop]);
    return c;
  }
  function spacing(t) { return parseInt(t.getAttribute('cellspacing') || '0', 10) || 0; }
  function removeLine() { if (line) line.remove(); line = null; }
  document.addEventListener('mousemove', function (e) {
    if (!on()) return;
    if (drag) { swallow(e); send(['m', e.pageX, e.pageY]); return; }
    if (e.buttons & 1) return;
    var el = elementOf(e.target);
    if (!el) return;
    var t = tableOf(el), r = el.getBoundingClientRect();
    send(['h', el.tagName, Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top), e.pageX, e.pageY,
          el.offsetWidth, el.offsetHeight, t ? spacing(t) : 0, t ? chain(t) : [], t ? t.clientLeft : 0,
          t ? t.clientTop : 0]);
  }, true);
  // The cells selected at their left edges, shown inverted by the style
  // sheet the program makes of their places.
  var cells = [];
  function place(e) {
    var p = [];
    for (; e && e !== document.documentElement; e = e.parentElement) {
      var i = 1;
      for (var s = e; (s = s.previousElementSibling);) i++;
      p.unshift(e.localName + ':nth-child(' + i + ')');
    }
    return ':root>' + p.join('>');
  }
  function showCells() {
    cells = cells.filter(function (c) { return c.isConnected; });
    send(['s', cells.map(place)]);
  }
  function childPath(n) {
    var p = [];
    for (; n && n !== document.body; n = n.parentNode) p.unshift(Array.prototype.indexOf.call(n.parentNode.childNodes, n));
    return p;
  }
  function atPath(p) {
    var n = document.body;
    for (var i = 0; n && i < p.length; i++) n = n.childNodes[p[i]];
    return n && n.nodeType === 1 ? n : null;
  }
  document.addEventListener('mousedown', function (e) {
    if (!on() || e.button !== 0) return;
    var el = elementOf(e.target);
    // On a selected cell the engine handles the press.
    if (el && cells.indexOf(el) >= 0) return;
    // Ctrl or Shift keeps the cells selected; a plain press lets them go.
    if (!e.ctrlKey && !e.shiftKey && cells.length) { cells = []; showCells(); }
    if (cellEdge) {
      for (var c = el; c && c.tagName !== 'TD'; c = c.parentElement);
      if (!c) return;
      swallow(e);
      getSelection().removeAllRanges();
      if (cells.indexOf(c) < 0) cells.push(c);
      showCells();
      return;
    }
    if (!sizing) return;
    var t = tableOf(elementOf(e.target));
    if (!t) return;
    var rows = [], all = [];
    for (var i = 0; i < t.rows.length; i++) {
      var row = [], rowCells = t.rows[i].cells;
      for (var j = 0; j < rowCells.length; j++) {
        var c = rowCells[j];
        all.push(c);
        row.push([c.rowSpan, c.colSpan, c.getAttribute('width') || '', c.getAttribute('height') || '', chain(c)]);
      }
      rows.push(row);
    }
    drag = { cells: all };
    swallow(e);
    send(['p', e.pageX, e.pageY, e.ctrlKey, e.shiftKey, rows]);
  }, true);
  document.addEventListener('mouseup', function (e) {
    if (!drag) return;
    swallow(e);
    send(['r', e.pageX, e.pageY]);
  }, true);
  window.__veskTableCells = {
    count: function () { showCells(); return String(cells.length); },
    // Takes the selected cells out of their rows: the record to put them back.
    remove: function () {
      showCells();
      if (!cells.length) return '';
      var record = JSON.stringify({ html: document.body.innerHTML, cells: cells.map(childPath) });
      cells.forEach(function (c) { c.remove(); });
      cells = [];
      showCells();
      return record;
    },
    restore: function (text) {
      var record = JSON.parse(text);
      document.body.innerHTML = record.html;
      cells = record.cells.map(atPath).filter(function (c) { return c && c.tagName === 'TD'; });
      showCells();
      return 'ok';
    }
  };
  window.__veskTableCursor = function (kind) {
    sizing = kind === 3 || kind === 4;
    cellEdge = kind === 2;
    var s = document.documentElement.style;
    s.cursor = cursors[kind] || '';
    if (!document.documentElement.getAttribute('style')) document.documentElement.removeAttribute('style');
  };
  window.__veskTableLine = function (x, y, vertical) {
    if (!drag) return;
    if (!line) {
      line = document.createElement('div');
      line.style.cssText = 'position:absolute;pointer-events:none;z-index:2147483647;border:0 dotted rgb(0,255,255);';
      document.documentElement.appendChild(line);
    }
    var w = document.documentElement.scrollWidth, h = document.documentElement.scrollHeight;
    line.style.left = (vertical ? x : 0) + 'px';
    line.style.top = (vertical ? 0 : y) + 'px';
    line.style.width = vertical ? '0' : w + 'px';
    line.style.height = vertical ? h + 'px' : '0';
    line.style.borderLeftWidth = line.style.borderRightWidth = vertical ? '1px' : '0';
    line.style.borderTopWidth = line.style.borderBottomWidth = vertical ? '0' : '1px';
  };
  window.__veskTableEnd = function (changes) {
    removeLine();
    if (drag) changes.forEach(function (c) {
      var cell = drag.cells[c[0]];
      if (cell) cell.setAttribute(c[1], String(c[2]));
    });
    drag = null;
  };
})();)JS";

// Reading the message's arrays; a missing or mistyped entry reads as 0 or "".
class Items {
public:
    explicit Items(JSCValue* array) : m_array(array) {}
    JSCValue* At(int i) const
    {
        return m_array && jsc_value_is_array(m_array) ? jsc_value_object_get_property_at_index(m_array, i) : nullptr;
    }
    int Count() const
    {
        if (!m_array || !jsc_value_is_array(m_array)) return 0;
        JSCValue* length = jsc_value_object_get_property(m_array, "length");
        const int n = jsc_value_to_int32(length);
        g_object_unref(length);
        return n;
    }
    int Int(int i) const
    {
        JSCValue* v = At(i);
        const int n = v && jsc_value_is_number(v) ? jsc_value_to_int32(v) : 0;
        if (v) g_object_unref(v);
        return n;
    }
    bool Bool(int i) const
    {
        JSCValue* v = At(i);
        const bool b = v && jsc_value_to_boolean(v);
        if (v) g_object_unref(v);
        return b;
    }
    std::string Text(int i) const
    {
        JSCValue* v = At(i);
        std::string s;
        if (v && jsc_value_is_string(v)) {
            char* t = jsc_value_to_string(v);
            s = t ? t : "";
            g_free(t);
        }
        if (v) g_object_unref(v);
        return s;
    }
    // Calls `each` with the items of the array at i.
    template <typename Fn>
    void Each(int i, Fn each) const
    {
        JSCValue* v = At(i);
        const Items inner(v);
        for (int k = 0, n = inner.Count(); k < n; ++k) {
            JSCValue* item = inner.At(k);
            each(Items(item));
            if (item) g_object_unref(item);
        }
        if (v) g_object_unref(v);
    }

private:
    JSCValue* m_array;
};

DesignTableSizing::Chain ChainAt(const Items& items, int i)
{
    DesignTableSizing::Chain chain;
    items.Each(i, [&](const Items& box) {
        chain.push_back({box.Text(0), box.Int(1), box.Int(2), box.Int(3), box.Int(4), box.Int(5), box.Int(6)});
    });
    return chain;
}

std::string Quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') q += c;
    return q + "'";
}

bool IsPlace(const std::string& selector)
{
    return selector.rfind(":root>", 0) == 0 && std::all_of(selector.begin(), selector.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(":()>-_", c);
           });
}

void OnMessage(const DesignTableSizing::Host& host, WebKitWebView* view, JSCValue* message)
{
    const Items msg(message);
    const std::string kind = msg.Text(0);
    const POINT point{msg.Int(kind == "h" ? 4 : 1), msg.Int(kind == "h" ? 5 : 2)};
    if (kind == "h") {
        DesignTableSizing::Hover hover;
        hover.tagName = msg.Text(1);
        hover.offset = {msg.Int(2), msg.Int(3)};
        hover.point = point;
        hover.width = msg.Int(6);
        hover.height = msg.Int(7);
        hover.cellSpacing = msg.Int(8);
        hover.table = ChainAt(msg, 9);
        hover.tableClientLeft = msg.Int(10);
        hover.tableClientTop = msg.Int(11);
        const DesignTableSizing::Cursor cursor = host.hover ? host.hover(hover) : DesignTableSizing::kCursorNone;
        DesignWorld::Run(view, "window.__veskTableCursor(" + std::to_string(cursor) + ")");
    } else if (kind == "p") {
        std::vector<std::vector<DesignTableSizing::Cell>> rows;
        msg.Each(5, [&](const Items& row) {
            rows.emplace_back();
            for (int k = 0, n = row.Count(); k < n; ++k) {
                JSCValue* v = row.At(k);
                const Items cell(v);
                rows.back().push_back({cell.Int(0), cell.Int(1), cell.Text(2), cell.Text(3), ChainAt(cell, 4)});
                if (v) g_object_unref(v);
            }
        });
        if (!host.press || !host.press(point, msg.Bool(3), msg.Bool(4), rows)) DesignWorld::Run(view, "window.__veskTableEnd([])");
    } else if (kind == "m") {
        if (!host.drag) return;
        const DesignTableSizing::Line line = host.drag(point);
        DesignWorld::Run(view, "window.__veskTableLine(" + std::to_string(line.at.x) + "," + std::to_string(line.at.y) + "," +
                         (line.vertical ? "true" : "false") + ")");
    } else if (kind == "s") {
        // The selected cells' places, taken as selectors only when made of
        // the characters the page's script writes them with.
        JSCValue* list = msg.At(1);
        const Items places(list);
        std::string css;
        for (int k = 0, n = places.Count(); k < n; ++k)
            if (const std::string selector = places.Text(k); IsPlace(selector))
                css += selector + "{filter:invert(100%) !important}";
        if (list) g_object_unref(list);
        UserStyleSheets::Replace(view, "table-cells", css);
    } else if (kind == "r") {
        std::string list = "[";
        if (host.release)
            for (const DesignTableSizing::Attribute& a : host.release(point))
                list += (list.size() > 1 ? ",[" : "[") + std::to_string(a.cell) + "," + Quoted(a.name) + "," +
                        std::to_string(a.value) + "]";
        DesignWorld::Run(view, "window.__veskTableEnd(" + list + "])");
    }
}

} // namespace

void DesignTableSizing::Enable(WebBrowserControl& control, Host host)
{
    DesignWorld::Install(control, kDataKey, kScript, kMessage,
                         [host = std::move(host)](WebKitWebView* view, JSCValue* message) { OnMessage(host, view, message); });
}

namespace {

std::u16string CallCells(WebBrowserControl& control, const std::u16string& call)
{
    std::u16string answer;
    if (!control.RunScript(u"window.__veskTableCells?window.__veskTableCells." + call + u":''", &answer, 5000,
                           DesignWorld::kName))
        answer.clear();
    return answer;
}

} // namespace

int DesignTableSizing::SelectedCells(WebBrowserControl& control)
{
    const std::u16string count = CallCells(control, u"count()");
    int n = 0;
    for (char16_t c : count) n = c >= u'0' && c <= u'9' ? n * 10 + (c - u'0') : n;
    return n;
}

std::u16string DesignTableSizing::RemoveSelectedCells(WebBrowserControl& control) { return CallCells(control, u"remove()"); }

bool DesignTableSizing::RestoreCells(WebBrowserControl& control, const std::u16string& record)
{
    return !record.empty() && CallCells(control, u"restore(" + PageBridge::ScriptLiteral(record) + u")") == u"ok";
}

} // namespace vesk::html
