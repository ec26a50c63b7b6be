/*
 * Connects tables on a design-mode page with hosts that decide how cells are sized. The page
 * script posts events as arrays; OnMessage reads them through Items, asks a host and answers by
 * running a function in the page. Hosts, one per web view, is the shared state: a hover picks the
 * `hot` host, an accepted press makes it `dragging`, drags go to that host, and the release ends
 * the drag. Selecting cells happens in the page, which reports their places for a style sheet. The
 * functions on selected cells go through CallCells and read the script's text answers.
 */
#include "platform/html/DesignTableSizing.h"

#include "platform/base/utf.h"
#include "platform/html/DesignWorld.h"
#include "platform/html/WebKitLibrary.h"
#include "platform/html/PageBridge.h"
#include "platform/html/UserStyleSheets.h"
#include "platform/html/WebBrowserControl.h"

#include <algorithm>
#include <atomic>
#include <memory>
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
  if (window.__veskTableCells) return;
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
    // The selected cells by their rows in the page's order: as text (a tab
    // between the cells of a row, a line break between rows) and as a
    // table of those rows. Answered as the text's length, ':', the text
    // and the table.
    content: function () {
      showCells();
      if (!cells.length) return '';
      var ordered = cells.slice().sort(function (a, b) {
        return a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;
      });
      var rows = [];
      ordered.forEach(function (c) {
        var last = rows[rows.length - 1];
        if (last && last.row === c.parentElement) last.cells.push(c);
        else rows.push({ row: c.parentElement, cells: [c] });
      });
      var text = rows.map(function (r) {
        return r.cells.map(function (c) { return c.textContent; }).join('\t');
      }).join('\r\n');
      var html = rows.map(function (r) {
        return '<tr>' + r.cells.map(function (c) { return c.outerHTML; }).join('') + '</tr>';
      }).join('');
      return text.length + ':' + text + '<table>' + html + '</table>';
    },
    clear: function () { cells = []; showCells(); return 'ok'; },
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
    // Borrows the array without taking a reference, so the JSCValue has to outlive the Items made
    // on it.
    explicit Items(JSCValue* array) : m_array(array) {}
    // Hands out a reference the caller has to release, or null when the value is no array.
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
        // Goes by JavaScript truthiness, so a non-empty string or a non-zero number counts as
        // true.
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
        // The count is read once before the loop. Each item is released as soon as its callback
        // returns, so a callback has to copy what it wants to keep.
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

// Each box arrives as [tag, offsetLeft, offsetTop, offsetWidth, offsetHeight, clientLeft,
// clientTop], the element first and then its offsetParents outwards; these indexes have to follow
// the script's chain(). A hover outside a table sends an empty array and gives an empty chain.
DesignTableSizing::Chain ChainAt(const Items& items, int i)
{
    DesignTableSizing::Chain chain;
    items.Each(i, [&](const Items& box) {
        chain.push_back({box.Text(0), box.Int(1), box.Int(2), box.Int(3), box.Int(4), box.Int(5), box.Int(6)});
    });
    return chain;
}

// Makes a JavaScript string literal by dropping characters instead of escaping them: a quote or
// backslash in the name vanishes, so it cannot end the literal early.
std::string Quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') q += c;
    return q + "'";
}

// Accepts what the script's place() builds, such as :root>body:nth-child(2)>table:nth-child(1).
// Braces, commas and spaces fail the test, so the text stays one selector in the rule OnMessage
// puts it in.
bool IsPlace(const std::string& selector)
{
    return selector.rfind(":root>", 0) == 0 && std::all_of(selector.begin(), selector.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(":()>-_", c);
           });
}

// The hosts that see a control's table events: table designers attached to
// its page (newest first), then the control's own host. The one whose
// cursor shows takes the press that follows, and its drag.
struct Hosts {
    HWND control = nullptr;
    DesignTableSizing::Host own;
    struct Attached {
        int id = 0;
        unsigned generation = 0; // the page the host was attached to
        DesignTableSizing::Host host;
    };
    std::vector<Attached> attached; // oldest first
    int hot = -1;                   // 0 the own host, else an attachment's id
    int dragging = -1;

    // The hosts of the page shown now, in the order they see events.
    std::vector<std::pair<int, DesignTableSizing::Host>> InOrder() const
    {
        std::vector<std::pair<int, DesignTableSizing::Host>> order;
        WebBrowserControl* c = WebBrowserControl::FromHandle(control);
        // Attachments from an earlier page are skipped here, not erased; they stay in the list
        // until their Detach.
        const unsigned generation = c && c->Bridge() ? c->Bridge()->Generation() : 0;
        for (auto it = attached.rbegin(); it != attached.rend(); ++it)
            if (it->generation == generation) order.emplace_back(it->id, it->host);
        // The own host comes last, so it is asked after the attachments; its id 0 cannot clash, as
        // attachment ids start at 1.
        order.emplace_back(0, own);
        return order;
    }
    // An id of -1, a detached host's or one from an earlier page finds nothing and gives a Host
    // with no callbacks, which OnMessage tests for before each call.
    DesignTableSizing::Host Find(int id) const
    {
        for (const auto& [at, host] : InOrder())
            if (at == id) return host;
        return {};
    }
};

constexpr const char* kHostsKey = "vesk-design-table-hosts";

// The control's hosts, made with the first call.
std::shared_ptr<Hosts> HostsOf(WebBrowserControl& control)
{
    WebKitWebView* view = control.View();
    if (!view) return nullptr;
    if (auto* kept = static_cast<std::shared_ptr<Hosts>*>(g_object_get_data(G_OBJECT(view), kHostsKey))) return *kept;
    // GObject data holds a bare pointer, so the shared_ptr itself lives on the heap; the destroy
    // function below deletes it when the view goes. Later calls find it under the key and share
    // the same Hosts.
    auto* kept = new std::shared_ptr<Hosts>(std::make_shared<Hosts>());
    (*kept)->control = control.GetHwnd();
    g_object_set_data_full(G_OBJECT(view), kHostsKey, kept,
                           [](gpointer p) { delete static_cast<std::shared_ptr<Hosts>*>(p); });
    return *kept;
}

void OnMessage(Hosts& hosts, WebKitWebView* view, JSCValue* message)
{
    const Items msg(message);
    const std::string kind = msg.Text(0);
    // A hover carries the element's offset before the page position, so its point sits at 4 and 5;
    // press, move and release have theirs at 1 and 2. For 's' the point is not used.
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
        DesignTableSizing::Cursor cursor = DesignTableSizing::kCursorNone;
        // Hosts are asked in order until one returns a cursor, and that one becomes `hot`.
        // Resetting it first means that a press after an unclaimed hover finds no host.
        hosts.hot = -1;
        for (const auto& [id, host] : hosts.InOrder()) {
            cursor = host.hover ? host.hover(hover) : DesignTableSizing::kCursorNone;
            if (cursor == DesignTableSizing::kCursorNone) continue;
            hosts.hot = id;
            break;
        }
        // The script keeps the number's meaning too: 3 and 4 make the next press on a table post
        // 'p', and 2 makes a press on a TD select that cell. It is sent even when no host claimed
        // the hover.
        DesignWorld::Run(view, "window.__veskTableCursor(" + std::to_string(cursor) + ")");
    } else if (kind == "p") {
        std::vector<std::vector<DesignTableSizing::Cell>> rows;
        // Each cell is [rowSpan, colSpan, width, height, chain], the sizes as attribute text,
        // empty where the attribute is missing. Rows without cells keep their place as empty
        // vectors.
        msg.Each(5, [&](const Items& row) {
            rows.emplace_back();
            for (int k = 0, n = row.Count(); k < n; ++k) {
                JSCValue* v = row.At(k);
                const Items cell(v);
                rows.back().push_back({cell.Int(0), cell.Int(1), cell.Text(2), cell.Text(3), ChainAt(cell, 4)});
                if (v) g_object_unref(v);
            }
        });
        const DesignTableSizing::Host host = hosts.Find(hosts.hot);
        hosts.dragging = host.press && host.press(point, msg.Bool(3), msg.Bool(4), rows) ? hosts.hot : -1;
        // The page began its drag on its own at the press and swallows moves and the release until
        // __veskTableEnd is called, so a refused press has to be ended with an empty list.
        if (hosts.dragging < 0) DesignWorld::Run(view, "window.__veskTableEnd([])");
    } else if (kind == "m") {
        const DesignTableSizing::Host host = hosts.Find(hosts.dragging);
        if (!host.drag) return;
        const DesignTableSizing::Line line = host.drag(point);
        DesignWorld::Run(view, "window.__veskTableLine(" + std::to_string(line.at.x) + "," + std::to_string(line.at.y) + "," +
                         (line.vertical ? "true" : "false") + ")");
    } else if (kind == "s") {
        // The selected cells' places, taken as selectors only when made of
        // the characters the page's script writes them with.
        JSCValue* list = msg.At(1);
        const Items places(list);
        // Built anew from the full list of places, so a cell no longer selected gets no rule; an
        // empty list gives an empty sheet.
        std::string css;
        for (int k = 0, n = places.Count(); k < n; ++k)
            if (const std::string selector = places.Text(k); IsPlace(selector))
                css += selector + "{filter:invert(100%) !important}";
        if (list) g_object_unref(list);
        UserStyleSheets::Replace(view, "table-cells", css);
    } else if (kind == "r") {
        // Looked up before `dragging` is reset, as Find(-1) would return an empty host.
        const DesignTableSizing::Host host = hosts.Find(hosts.dragging);
        hosts.dragging = -1;
        std::string list = "[";
        // Changes name cells by their index across all rows, as the script collected them at the
        // press: after a first row of 3 cells, the second row starts at 3. Setting that cell's
        // width to 120 gives [[3,'width',120]].
        if (host.release)
            for (const DesignTableSizing::Attribute& a : host.release(point))
                list += (list.size() > 1 ? ",[" : "[") + std::to_string(a.cell) + "," + Quoted(a.name) + "," +
                        std::to_string(a.value) + "]";
        // Sent even without a host or changes, because the page removes the line and leaves its
        // drag state in this function alone.
        DesignWorld::Run(view, "window.__veskTableEnd(" + list + "])");
    }
}

// Installs the layer's script with the control's hosts behind it.
std::shared_ptr<Hosts> Install(WebBrowserControl& control)
{
    // Enable and Attach both come through here and get the view's one Hosts. The handler holds its
    // own shared_ptr, so the Hosts it uses lives as long as the handler does.
    std::shared_ptr<Hosts> hosts = HostsOf(control);
    if (hosts)
        DesignWorld::Install(control, kDataKey, kScript, kMessage,
                             [hosts](WebKitWebView* view, JSCValue* message) { OnMessage(*hosts, view, message); });
    return hosts;
}

std::atomic<int> g_nextAttachment{0};

} // namespace

void DesignTableSizing::Enable(WebBrowserControl& control, Host host)
{
    if (const std::shared_ptr<Hosts> hosts = Install(control)) hosts->own = std::move(host);
}

struct DesignTableSizing::Attachment::Impl {
    HWND control = nullptr;
    // Set to 0 by Detach, which marks the attachment as done.
    int id = 0;
    unsigned generation = 0;
};

std::shared_ptr<DesignTableSizing::Attachment> DesignTableSizing::Attach(IDispatch* document, Host host)
{
    std::shared_ptr<Attachment> attachment;
    DesignWorld::OnPageOf(document, [&](WebBrowserControl& control) {
        const std::shared_ptr<Hosts> hosts = Install(control);
        if (!hosts) return;
        // The page shown now may have come before the script was installed.
        control.RunScript(Utf8ToUtf16(kScript), nullptr, 5000, DesignWorld::kName);
        auto impl = std::make_unique<Attachment::Impl>();
        impl->control = control.GetHwnd();
        impl->id = ++g_nextAttachment;
        impl->generation = control.Bridge()->Generation();
        hosts->attached.push_back({impl->id, impl->generation, std::move(host)});
        attachment.reset(new Attachment(std::move(impl)));
    });
    return attachment;
}

DesignTableSizing::Attachment::Attachment(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

DesignTableSizing::Attachment::~Attachment() { Detach(); }

void DesignTableSizing::Attachment::Detach()
{
    if (!m_impl->id) return;
    // The copy keeps the id for the work below, while the zero left in m_impl makes a second call,
    // such as the destructor's, return at once.
    const Impl impl = *m_impl;
    m_impl->id = 0;
    DesignWorld::OnControlThread(impl.control, [&] {
        WebBrowserControl* control = WebBrowserControl::FromHandle(impl.control);
        const std::shared_ptr<Hosts> hosts = control ? HostsOf(*control) : nullptr;
        if (!hosts) return;
        auto& list = hosts->attached;
        // `hot` or `dragging` may still hold this id; Find then gives an empty host, so a press is
        // refused and a running drag ends at the release without changes.
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Hosts::Attached& a) { return a.id == impl.id; }),
                   list.end());
        // The cells it selected on its page are let go with it.
        if (control->Bridge() && control->Bridge()->Generation() == impl.generation) DeselectCells(*control);
    });
}

namespace {

// Runs one method of the script's __veskTableCells. A page without the script and a failed run
// both give an empty string, the same answer as remove() or content() with no cell selected.
std::u16string CallCells(WebBrowserControl& control, const std::u16string& call)
{
    std::u16string answer;
    if (!control.RunScript(u"window.__veskTableCells?window.__veskTableCells." + call + u":''", &answer, 5000,
                           DesignWorld::kName))
        answer.clear();
    return answer;
}

} // namespace

// The answer is decimal text: "12" goes from 1 to 12, and an empty answer is 0. Asking also makes
// the page forget cells no longer in the document and report the places of the rest again.
int DesignTableSizing::SelectedCells(WebBrowserControl& control)
{
    const std::u16string count = CallCells(control, u"count()");
    int n = 0;
    for (char16_t c : count) n = c >= u'0' && c <= u'9' ? n * 10 + (c - u'0') : n;
    return n;
}

// The record is JSON with the body's HTML from before the removal and each cell's path of child
// indexes; it is empty when no cell was selected. RestoreCells needs it unchanged.
std::u16string DesignTableSizing::RemoveSelectedCells(WebBrowserControl& control) { return CallCells(control, u"remove()"); }

bool DesignTableSizing::SelectedCellsContent(WebBrowserControl& control, CellsContent* content)
{
    const std::u16string answer = CallCells(control, u"content()");
    // The answer is the text's length, a colon, the text, then the table. In "3:a b<table>" the
    // text is the 3 characters after the colon. The length counts UTF-16 units in the script as it
    // does in a u16string, and the first colon ends the digits, so colons in the text do no harm.
    const size_t colon = answer.find(u':');
    size_t length = 0;
    for (size_t i = 0; i < colon && colon != std::u16string::npos; ++i) {
        if (answer[i] < u'0' || answer[i] > u'9') return false;
        length = length * 10 + (answer[i] - u'0');
    }
    // The test for a missing colon comes first, as the subtraction would be meaningless with npos;
    // an empty answer ends here with false.
    if (colon == std::u16string::npos || colon == 0 || length > answer.size() - colon - 1) return false;
    if (content) {
        content->text = answer.substr(colon + 1, length);
        content->html = answer.substr(colon + 1 + length);
    }
    return true;
}

void DesignTableSizing::DeselectCells(WebBrowserControl& control) { CallCells(control, u"clear()"); }

bool DesignTableSizing::RestoreCells(WebBrowserControl& control, const std::u16string& record)
{
    // Restoring sets the whole body back to the HTML in the record, so later changes to the page
    // are lost and its nodes are new ones. The page finds the cells again by their paths and
    // selects them. An empty record fails without a call.
    return !record.empty() && CallCells(control, u"restore(" + PageBridge::ScriptLiteral(record) + u")") == u"ok";
}

} // namespace vesk::html
