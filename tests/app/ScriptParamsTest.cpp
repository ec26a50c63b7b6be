/*
 * Checks how script arguments held in VARIANTs become C++ values, and how a dispatch object is
 * traced back to the program object behind it. Small builders make the input values, and
 * RaisedText turns a thrown DispatchException into text that can be compared. The last test runs
 * lookups on several threads at once, since the answer passes through g_pLastTypedObject.
 */
#include "app/ScriptParams.h"

#include "platform/base/CObject.h"
#include "platform/com/DispatchObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The caller owns the allocated string and must release it with VariantClear.
VARIANT Str(const char16_t* s)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    v.bstrVal = SysAllocString(s);
    return v;
}

VARIANT Int(LONG i)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    v.lVal = i;
    return v;
}

// Sets the type tag alone, enough for kinds told apart by tag, such as VT_EMPTY or VT_ERROR.
VARIANT Typed(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = vt;
    return v;
}

// When nothing is thrown, the fixed text returned makes the caller's comparison fail.
std::u16string RaisedText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DispatchException& e) {
        EXPECT_EQ(e.code, 1000);
        return e.description;
    }
    return u"(nothing raised)";
}

TEST(ScriptParams, RaisingRoutinesGiveTheMessagesScriptsSee)
{
    VARIANT twelve = Str(u"12"), word = Str(u"abc"), missing = Typed(VT_ERROR);
    EXPECT_EQ(GetIntParam(twelve, u"n", u"f"), 12);
    EXPECT_EQ(RaisedText([&] { GetIntParam(word, u"n", u"f"); }),
              u"Cannot comvert parameter n in call to f to an integer");
    EXPECT_EQ(RaisedText([&] { GetIntParam(missing, u"n", u"f"); }), u"Invalid parameter n in call to f");
    EXPECT_EQ(RaisedText([&] { GetBoolParam(word, u"b", u"g"); }),
              u"Cannot comvert parameter b in call to g to a boolean");
    VARIANT three = Int(3);
    EXPECT_EQ(GetStringParam(three, u"s", u"h"), u"3");
    VariantClear(&twelve);
    VariantClear(&word);
}

TEST(ScriptParams, DefaultsStandForMissingOrUnconvertibleValues)
{
    VARIANT empty = Typed(VT_EMPTY), err = Typed(VT_ERROR), null = Typed(VT_NULL), two = Int(2), zero = Int(0);
    EXPECT_EQ(VariantToInt(empty, 9), 9);
    // An empty value counts as given and converts to 0; VT_ERROR marks a missing argument and
    // yields the default 9.
    EXPECT_EQ(OptionalIntParam(empty, 9), 0);
    EXPECT_EQ(OptionalIntParam(err, 9), 9);
    EXPECT_EQ(IntFromVariant(empty), -1);
    EXPECT_TRUE(VariantToBool(two, false));
    EXPECT_FALSE(VariantToBool(zero, true));
    EXPECT_EQ(StringFromVariant(Int(3), u"d"), u"3");
    EXPECT_EQ(StringFromVariant(null, u"d"), u"d");
}

// An object that names itself through `type`, as a wrapped program object does.
class Named : public DispatchObject {
public:
    explicit Named(CObject* self) : self_(self)
    {
        Table().Property(u"type", 1, VT_BSTR, [this](DispCall& c) {
            std::this_thread::yield(); // widen the window a shared global would race in
            g_pLastTypedObject = self_;
            std::this_thread::yield();
            c.Return(u"Thing");
        });
    }
    // Not owned; it must outlive this wrapper.
    CObject* self_;
};

TEST(ScriptParams, DispatchToObjectKeepsScriptThreadsApart)
{
    struct Obj : CObject {};
    std::vector<Obj> objects(4);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (auto& o : objects) {
        // Each thread looks up its own object, so a pointer left by another thread counts as
        // wrong.
        threads.emplace_back([&wrong, obj = static_cast<CObject*>(&o)] {
            auto* d = new Named(obj);
            for (int i = 0; i < 2000; i++)
                if (DispatchToObject(d) != obj)
                    ++wrong;
            d->Release();
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(DispatchToObject(nullptr), nullptr);
    // This object has no `type` property to name itself through, so the lookup gives null.
    auto* foreign = new DispatchObject();
    EXPECT_EQ(DispatchToObject(foreign), nullptr);
    foreign->Release();
}

} // namespace
