// The element behaviours added to the elements of the page a browser
// control shows (see ElementBehavior): the page's objects answer
// `addBehavior(url, object)` and `removeBehavior(cookie)` through here when
// a program script calls them. Each behaviour's picture is a style sheet
// of the layer's own (a box generated before or after the element's
// content), so nothing of it is part of the page's HTML. Control thread only.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/oaidl.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::html {

class ElementBehavior;
class PageBridge;
class WebBrowserControl;

class ElementBehaviors {
public:
    ElementBehaviors(PageBridge* bridge, WebBrowserControl* control) : bridge_(bridge), control_(control) {}
    ~ElementBehaviors();
    ElementBehaviors(const ElementBehaviors&) = delete;
    ElementBehaviors& operator=(const ElementBehaviors&) = delete;

    // The members (methods) of page objects answered here, and a call of
    // member `name` of the page object `element` (its page
    // handle): whether it was an addBehavior with an object that gives a
    // behaviour or a removeBehavior of an element, with its answer in
    // `result` (the cookie, or whether one was removed).
    static bool IsMember(std::u16string_view name) { return name == u"addBehavior" || name == u"removeBehavior"; }
    bool Invoke(int element, std::u16string_view name, const std::vector<VARIANT>& args, VARIANT* result);
    // Every behaviour taken off and its picture gone (the page is replaced).
    void Clear();
    // The control goes: every behaviour taken off, its picture left to
    // go with the control's view.
    void Close();
    // Has the behaviour of `cookie` draw its element's box again.
    void Paint(long cookie);

    // The element's box as the page measures it: its position scheme, its
    // border box's size, its border's left and top widths and its place in
    // the document as a selector.
    struct Box {
        std::string position;
        int width = 0, height = 0, borderLeft = 0, borderTop = 0;
        std::string place;
    };
    // Read from the page's answer "position width height left top place";
    // nothing for an answer of another form.
    static std::optional<Box> ParseBox(std::u16string_view answer);
    // The style sheet that shows `svg` over the element's box, below its
    // content (`zOrder` 4) or above it (7).
    static std::string PictureSheet(const Box& box, int zOrder, const std::string& svg);

private:
    struct Added {
        long cookie = 0;
        int element = 0;
        CComPtr<IUnknown> object;
        ElementBehavior* behavior = nullptr;
    };
    std::optional<Box> Measure(int element);
    void Remove(size_t index);
    // Has the page post the cookie when the element's box no longer has
    // the size drawn.
    void Watch(long cookie, const Box& box);

    PageBridge* bridge_;
    WebBrowserControl* control_;
    std::vector<Added> added_;
    long next_ = 0;
    bool watching_ = false; // the page's watch script is installed
};

} // namespace vesk::html
