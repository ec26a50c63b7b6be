// An element behaviour with a painter, as a program object gives it to a
// page: a script adds the object to an element of a page it holds
// (`element.addBehavior(url, object)`, which answers a cookie; the address
// is not used) and takes it off again (`element.removeBehavior(cookie)`).
// The page asks the object for this interface (QueryInterface with kIID,
// one reference on the object) and starts the behaviour with a paint site:
// each call of the site's invalidation has the painter draw the element's
// whole box again, shown below the element's content (the content and its
// children cover it) or above it. A new page in the control detaches every
// behaviour of the old one.
#pragma once

#include "platform/base/windef.h"

#include <functional>

namespace vesk::html {

class PainterCanvas;

class ElementBehavior {
public:
    static constexpr IID kIID = {0x2B7F3E51, 0x6C0A, 0x4E8D, {0x93, 0x1F, 0x5A, 0x7C, 0x20, 0xD4, 0x61, 0xB8}};
    enum ZOrder { kBelowContent = 4, kAboveContent = 7 };
    // Has the element's whole box drawn again. Any thread may call it; it
    // does nothing once the behaviour is detached or its page gone.
    using Invalidate = std::function<void()>;

    virtual void Init(Invalidate invalidate) = 0;
    // The behaviour is taken off its element.
    virtual void Detach() = 0;
    virtual int ZOrder() const = 0;
    // Draws into the element's box: `bounds` is the box from (0, 0).
    virtual void Draw(const RECT& bounds, PainterCanvas& canvas) = 0;

protected:
    ~ElementBehavior() = default;
};

} // namespace vesk::html
