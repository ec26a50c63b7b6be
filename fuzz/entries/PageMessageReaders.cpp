// The messages a page sends the program over its bridge: whatever a page
// process writes is read as requests against the program's objects (reads,
// writes, calls, error reports), one a line, the objects a request hands out
// reachable by the lines after it.
#include "fuzz/FuzzEntries.h"

#include "platform/base/utf.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchObject.h"
#include "platform/html/PageBridge.h"

namespace vesk::fuzz {

namespace {

// A program object as a page meets one: a property, a method taking
// arguments, one that refuses, and one that hands out another object.
class PageTarget : public DispatchObject {
public:
    LONG value = 0;
    PageTarget()
    {
        Table().Property(
            u"value", 1, VT_I4, [](DispCall& c) { c.Return(Self<PageTarget>(c)->value); },
            [](DispCall& c) { Self<PageTarget>(c)->value = c.ArgI4(c.ArgCount() - 1); });
        Table().Method(u"add", 2, VT_I4, {DispParam{VT_I4}, DispParam{VT_BSTR}}, [](DispCall& c) {
            c.Return(Self<PageTarget>(c)->value += c.ArgI4(0));
        });
        Table().Method(u"fail", 3, VT_EMPTY, {}, [](DispCall&) { throw DispatchException(1000, u"Refused."); });
        Table().Method(u"child", 4, VT_DISPATCH, {}, [](DispCall& c) {
            CComPtr<IDispatch> child;
            child.Attach(new PageTarget);
            c.Return(static_cast<IDispatch*>(child));
        });
    }
};

} // namespace

int PageMessages(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    html::PageBridge bridge(nullptr);
    CComPtr<IDispatch> external;
    external.Attach(new PageTarget);
    bridge.SetExternal(external);
    bridge.onPageError = [](const std::u16string&, int, const std::u16string&) {};
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string request = text.substr(start, end - start);
        bridge.Answer(request);
        // The same text as a value the page answered a call with.
        size_t pos = 0;
        VARIANT value;
        if (bridge.DecodeValue(request, pos, &value)) VariantClear(&value);
        start = end + 1;
    }
    return 0;
}

} // namespace vesk::fuzz
