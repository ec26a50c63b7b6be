#include "platform/html/DesignChangeLog.h"

#include "platform/base/utf.h"
#include "platform/html/DesignWorld.h"
#include "platform/html/WebBrowserControl.h"

#include "platform/html/WebKitLibrary.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

namespace vesk::html {

namespace {

constexpr const char* kMessage = "veskChangeLog";
constexpr const char* kDataKey = "vesk-design-change-log";

// Runs in the layer's world. Each batch of mutations an observer is given
// becomes a list of steps that keep the nodes themselves and, for text and
// attributes, the value before and after each step (after: the value the
// next step of the same text or attribute found, else the value now). The
// record handed to the program names the page (a token of its own) and the
// list's place. Playing forwards repeats the steps in order; backwards
// undoes them in the opposite order.
constexpr char16_t kScript[] = uR"JS((function () {
  if (window.__veskChangeLog) return;
  var page = Math.random().toString(36).slice(2) + Date.now().toString(36);
  var observers = {}, records = [];
  var options = { subtree: true, childList: true, attributes: true, attributeOldValue: true,
                  characterData: true, characterDataOldValue: true };
  function same(a, b) { return a.type === b.type && a.target === b.target && a.name === b.name && a.ns === b.ns; }
  function current(s) {
    return s.type === 'characterData' ? s.target.data : s.target.getAttributeNS(s.ns, s.name);
  }
  function steps(list) {
    var out = list.map(function (m) {
      return { type: m.type, target: m.target, name: m.attributeName, ns: m.attributeNamespace, old: m.oldValue,
               added: Array.prototype.slice.call(m.addedNodes), removed: Array.prototype.slice.call(m.removedNodes),
               next: m.nextSibling };
    });
    out.forEach(function (s, i) {
      if (s.type === 'childList') return;
      var later = out.slice(i + 1).filter(function (t) { return same(s, t); })[0];
      s.now = later ? later.old : current(s);
    });
    return out;
  }
  function setValue(s, v) {
    if (s.type === 'characterData') s.target.data = v === null ? '' : v;
    else if (v === null) s.target.removeAttributeNS(s.ns, s.name);
    else s.target.setAttributeNS(s.ns, s.name, v);
  }
  function put(parent, nodes, before) {
    var at = before && before.parentNode === parent ? before : null;
    nodes.forEach(function (n) { parent.insertBefore(n, at); });
  }
  function take(parent, nodes) {
    nodes.forEach(function (n) { if (n.parentNode === parent) parent.removeChild(n); });
  }
  function play(list, forward) {
    if (forward) list.forEach(function (s) {
      if (s.type !== 'childList') return setValue(s, s.now);
      take(s.target, s.removed);
      put(s.target, s.added, s.next);
    });
    else list.slice().reverse().forEach(function (s) {
      if (s.type !== 'childList') return setValue(s, s.old);
      take(s.target, s.added);
      put(s.target, s.removed, s.next);
    });
  }
  window.__veskChangeLog = {
    begin: function (id) {
      var observer = new MutationObserver(function (list) {
        records.push(steps(list));
        window.webkit.messageHandlers.veskChangeLog.postMessage([id, page + ':' + (records.length - 1)]);
      });
      observer.observe(document, options);
      observers[id] = observer;
      return 'ok';
    },
    end: function (id) {
      if (observers[id]) observers[id].disconnect();
      delete observers[id];
      return 'ok';
    },
    play: function (record, forward) {
      var at = record.lastIndexOf(':'), list = records[Number(record.slice(at + 1))];
      if (at < 0 || record.slice(0, at) !== page || !list) return 'foreign';
      play(list, forward);
      return 'ok';
    }
  };
})();)JS";

std::mutex g_logsMutex;
std::map<int, std::weak_ptr<DesignChangeLog>> g_logs;
std::atomic<int> g_nextId{0};

void OnMessage(WebKitWebView*, JSCValue* message)
{
    if (!message || !jsc_value_is_array(message)) return;
    JSCValue* id = jsc_value_object_get_property_at_index(message, 0);
    JSCValue* record = jsc_value_object_get_property_at_index(message, 1);
    if (id && record && jsc_value_is_number(id) && jsc_value_is_string(record)) {
        char* text = jsc_value_to_string(record);
        DesignChangeLog::Received(jsc_value_to_int32(id), Utf8ToUtf16(text ? text : ""));
        g_free(text);
    }
    if (id) g_object_unref(id);
    if (record) g_object_unref(record);
}

// A record as the page writes it, with the log's direction before it: only
// the page token's letters and digits and the place's separator.
bool WellFormed(const std::string& record)
{
    return record.size() > 3 && (record[0] == 'f' || record[0] == 'b') && record.find(':') != std::string::npos &&
           std::all_of(record.begin() + 1, record.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':'; });
}

} // namespace

std::shared_ptr<DesignChangeLog> DesignChangeLog::Create(IDispatch* container, bool forward, Notify notify)
{
    std::shared_ptr<DesignChangeLog> log;
    DesignWorld::OnPageOf(container, [&](WebBrowserControl& control) {
        DesignWorld::Install(control, kDataKey, Utf16ToUtf8(kScript).c_str(), kMessage, OnMessage);
        const int id = ++g_nextId;
        std::shared_ptr<DesignChangeLog> made(new DesignChangeLog(control.GetHwnd(), id, forward, std::move(notify)));
        {
            std::lock_guard<std::mutex> lock(g_logsMutex);
            g_logs[id] = made;
        }
        // The page shown now came before the script was installed: it is given it too.
        std::u16string answer;
        const std::u16string begin = std::u16string(kScript) + u"\nwindow.__veskChangeLog.begin(" +
                                     Utf8ToUtf16(std::to_string(id)) + u")";
        if (control.RunScript(begin, &answer, 5000, DesignWorld::kName) && answer == u"ok") log = std::move(made);
    });
    return log;
}

DesignChangeLog::~DesignChangeLog()
{
    std::lock_guard<std::mutex> lock(g_logsMutex);
    g_logs.erase(m_id);
}

void DesignChangeLog::Received(int id, const std::u16string& record)
{
    std::shared_ptr<DesignChangeLog> log;
    {
        std::lock_guard<std::mutex> lock(g_logsMutex);
        auto it = g_logs.find(id);
        if (it != g_logs.end()) log = it->second.lock();
    }
    if (!log) return;
    {
        std::lock_guard<std::mutex> lock(log->m_mutex);
        if (log->m_ended) return;
        log->m_records.push_back((log->m_forward ? "f" : "b") + Utf16ToUtf8(record));
    }
    if (log->m_notify) log->m_notify(*log);
}

HRESULT DesignChangeLog::GetNextChange(BYTE* buffer, ULONG size, ULONG* length)
{
    if (!length) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    *length = m_records.empty() ? 0 : static_cast<ULONG>(m_records.front().size());
    if (!buffer || m_records.empty() || size < *length) return S_OK;
    std::memcpy(buffer, m_records.front().data(), *length);
    m_records.pop_front();
    return S_OK;
}

void DesignChangeLog::End()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_ended) return;
        m_ended = true;
    }
    const int id = m_id;
    const HWND hwnd = m_control;
    DesignWorld::OnControlThread(hwnd, [id, hwnd] {
        if (WebBrowserControl* control = WebBrowserControl::FromHandle(hwnd))
            control->RunScript(u"window.__veskChangeLog&&window.__veskChangeLog.end(" + Utf8ToUtf16(std::to_string(id)) +
                                   u")",
                               nullptr, 5000, DesignWorld::kName);
    });
}

HRESULT DesignChangeLog::ExecChange(const BYTE* record, ULONG length, bool forward)
{
    const std::string text = record ? std::string(reinterpret_cast<const char*>(record), length) : std::string();
    if (!WellFormed(text)) return E_INVALIDARG;
    // Forwards in the log's own direction: a backward record undoes.
    const bool redo = (text[0] == 'f') == forward;
    HRESULT hr = E_FAIL;
    const HWND hwnd = m_control;
    DesignWorld::OnControlThread(hwnd, [&] {
        WebBrowserControl* control = WebBrowserControl::FromHandle(hwnd);
        std::u16string answer;
        if (!control || !control->RunScript(u"window.__veskChangeLog?window.__veskChangeLog.play('" +
                                                Utf8ToUtf16(text.substr(1)) + u"'," + (redo ? u"true" : u"false") +
                                                u"):'foreign'",
                                            &answer, 5000, DesignWorld::kName))
            return;
        hr = answer == u"ok" ? S_OK : E_INVALIDARG;
    });
    return hr;
}

} // namespace vesk::html
