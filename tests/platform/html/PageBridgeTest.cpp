// The bridge between a page and the program without an engine: the text
// form values cross in, and the answers the program gives a page's requests
// against a program object (reads, writes, calls, methods told apart from
// properties, the object's own errors, and requests a page could forge).
#include "platform/com/objbase.h"

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/msxml.h"
#include "platform/html/PageBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vesk::html::PageBridge;

std::string U8(const std::u16string& s) { return std::string(s.begin(), s.end()); }
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A program object as a page meets it: a read-write property, a read-only
// one, a method, one that raises an error, and one that hands out an object.
class Counter : public DispatchObject {
public:
    LONG value = 0;
    std::u16string lastText;
    Counter()
    {
        Table().Property(
            u"value", 1, VT_I4, [](DispCall& c) { c.Return(Self<Counter>(c)->value); },
            [](DispCall& c) { Self<Counter>(c)->value = c.Arg(c.ArgCount() - 1).lVal; });
        Table().Property(u"type", 2, VT_BSTR, [](DispCall& c) { c.Return(u"Counter"); });
        Table().Method(u"add", 3, VT_I4, {DispParam{VT_I4}, DispParam{VT_BSTR}}, [](DispCall& c) {
            auto* self = Self<Counter>(c);
            self->value += c.Arg(0).lVal;
            self->lastText = c.ArgStr(1);
            c.Return(self->value);
        });
        Table().Method(u"fail", 4, VT_EMPTY, {}, [](DispCall&) {
            throw DispatchException(1000, u"The counter refuses.");
        });
        Table().Method(u"self", 5, VT_DISPATCH, {}, [](DispCall& c) { c.Return(static_cast<IDispatch*>(Self<Counter>(c))); });
        Table().Method(u"child", 6, VT_DISPATCH, {}, [](DispCall& c) {
            CComPtr<IDispatch> child;
            child.Attach(new Counter);
            c.Return(static_cast<IDispatch*>(child));
        });
    }
};

TEST(PageBridgeTest, ValuesKeepTheirKindAndContentBothWays)
{
    PageBridge bridge(nullptr);
    struct Case {
        const char* text;
        VARTYPE vt;
    };
    const Case cases[] = {
        {"u", VT_EMPTY},          {"z", VT_NULL},        {"b1", VT_BOOL},         {"b0", VT_BOOL},
        {"n2:42", VT_I4},         {"n2:-7", VT_I4},      {"n3:1.5", VT_R8},       {"n11:12345678901", VT_R8},
        {"s0:", VT_BSTR},         {"s5:a;b:c", VT_BSTR}, {"s3:1:2", VT_BSTR},     {"d13:1700000000000", VT_DATE},
    };
    for (const Case& c : cases) {
        const std::u16string text = U16(c.text);
        size_t pos = 0;
        CComVariant v;
        ASSERT_TRUE(bridge.DecodeValue(text, pos, &v)) << c.text;
        EXPECT_EQ(pos, text.size()) << c.text;
        EXPECT_EQ(v.vt, c.vt) << c.text;
        std::u16string back;
        bridge.EncodeValue(v, back);
        EXPECT_EQ(U8(back), c.text) << "round trip of " << c.text;
    }
    // Several values read one after the other.
    const std::u16string run = u"s3:abcn1:5b1u";
    size_t pos = 0;
    int count = 0;
    for (; pos < run.size(); ++count) {
        CComVariant v;
        ASSERT_TRUE(bridge.DecodeValue(run, pos, &v));
    }
    EXPECT_EQ(count, 4);
    // A text whose characters are outside ASCII counts them as the page does.
    CComVariant accented;
    accented.vt = VT_BSTR;
    accented.bstrVal = SysAllocString(u"\u00e9t\u00e9");
    std::u16string out;
    bridge.EncodeValue(accented, out);
    EXPECT_EQ(out, u"s3:\u00e9t\u00e9");
}

TEST(PageBridgeTest, MalformedValuesAreRefused)
{
    PageBridge bridge(nullptr);
    for (const char* bad : {"", "x", "b", "b2", "n", "n2", "n2:4", "n99:1", "s5:abc", "nx:1", "n1:x", "o", "o7",
                            "o7;", "d3:abc", "s-1:",
                            // DOM nodes: no rows, missing rows, a name that is no text, a
                            // parent or sibling past the rows.
                            "x0;", "x1;", "x2;0;s1:a0;0;", "x1;0;n1:50;0;", "x1;0;s1:a2;0;", "x1;0;s1:a0;2;"}) {
        size_t pos = 0;
        CComVariant v;
        EXPECT_FALSE(bridge.DecodeValue(U16(bad), pos, &v)) << bad;
    }
}

// A DOM node comes as a table of rows; the node answers the XML node
// interface from it, and rows that name each other in a circle (which no
// page's DOM gives) hold nothing alive.
TEST(PageBridgeTest, ADomNodeAnswersAsAnXmlNodeFromItsRows)
{
    PageBridge bridge(nullptr);
    const std::u16string text = u"x4;3;s1:b2;0;5;s4:root3;4;7;s9:#document0;0;8;s3:xml3;0;";
    size_t pos = 0;
    CComVariant v;
    ASSERT_TRUE(bridge.DecodeValue(text, pos, &v));
    EXPECT_EQ(pos, text.size());
    ASSERT_EQ(v.vt, VT_DISPATCH);
    CComPtr<IXMLDOMNode> node;
    ASSERT_EQ(v.pdispVal->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node)), S_OK);
    auto name = [](IXMLDOMNode* n) {
        BSTR b = nullptr;
        EXPECT_EQ(n->get_nodeName(&b), S_OK);
        std::string s = U8(b ? b : u"");
        SysFreeString(b);
        return s;
    };
    EXPECT_EQ(name(node), "b");
    CComPtr<IXMLDOMNode> root, document, declaration, none;
    ASSERT_EQ(node->get_parentNode(&root), S_OK);
    EXPECT_EQ(name(root), "root");
    EXPECT_EQ(node->get_previousSibling(&none), S_FALSE);
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(root->get_parentNode(&document), S_OK);
    EXPECT_EQ(name(document), "#document");
    EXPECT_EQ(document->get_parentNode(&none), S_FALSE);
    ASSERT_EQ(root->get_previousSibling(&declaration), S_OK);
    EXPECT_EQ(name(declaration), "xml");
    // Without a page the node's other members are refused, not crashed on.
    LPOLESTR member[] = {const_cast<LPOLESTR>(u"tagName")};
    DISPID id = 0;
    ASSERT_EQ(node->GetIDsOfNames(IID_NULL, member, 1, 0, &id), S_OK);
    DISPPARAMS params{};
    CComVariant result;
    EXPECT_TRUE(FAILED(node->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &params, &result, nullptr, nullptr)));

    const std::u16string circle = u"x2;0;s1:a2;2;1;s1:b1;1;";
    pos = 0;
    CComVariant a;
    ASSERT_TRUE(bridge.DecodeValue(circle, pos, &a));
    CComPtr<IXMLDOMNode> walk;
    ASSERT_EQ(a.pdispVal->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&walk)), S_OK);
    for (int i = 0; i < 5; ++i) {
        CComPtr<IXMLDOMNode> up;
        ASSERT_EQ(walk->get_parentNode(&up), S_OK);
        EXPECT_EQ(name(up), i % 2 ? "a" : "b");
        walk = up;
    }
}

TEST(PageBridgeTest, APageReadsWritesAndCallsTheProgramsObjects)
{
    PageBridge bridge(nullptr);
    CComPtr<IDispatch> counter;
    auto* object = new Counter;
    counter.Attach(object);
    bridge.SetExternal(counter);
    struct Case {
        const char* request;
        const char* answer;
    };
    const Case cases[] = {
        {"g0;s5:value", "vn1:0"},
        {"p0;s5:valuen1:7", "vu"},
        {"g0;s5:value", "vn1:7"},
        {"g0;s4:type", "vs7:Counter"},
        // A method is told apart: the page makes a function of it.
        {"g0;s3:add", "m"},
        {"c0;s3:add2;n1:3s2:hi", "vn2:10"},
        {"c0;s4:fail0;", "eThe counter refuses."},
        // The object handed out is the same object under a handle.
        {"c0;s4:self0;", "vo0;"},
        {"g0;s7:missing", "eObject doesn't support this property or method: missing"},
    };
    for (const Case& c : cases) EXPECT_EQ(U8(bridge.Answer(U16(c.request))), c.answer) << c.request;
    EXPECT_EQ(object->value, 10);
    EXPECT_EQ(object->lastText, u"hi");
}

TEST(PageBridgeTest, RequestsAPageCouldForgeAreRefused)
{
    PageBridge bridge(nullptr);
    CComPtr<IDispatch> counter;
    counter.Attach(new Counter);
    bridge.SetExternal(counter);
    for (const char* bad : {"", "q0;s5:value", "g9;s5:value", "g0;n1:1", "g0;s5:valuez", "c0;s3:add99;",
                            "c0;s3:add2;n1:3", "p0;s5:value", "g0", "gx;s5:value", "c0;s3:add1;o42;"}) {
        const std::string answer = U8(bridge.Answer(U16(bad)));
        ASSERT_FALSE(answer.empty()) << bad;
        EXPECT_EQ(answer[0], 'e') << bad << " -> " << answer;
    }
    // Once the page is replaced, the objects it was handed are gone; the
    // external object stays.
    EXPECT_EQ(U8(bridge.Answer(u"c0;s5:child0;")), "vo1;");
    EXPECT_EQ(U8(bridge.Answer(u"g1;s4:type")), "vs7:Counter");
    bridge.Reset();
    EXPECT_EQ(U8(bridge.Answer(u"g1;s4:type")), "eThe object is gone");
    EXPECT_EQ(U8(bridge.Answer(u"g0;s4:type")), "vs7:Counter");
}

// A page's uncaught error reaches the program with the local path of a
// "file:" page (its anchor and query left off) or the address of another,
// its line and its message; a report that lies about its parts is refused
// and tells nothing.
TEST(PageBridgeTest, APagesErrorReportsReachTheProgram)
{
    PageBridge bridge(nullptr);
    std::vector<std::string> told;
    bridge.onPageError = [&](const std::u16string& where, int line, const std::u16string& message) {
        told.push_back(U8(where) + "|" + std::to_string(line) + "|" + U8(message));
    };
    struct Case {
        const char* report;
        const char* told; // null: refused
    };
    const Case cases[] = {
        {"rs31:file:///tmp/my%20pages/a.html#xn1:7s4:boom", "/tmp/my pages/a.html|7|boom"},
        {"rs18:http://host/b.htmln1:0s3:bad", "http://host/b.html|0|bad"},
        {"rs18:http://host/b.htmln2:-5s3:bad", "http://host/b.html|0|bad"},
        {"rs1:xn1:3s3:bad", "x|3|bad"},
        {"rs18:http://host/b.htmls1:3s3:bad", nullptr},
        {"rs18:http://host/b.htmln1:3", nullptr},
        {"rs99:http://host/b.htmln1:3s3:bad", nullptr},
        {"rn1:1n1:3s3:bad", nullptr},
        {"rs1:xn1:3s3:badz", nullptr},
        {"r", nullptr},
    };
    for (const Case& c : cases) {
        told.clear();
        const std::string answer = U8(bridge.Answer(U16(c.report)));
        if (c.told) {
            EXPECT_EQ(answer, "vu") << c.report;
            EXPECT_EQ(told, std::vector<std::string>{c.told}) << c.report;
        } else {
            EXPECT_EQ(answer, "eBad request") << c.report;
            EXPECT_TRUE(told.empty()) << c.report;
        }
    }
}

} // namespace
