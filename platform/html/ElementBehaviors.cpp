#include "platform/html/ElementBehaviors.h"

#include "platform/base/utf.h"
#include "platform/html/DesignWorld.h"
#include "platform/html/ElementBehavior.h"
#include "platform/html/PageBridge.h"
#include "platform/html/PainterCanvas.h"
#include "platform/html/UserStyleSheets.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/html/WebKitLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

namespace vesk::html {

namespace {

// How long the page may take to measure an element.
constexpr unsigned kMeasureLimitMs = 5000;

std::string SheetName(long cookie) { return "behavior-" + std::to_string(cookie); }

// The painters draw an element's whole box, so a box that changes size (a
// body that grows as text is typed into it) is drawn again: the layer's
// world watches each painted element and posts its cookie when the box's
// size is no longer the one last drawn.
constexpr const char* kWatchKey = "vesk-behavior-watch";
constexpr const char* kWatchMessage = "veskBehaviorResized";
constexpr const char* kWatchScript = R"JS((function () {
  if (window.__veskBehaviorWatch) return;
  var watched = {};
  function unwatch(cookie) {
    if (watched[cookie]) watched[cookie].disconnect();
    delete watched[cookie];
  }
  window.__veskBehaviorWatch = function (cookie, place, width, height) {
    unwatch(cookie);
    var element = document.querySelector(place);
    if (!element) return;
    var observer = new ResizeObserver(function () {
      var r = element.getBoundingClientRect(), w = Math.round(r.width), h = Math.round(r.height);
      if (w === width && h === height) return;
      width = w;
      height = h;
      window.webkit.messageHandlers.veskBehaviorResized.postMessage(cookie);
    });
    observer.observe(element, { box: 'border-box' });
    watched[cookie] = observer;
  };
  window.__veskBehaviorUnwatch = unwatch;
})();)JS";

// The object a script handed over: a VARIANT holding it, maybe by reference.
IUnknown* ObjectIn(const VARIANT& v)
{
    const VARIANT& in = v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal ? *v.pvarVal : v;
    if (in.vt == VT_DISPATCH) return in.pdispVal;
    if (in.vt == VT_UNKNOWN) return in.punkVal;
    return nullptr;
}

std::optional<long> NumberIn(const VARIANT& v)
{
    CComVariant n;
    if (FAILED(VariantChangeType(&n, &v, 0, VT_I4))) return std::nullopt;
    return n.lVal;
}

// Places are written by the page's script from element names and indexes.
bool IsPlace(const std::string& place)
{
    return place.rfind(":root", 0) == 0 && std::all_of(place.begin(), place.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(":()>-_", c);
           });
}

std::string DataUrl(const std::string& svg)
{
    std::string url = "data:image/svg+xml,";
    for (char c : svg) {
        if (c == '<') url += "%3C";
        else if (c == '>') url += "%3E";
        else if (c == '#') url += "%23";
        else if (c == '%') url += "%25";
        else if (c == '"') url += "%22";
        else url += c;
    }
    return url;
}

} // namespace

ElementBehaviors::~ElementBehaviors() { Close(); }

void ElementBehaviors::Close()
{
    // The control's view goes with the bridge: only the behaviours are told.
    control_ = nullptr;
    Clear();
}

std::optional<ElementBehaviors::Box> ElementBehaviors::ParseBox(std::u16string_view answer)
{
    std::istringstream in(Utf16ToUtf8(answer));
    Box box;
    if (!(in >> box.position >> box.width >> box.height >> box.borderLeft >> box.borderTop >> box.place)) return std::nullopt;
    std::string rest;
    if (in >> rest || box.width < 0 || box.height < 0 || !IsPlace(box.place)) return std::nullopt;
    return box;
}

std::string ElementBehaviors::PictureSheet(const Box& box, int zOrder, const std::string& svg)
{
    // The element holds its own stack of layers, so that the picture lies
    // above its background and below (or above) its content, and is the
    // box the picture is placed in.
    const bool below = zOrder != ElementBehavior::kAboveContent;
    std::string css = box.place + "{isolation:isolate !important;";
    if (box.position == "static") css += "position:relative !important;";
    css += "}" + box.place + (below ? "::before" : "::after") +
           "{content:'' !important;display:block !important;position:absolute !important;margin:0 !important;"
           "padding:0 !important;border:0 !important;pointer-events:none !important;left:" +
           std::to_string(-box.borderLeft) + "px !important;top:" + std::to_string(-box.borderTop) +
           "px !important;width:" + std::to_string(box.width) + "px !important;height:" + std::to_string(box.height) +
           "px !important;z-index:" + (below ? "-1" : "2147483647") + " !important;background:url(\"" + DataUrl(svg) +
           "\") no-repeat 0 0 !important}";
    return css;
}

std::optional<ElementBehaviors::Box> ElementBehaviors::Measure(int element)
{
    CComVariant answer;
    if (bridge_->CallPageObject(element, u"__veskBehaviorBox", PageBridge::Access::Call, {}, &answer,
                                kMeasureLimitMs) != PageBridge::CallResult::Answered ||
        answer.vt != VT_BSTR || !answer.bstrVal)
        return std::nullopt;
    return ParseBox(answer.bstrVal);
}

bool ElementBehaviors::Invoke(int element, std::u16string_view name, const std::vector<VARIANT>& args, VARIANT* result)
{
    if (name == u"addBehavior") {
        IUnknown* object = args.size() >= 2 ? ObjectIn(args[1]) : nullptr;
        void* found = nullptr;
        if (!object || FAILED(object->QueryInterface(ElementBehavior::kIID, &found)) || !found) return false;
        Added added;
        added.object = object;
        added.behavior = static_cast<ElementBehavior*>(found);
        object->Release(); // the reference the question took; `added` holds its own
        // Only elements take behaviours: for another object the page answers.
        if (!Measure(element)) return false;
        added.cookie = ++next_;
        added.element = element;
        added_.push_back(added);
        HWND control = control_ ? control_->GetHwnd() : nullptr;
        const unsigned generation = bridge_->Generation();
        const long cookie = added.cookie;
        added.behavior->Init([control, generation, cookie] {
            DesignWorld::OnControlThread(control, [control, generation, cookie] {
                WebBrowserControl* c = WebBrowserControl::FromHandle(control);
                if (c && c->Bridge() && c->Bridge()->Generation() == generation) c->Bridge()->Behaviors().Paint(cookie);
            });
        });
        Paint(cookie);
        if (result) {
            VariantClear(result);
            result->vt = VT_I4;
            result->lVal = cookie;
        }
        return true;
    }
    if (name == u"removeBehavior") {
        const std::optional<long> cookie = args.empty() ? std::nullopt : NumberIn(args[0]);
        auto it = std::find_if(added_.begin(), added_.end(),
                               [&](const Added& a) { return cookie && a.cookie == *cookie && a.element == element; });
        const bool removed = it != added_.end();
        if (removed) Remove(static_cast<size_t>(it - added_.begin()));
        if (result) {
            VariantClear(result);
            result->vt = VT_BOOL;
            result->boolVal = removed ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return true;
    }
    return false;
}

void ElementBehaviors::Remove(size_t index)
{
    Added gone = added_[index];
    added_.erase(added_.begin() + static_cast<std::ptrdiff_t>(index));
    if (control_ && control_->View()) {
        UserStyleSheets::Replace(control_->View(), SheetName(gone.cookie).c_str(), {});
        if (watching_)
            DesignWorld::Run(control_->View(), "window.__veskBehaviorUnwatch&&__veskBehaviorUnwatch(" +
                                                   std::to_string(gone.cookie) + ")");
    }
    gone.behavior->Detach();
}

void ElementBehaviors::Clear()
{
    while (!added_.empty()) Remove(added_.size() - 1);
}

void ElementBehaviors::Paint(long cookie)
{
    auto find = [&] { return std::find_if(added_.begin(), added_.end(), [&](const Added& a) { return a.cookie == cookie; }); };
    auto it = find();
    if (it == added_.end() || !control_ || !control_->View()) return;
    // Measured as the page places it: the picture's sheet makes the
    // element a positioned one.
    UserStyleSheets::Replace(control_->View(), SheetName(cookie).c_str(), {});
    const std::optional<Box> box = Measure(it->element);
    // The page answered while the program served its messages: the
    // behaviour may have gone meanwhile.
    it = find();
    if (it == added_.end() || !box) return;
    const Added added = *it;
    PainterCanvas canvas;
    added.behavior->Draw(RECT{0, 0, box->width, box->height}, canvas);
    UserStyleSheets::Replace(control_->View(), SheetName(cookie).c_str(),
                             PictureSheet(*box, added.behavior->ZOrder(), canvas.Svg(box->width, box->height)));
    Watch(cookie, *box);
}

void ElementBehaviors::Watch(long cookie, const Box& box)
{
    if (!watching_) {
        const HWND hwnd = control_->GetHwnd();
        DesignWorld::Install(*control_, kWatchKey, kWatchScript, kWatchMessage, [hwnd](WebKitWebView*, JSCValue* message) {
            if (!message || !jsc_value_is_number(message)) return;
            const long resized = jsc_value_to_int32(message);
            DesignWorld::OnControlThread(hwnd, [hwnd, resized] {
                WebBrowserControl* c = WebBrowserControl::FromHandle(hwnd);
                if (c && c->Bridge()) c->Bridge()->Behaviors().Paint(resized);
            });
        });
        // The page shown now came before the script was installed.
        DesignWorld::Run(control_->View(), kWatchScript);
        watching_ = true;
    }
    DesignWorld::Run(control_->View(), "__veskBehaviorWatch(" + std::to_string(cookie) + ",'" + box.place + "'," +
                                           std::to_string(box.width) + "," + std::to_string(box.height) + ")");
}

} // namespace vesk::html
