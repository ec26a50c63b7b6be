#include "platform/com/DispatchMember.h"

#include "platform/com/DispatchObject.h"

#include <gtest/gtest.h>

namespace {

// An object with a property and a method of two arguments that records their order.
class Sample : public DispatchObject {
public:
    Sample()
    {
        Table().Property(u"name", 1, VT_BSTR, [](DispCall& c) { c.Return(u"sample"); });
        Table().Method(u"join", 2, VT_BSTR, {DispParam{VT_BSTR}, DispParam{VT_I4}}, [](DispCall& c) {
            c.Return(std::u16string(c.ArgStr(0)) + u":" + std::u16string(1, static_cast<char16_t>(u'0' + c.ArgI4(1))));
        });
    }
};

// Members are found by name, read or called with the arguments in the
// order given; an unknown name or a missing object answers nothing.
TEST(DispatchMemberTest, AMemberIsReadOrCalledByNameWithItsArgumentsInOrder)
{
    CComPtr<Sample> sample;
    sample.Attach(new Sample);
    const CComVariant name = DispatchMember::Get(sample, u"name");
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(name.bstrVal), u"sample");
    const CComVariant joined = DispatchMember::Call(sample, u"join", {CComVariant(u"a"), CComVariant(LONG{7})});
    ASSERT_EQ(joined.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(joined.bstrVal), u"a:7");
    EXPECT_EQ(DispatchMember::Get(sample, u"missing").vt, VT_EMPTY);
    VARIANT result;
    EXPECT_EQ(DispatchMember::Invoke(nullptr, u"name", DISPATCH_PROPERTYGET, {}, &result), E_POINTER);
    EXPECT_EQ(result.vt, VT_EMPTY);
}

} // namespace
