/*
 * Reaches the page's document from program code by looking up members by name on dispatch objects,
 * one step at a time: document to collection to element, or document to body to text range. The
 * C++ methods are thin: each walks such a chain through the small helpers below and turns the last
 * variant into a bool, a text or an object. The searching, bookmark and selection work is done by
 * the script that PageScript returns, which has to be in the page before those members can answer.
 * The C++ side keeps no copy of page state, so each call sees the page as it is at that moment.
 */
#include "platform/html/PageDocument.h"

#include "platform/com/DispatchMember.h"
#include "platform/com/oleauto.h"
#include "platform/html/WebBrowserControl.h"

#include <initializer_list>
#include <vector>

namespace vesk::html {

namespace {

// Passed by Run, which calls Invoke itself; Get and Call go through helpers that are given no
// locale here.
constexpr LCID kLcid = 0x400;

CComVariant Get(IDispatch* object, const char16_t* name) { return DispatchMember::Get(object, name); }

CComVariant Call(IDispatch* object, const char16_t* name, std::initializer_list<CComVariant> args = {})
{
    return DispatchMember::Call(object, name, args);
}

// Calls a method for what it does.
bool Run(IDispatch* object, const char16_t* name, std::initializer_list<CComVariant> args = {})
{
    // Takes whatever the method returns, so that a returned object or string is released when this
    // goes out of scope.
    CComVariant ignored;
    // True means that the call went through, not that the method returned true. Methods that
    // report through their result, such as findText, are therefore read with IsTrue(Call(...))
    // instead.
    return SUCCEEDED(DispatchMember::Invoke(object, name, DISPATCH_METHOD, args, &ignored, kLcid));
}

// The pointer is borrowed: no reference is added, and it lives as long as the variant does.
// Callers therefore keep each variant in a named local until the next step of the chain has used
// it. Anything but an object, such as the null a page returns for "not found", gives a null
// pointer.
IDispatch* ObjectOf(const VARIANT& v) { return v.vt == VT_DISPATCH ? v.pdispVal : nullptr; }

// Nothing is converted: a number 1 or the text "true" counts as false, and so does an empty
// variant.
bool IsTrue(const VARIANT& v) { return v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE; }

// Nothing is converted here either: a number or a null gives an empty text, which callers cannot
// tell from a string that is really empty.
std::u16string TextOf(const VARIANT& v)
{
    // A null BSTR is a valid empty string, hence the pointer test. The length comes from
    // SysStringLen and not from a terminator, so zero characters inside the text survive.
    return v.vt == VT_BSTR && v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : std::u16string();
}

// Reads a number, converting where it can (the text "12" gives 12). On false `*out` is left as it
// was, which PageTop relies on for its border.
bool LongOf(const VARIANT& v, long* out)
{
    CComVariant n;
    // The conversion turns an empty value into 0 without an error, so a member that gave no value
    // would pass for a real 0 without the test of the type. The test can follow the conversion
    // because the result goes into `n` and `v` keeps its type.
    if (FAILED(n.ChangeType(VT_I4, &v)) || v.vt == VT_EMPTY || v.vt == VT_NULL) return false;
    *out = n.lVal;
    return true;
}

} // namespace

// The time limit covers fetching the document; it is not kept for the member calls made later.
PageDocument::PageDocument(WebBrowserControl& control, unsigned timeoutMs)
{
    // Attach takes over the reference that Document returns without adding one; a plain assignment
    // would add a second.
    document_.Attach(control.Document(timeoutMs));
}

// The collections filter their elements anew at each call in the page, so the answer reflects the
// elements present when `item` runs. Tags are compared without regard to case; the name must match
// an id or a name attribute exactly.
CComPtr<IDispatch> PageDocument::TagItem(std::u16string_view tag, std::u16string_view name)
{
    const CComVariant all = Get(document_, u"all");
    const CComVariant tags = Call(ObjectOf(all), u"tags", {CComVariant(tag)});
    // The name goes over as a string, so "3" is looked up as a name and not as a position. The
    // index 0 matters: without it the page returns a single element for one match but a collection
    // for several, and callers would get a different kind of object.
    const CComVariant item = Call(ObjectOf(tags), u"item", {CComVariant(name), CComVariant(LONG{0})});
    return CComPtr<IDispatch>(ObjectOf(item));
}

// A caret without selected text reads "None", the same as no selection at all. "Control" means
// that exactly one replaced element, such as an image or an input, is selected.
std::u16string PageDocument::SelectionType()
{
    const CComVariant selection = Get(document_, u"selection");
    return TextOf(Get(ObjectOf(selection), u"type"));
}

// Each call makes a new range in the page, so moving one does not disturb another.
PageDocument::TextRange PageDocument::CreateBodyRange()
{
    const CComVariant body = Get(document_, u"body");
    const CComVariant range = Call(ObjectOf(body), u"createTextRange");
    // The TextRange takes its own reference, so it outlives the variant it was read from.
    return TextRange(ObjectOf(range));
}

bool PageDocument::ScrollTo(long x, long y)
{
    const CComVariant window = Get(document_, u"parentWindow");
    // The braces make it a compile error, not a silent cut, should LONG be narrower than long.
    return Run(ObjectOf(window), u"scrollTo", {CComVariant(LONG{x}), CComVariant(LONG{y})});
}

// Walks from the element up its chain of offset parents, adding up as it goes. `*top` is written
// at the end only, so a false return leaves the caller's value alone.
bool PageDocument::PageTop(IDispatch* element, long* top)
{
    long sum = 0;
    CComPtr<IDispatch> at(element);
    for (bool first = true; at; first = false) {
        // Both start at 0 on each turn, so a border that cannot be read adds nothing and no value
        // carries over from the level below.
        long offset = 0, border = 0;
        if (!LongOf(Get(at, u"offsetTop"), &offset)) return false;
        // An offset is measured from inside the offset parent's border.
        if (!first) LongOf(Get(at, u"clientTop"), &border);
        // For an element at 10 inside a parent at 50 with a border of 2, whose own offset parent
        // is a body at 0 without a border, the sum runs 10, 62, 62.
        sum += offset + border;
        const CComVariant parent = Get(at, u"offsetParent");
        // The smart pointer takes its own reference before `parent` is cleared at the end of the
        // turn. The outermost element has no offset parent, which makes `at` null and ends the
        // loop.
        at = ObjectOf(parent);
    }
    *top = sum;
    return true;
}

// A count of 0 searches to the range's end, or to the end of the text when the range is collapsed.
// The whole match must lie within the span, and an empty text is never found. After a hit the
// range is the match itself, so to go on, collapse it first (to its end forwards, to its start
// backwards), or the same match is found again.
bool PageDocument::TextRange::FindText(std::u16string_view text, long count, long flags)
{
    // In "cat concat", a whole-word search for "cat" backwards from the end first meets offset 7,
    // refuses it because an "n" stands before it, and settles on 0. Without MatchCase both texts
    // are lowered character by character, keeping any letter whose lower case is longer, so that
    // offsets in the lowered text still fit the real one.
    return IsTrue(Call(range_, u"findText", {CComVariant(text), CComVariant(LONG{count}), CComVariant(LONG{flags})}));
}

bool PageDocument::TextRange::Collapse(bool toStart)
{
    return Run(range_, u"collapse", {CComVariant(toStart)});
}

// The bookmark holds two offsets into the body's text, not places in the tree: "two" in "one two"
// is kept as 4,7 after a marker. Text inserted before it later makes the same bookmark stand for
// other characters.
std::u16string PageDocument::TextRange::GetBookmark() { return TextOf(Call(range_, u"getBookmark")); }

// A text without the marker, without two plain decimal numbers, with its start after its end or
// with an end past the present text is refused before the range is touched.
bool PageDocument::TextRange::MoveToBookmark(std::u16string_view bookmark)
{
    return IsTrue(Call(range_, u"moveToBookmark", {CComVariant(bookmark)}));
}

// The page selects a copy of the range in place of its old selection, so moving this range
// afterwards leaves the selection where it is.
bool PageDocument::TextRange::Select()
{
    return Run(range_, u"select");
}

// The element holding the range's start is scrolled into view first, then the window by what
// remains. A range without a box, as a collapsed one may be, gets the first step alone.
bool PageDocument::TextRange::ScrollIntoView(bool alignToTop)
{
    return Run(range_, u"scrollIntoView", {CComVariant(alignToTop)});
}

// Joins the text nodes as they are, without the line breaks that searches and bookmarks count
// between blocks: paragraphs "ab" and "cd" read "abcd" here but "ab", a break, "cd" there. Lengths
// of this text therefore do not serve as offsets or counts across blocks.
std::u16string PageDocument::TextRange::Text() { return TextOf(Get(range_, u"text")); }

// The members run in the page. They are kept out of the page's own view:
// pages test for `document.selection` to tell engines apart, and must go on
// meeting this engine's objects. The bridge asks `__veskOlderMember` before
// it reads a member of a page object for the program.
//
// Text ranges work on the body's text taken as one string: its visible text
// nodes in order, a line break between the text of two blocks. A range
// keeps a live range of the page; its offsets in that string are found when
// a search or a bookmark needs them.
const char* PageDocument::PageScript()
{
    // The literal lives as long as the program, so callers do not free it. Offsets come from
    // model(), which is built anew for each search or bookmark; nodes[k] begins at starts[k], and
    // a line break belongs to no node. With "ab" and "cd" in two blocks the starts are 0 and 3:
    // offset 2 as an end stays after "ab", but as a start it moves on to "cd". A new older member
    // needs an entry in `members`, with the type it belongs to and either `get` or `call`.
    return R"JS((function () {
  if (window.__veskOlderMember) return;
  var SKIPPED = /^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE|HEAD|TITLE)$/;
  var MARK = '\u0001bookmark:';
  function model() {
    var b = document.body, nodes = [], starts = [], all = '';
    if (!b) return { nodes: nodes, starts: starts, all: all };
    var display = new Map();
    function displayOf(e) {
      var d = display.get(e);
      if (d === undefined) { d = SKIPPED.test(e.nodeName) ? 'none' : getComputedStyle(e).display; display.set(e, d); }
      return d;
    }
    function blockOf(n) {
      var block = null;
      for (var e = n.parentElement; e; e = e.parentElement) {
        var d = displayOf(e);
        if (d === 'none') return undefined;
        if (!block && d !== 'inline' && d !== 'contents') block = e;
        if (e === b) break;
      }
      return block || b;
    }
    var w = document.createTreeWalker(b, NodeFilter.SHOW_TEXT), last = null;
    for (var n = w.nextNode(); n; n = w.nextNode()) {
      var block = blockOf(n);
      if (block === undefined || !n.length) continue;
      if (nodes.length && block !== last) all += '\n';
      last = block;
      nodes.push(n);
      starts.push(all.length);
      all += n.data;
    }
    return { nodes: nodes, starts: starts, all: all };
  }
  // A boundary point of the page as an offset in the model's text.
  function offsetOf(m, c, o) {
    var at = document.createRange();
    try { at.setStart(c, o); } catch (e) { return 0; }
    for (var k = 0; k < m.nodes.length; k++) {
      var n = m.nodes[k];
      if (n === c) return m.starts[k] + Math.min(o, n.length);
      try { if (at.comparePoint(n, 0) >= 0) return m.starts[k]; } catch (e) { return 0; }
    }
    return m.all.length;
  }
  // An offset of the model's text as a boundary point: a start stays in the
  // text that follows it, an end in the text before it.
  function pointAt(m, p, end) {
    var k;
    for (k = 0; k < m.nodes.length; k++) {
      var a = m.starts[k], e = a + m.nodes[k].length;
      if (end ? (p > a && p <= e) : (p >= a && p < e)) return [m.nodes[k], p - a];
    }
    if (end) {
      for (k = m.nodes.length - 1; k >= 0; k--)
        if (m.starts[k] + m.nodes[k].length <= p) return [m.nodes[k], m.nodes[k].length];
    } else {
      for (k = 0; k < m.nodes.length; k++) if (m.starts[k] >= p) return [m.nodes[k], 0];
    }
    return null;
  }
  function lower(s) {
    var out = '';
    for (var i = 0; i < s.length; i++) { var c = s.charAt(i), l = c.toLowerCase(); out += l.length === 1 ? l : c; }
    return out;
  }
  var WORD = /[\p{L}\p{N}_]/u;
  function isWord(c) { return c !== '' && WORD.test(c); }
  // Moves the range to the first match of `text` in its search span;
  // false (the range unchanged) without one. Flags: 2 whole word, 4 match case.
  function findIn(r, text, count, flags) {
    text = text === undefined || text === null ? '' : String(text);
    if (!text) return false;
    count = Number(count) || 0;
    flags = Number(flags) || 0;
    var m = model(), all = m.all, len = text.length;
    var s = offsetOf(m, r.startContainer, r.startOffset), e = offsetOf(m, r.endContainer, r.endOffset);
    var lo, hi, forward = count >= 0;
    if (forward) { lo = s; hi = count > 0 ? Math.min(all.length, s + count) : (s === e ? all.length : e); }
    else { hi = e; lo = Math.max(0, e + count); }
    var hay = flags & 4 ? all : lower(all), needle = flags & 4 ? text : lower(text);
    function fits(i) {
      return i >= lo && i + len <= hi &&
             (!(flags & 2) || (!isWord(all.charAt(i - 1)) && !isWord(all.charAt(i + len))));
    }
    var i;
    if (forward) {
      i = hay.indexOf(needle, lo);
      while (i >= 0 && i + len <= hi && !fits(i)) i = hay.indexOf(needle, i + 1);
      if (i < 0 || i + len > hi) return false;
    } else {
      i = hi - len < 0 ? -1 : hay.lastIndexOf(needle, hi - len);
      while (i >= lo && !fits(i)) i = i > 0 ? hay.lastIndexOf(needle, i - 1) : -1;
      if (i < lo) return false;
    }
    var a = pointAt(m, i, false), z = pointAt(m, i + len, true);
    if (!a || !z) return false;
    r.setStart(a[0], a[1]);
    r.setEnd(z[0], z[1]);
    return true;
  }
  function select(r) {
    var s = getSelection();
    s.removeAllRanges();
    s.addRange(r.cloneRange());
  }
  // Scrolls the range's start to the top (or its end to the bottom) of the
  // view, the elements around it scrolled first.
  function scrollTo(r, top) {
    var c = r.startContainer, e = c.nodeType === 1 ? c : c.parentElement;
    if (e && e.scrollIntoView) e.scrollIntoView(top);
    var rect = r.getBoundingClientRect();
    if (rect.top || rect.bottom) window.scrollBy(0, top ? rect.top : rect.bottom - innerHeight);
  }
  var ranges = new WeakMap();
  function TextRange(r) { ranges.set(this, r); }
  function own(t) { var r = ranges.get(t); if (!r) throw new Error('Not a text range'); return r; }
  TextRange.prototype = {
    collapse: function (start) { own(this).collapse(start === undefined || !!start); },
    findText: function (text, count, flags) { return findIn(own(this), text, count, flags); },
    getBookmark: function () {
      var r = own(this), m = model();
      return MARK + offsetOf(m, r.startContainer, r.startOffset) + ',' + offsetOf(m, r.endContainer, r.endOffset);
    },
    moveToBookmark: function (bookmark) {
      var b = String(bookmark), r = own(this);
      if (b.indexOf(MARK) !== 0) return false;
      var parts = b.substring(MARK.length).split(','), m = model();
      if (parts.length !== 2 || !/^\d+$/.test(parts[0]) || !/^\d+$/.test(parts[1])) return false;
      var s = +parts[0], e = +parts[1];
      if (s > e || e > m.all.length) return false;
      var a = pointAt(m, s, false) || pointAt(m, s, true), z = pointAt(m, e, true) || a;
      if (!a) return false;
      r.setStart(a[0], a[1]);
      r.setEnd(z[0], z[1]);
      if (r.collapsed && s !== e) return false;
      return true;
    },
    select: function () { select(own(this)); },
    scrollIntoView: function (top) { scrollTo(own(this), top === undefined || !!top); },
    get text() { return own(this).toString(); }
  };
  function bodyRange(d) {
    var r = d.createRange();
    if (d.body) r.selectNodeContents(d.body);
    return r;
  }
  // 0 no selection, 1 a caret, 2 text, 3 one replaced element alone.
  var REPLACED = /^(IMG|INPUT|HR|IFRAME|OBJECT|EMBED|VIDEO|CANVAS|SELECT|TEXTAREA|BUTTON)$/;
  function selectionKind(d) {
    var s = d.getSelection();
    if (!s || !s.rangeCount) return 0;
    var r = s.getRangeAt(0);
    if (r.collapsed) return 1;
    if (r.startContainer === r.endContainer && r.endOffset - r.startOffset === 1) {
      var n = r.startContainer.childNodes[r.startOffset];
      if (n && n.nodeType === 1 && REPLACED.test(n.nodeName)) return 3;
    }
    return 2;
  }
  var selections = new WeakMap(), alls = new WeakMap();
  function selectionOf(d) {
    var s = selections.get(d);
    if (!s) {
      s = {
        get type() { return ['None', 'None', 'Text', 'Control'][selectionKind(d)]; },
        createRange: function () {
          var sel = d.getSelection();
          if (sel && sel.rangeCount) return new TextRange(sel.getRangeAt(0).cloneRange());
          var r = bodyRange(d);
          r.collapse(true);
          return new TextRange(r);
        }
      };
      selections.set(d, s);
    }
    return s;
  }
  // A collection of elements: item(name or index, [index]) and length; a
  // call of the collection is a call of its item.
  function collection(list) {
    var c = function (a, b) { return c.item(a, b); };
    Object.defineProperty(c, 'length', { get: function () { return list().length; } });
    c.item = function (key, index) {
      var els = list();
      if (key === undefined || key === null) return null;
      if (typeof key === 'number') return els[key] || null;
      key = String(key);
      var named = els.filter(function (e) { return e.id === key || e.getAttribute('name') === key; });
      if (typeof index === 'number') return named[index] || null;
      if (!named.length) return null;
      return named.length === 1 ? named[0] : collection(function () { return named; });
    };
    c.tags = function (tag) {
      var t = String(tag).toUpperCase();
      return collection(function () { return list().filter(function (e) { return e.tagName.toUpperCase() === t; }); });
    };
    return c;
  }
  function allOf(d) {
    var a = alls.get(d);
    if (!a) {
      a = collection(function () { return Array.prototype.slice.call(d.getElementsByTagName('*')); });
      alls.set(d, a);
    }
    return a;
  }
  var members = {
    all: { type: Document, get: function () { return allOf(this); } },
    selection: { type: Document, get: function () { return selectionOf(this); } },
    parentWindow: { type: Document, get: function () { return this.defaultView; } },
    createTextRange: { type: HTMLBodyElement, call: function () { return new TextRange(bodyRange(this.ownerDocument)); } },
    // An element's box for the painters of its behaviours: its position
    // scheme, its border box's size, its border's widths and its place in
    // the document as a selector.
    __veskBehaviorBox: { type: Element, call: function () {
      if (!this.isConnected) return '';
      var p = [], root = this.ownerDocument.documentElement;
      for (var e = this; e && e !== root; e = e.parentElement) {
        var i = 1;
        for (var s = e; (s = s.previousElementSibling);) i++;
        p.unshift(e.localName + ':nth-child(' + i + ')');
      }
      var r = this.getBoundingClientRect();
      return [getComputedStyle(this).position, Math.round(r.width), Math.round(r.height), this.clientLeft,
              this.clientTop, ':root' + (p.length ? '>' + p.join('>') : '')].join(' ');
    } }
  };
  Object.defineProperty(window, '__veskOlderMember', { value: function (o, name) {
    var m = Object.prototype.hasOwnProperty.call(members, name) ? members[name] : null;
    return m && o instanceof m.type ? m : undefined;
  }});
  // The find of an editing host: from the selection (or the body's edge)
  // on, the match selected and brought into sight.
  Object.defineProperty(window, '__veskFindFromSelection', { value: function (text, forward, flags, fromSelection) {
    var s = getSelection(), r;
    if (fromSelection && s.rangeCount && document.body && document.body.contains(s.getRangeAt(0).startContainer)) {
      r = s.getRangeAt(0).cloneRange();
      r.collapse(!forward);
    } else {
      r = bodyRange(document);
      r.collapse(forward);
    }
    if (!findIn(r, text, forward ? 1e9 : -1e9, flags)) return 'no';
    select(r);
    var c = r.startContainer, e = c.nodeType === 1 ? c : c.parentElement;
    if (e && e.scrollIntoView) e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    return 'yes';
  }});
  Object.defineProperty(window, '__veskSelectionKind', { value: function () { return String(selectionKind(document)); } });
})();)JS";
}

} // namespace vesk::html
