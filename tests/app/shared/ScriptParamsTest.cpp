/*
 * Pins down how script arguments held in VARIANTs become integers, booleans, strings and program
 * objects, and how results are put back into VARIANTs. Small builders make the input values; the
 * tests pass them to the conversion routines and compare either the result or the text of the
 * DispatchException raised. The object tests use command targets with automation as well as a
 * DispatchObject whose `type` property leaves its owner in g_pLastTypedObject. A test that builds
 * a value holding a BSTR owns that string.
 */
#include "app/shared/ScriptParams.h"

#include "platform/base/CObject.h"
#include "platform/com/DispatchObject.h"
#include "platform/mfc/CCmdTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The BSTR belongs to the caller, who frees it with VariantClear; the values from Int hold nothing
// that needs freeing.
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

// Sets the type tag and no value, so a test that asks for a pointer type such as VT_BSTR or
// VT_DISPATCH fills in the pointer itself before use.
VARIANT Typed(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = vt;
    return v;
}

// Turns a raise into text that can be compared. A normal return gives the marker string, which
// matches no expected message, so a routine that fails to raise shows up as a mismatch. Exceptions
// of other types pass through and fail the test.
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
    // Automation marks an argument the script left out with VT_ERROR. It gets the "Invalid
    // parameter" message, while a value that is present but not convertible gets the conversion
    // message.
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
    // An empty value counts as 0 here, and only VT_ERROR brings in the default 9; VariantToInt
    // above takes the default for VT_EMPTY too.
    EXPECT_EQ(OptionalIntParam(empty, 9), 0);
    EXPECT_EQ(OptionalIntParam(err, 9), 9);
    EXPECT_EQ(IntFromVariant(empty), -1);
    // The default loses whenever the value converts: 2 is true against a default of false, and 0
    // is false against a default of true.
    EXPECT_TRUE(VariantToBool(two, false));
    EXPECT_FALSE(VariantToBool(zero, true));
    EXPECT_EQ(StringFromVariant(Int(3), u"d"), u"3");
    EXPECT_EQ(StringFromVariant(null, u"d"), u"d");
}

// An object that names itself through `type`, as a wrapped program object does.
class Named : public DispatchObject {
public:
    // Keeps a plain pointer to the object, so that object has to outlive every read of `type`.
    explicit Named(CObject* self) : self_(self)
    {
        // The returned text matters less than the side effect: self_ is the only link from this
        // dispatch to its object, and the getter hands it over through g_pLastTypedObject.
        Table().Property(u"type", 1, VT_BSTR, [this](DispCall& c) {
            std::this_thread::yield(); // widen the window a shared global would race in
            g_pLastTypedObject = self_;
            std::this_thread::yield();
            c.Return(u"Thing");
        });
    }
    CObject* self_;
};

// Four threads each ask 2000 times for their own object. If they shared one global, a getter on
// one thread could overwrite the pointer another thread is about to read, and DispatchToObject
// would return the wrong object.
TEST(ScriptParams, DispatchToObjectKeepsScriptThreadsApart)
{
    struct Obj : CObject {};
    // Sized once and never grown, so the element addresses given to the threads stay valid until
    // they are joined.
    std::vector<Obj> objects(4);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (auto& o : objects) {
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
    // This dispatch has no `type` property, so nothing names an object and the result is null.
    auto* foreign = new DispatchObject();
    EXPECT_EQ(DispatchToObject(foreign), nullptr);
    foreign->Release();
}

// Program objects as scripts hold them: command targets with automation.
class CXDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CXDocument)
public:
    // GetIDispatch needs automation switched on first, which is why the constructor does it.
    CXDocument() { EnableAutomation(); }
};
IMPLEMENT_DYNAMIC(CXDocument, CCmdTarget)
class CXEditor : public CCmdTarget {
    DECLARE_DYNAMIC(CXEditor)
public:
    CXEditor() { EnableAutomation(); }
};
IMPLEMENT_DYNAMIC(CXEditor, CCmdTarget)

TEST(ScriptParams, TextRoutinesTakeOnlyWhatTheirTableAllows)
{
    VARIANT bstr = Str(u"t\u00e9xt"), three = Int(3), empty = Typed(VT_EMPTY), err = Typed(VT_ERROR),
            null = Typed(VT_NULL);
    VARIANT nullBstr = Typed(VT_BSTR); // a null BSTR is the empty string
    nullBstr.bstrVal = nullptr;
    struct Case {
        const char* name;
        VARIANT* value;
        std::u16string string;    // StringFromVariant with default "d"
        std::u16string bstr;      // BstrFromVariant
        std::string narrow;       // NarrowStringFromVariant with default "n"
    } cases[] = {
        {"bstr", &bstr, u"t\u00e9xt", u"t\u00e9xt", "t\xc3\xa9xt"},
        {"number", &three, u"3", u"", "3"},
        {"empty", &empty, u"d", u"", "n"},
        {"missing", &err, u"d", u"", "n"},
        {"null", &null, u"d", u"", "n"},
        {"null bstr", &nullBstr, u"", u"", ""},
    };
    for (auto& k : cases) {
        EXPECT_EQ(StringFromVariant(*k.value, u"d"), k.string) << k.name;
        // Old text goes in first, so a case that leaves the output untouched is caught.
        std::u16string out = u"old";
        EXPECT_EQ(&StringFromOptionalVariant(*k.value, u"d", out), &out) << k.name;
        EXPECT_EQ(out, k.string) << k.name;
        // BstrFromVariant converts nothing: the number 3 gives an empty string here, while
        // StringFromVariant gives "3".
        EXPECT_EQ(BstrFromVariant(*k.value), k.bstr) << k.name;
        // The narrow form is UTF-8, so U+00E9 comes out as the two bytes C3 A9.
        EXPECT_EQ(NarrowStringFromVariant(*k.value, "n"), k.narrow) << k.name;
    }
    // A null default acts as the empty string in both the wide and the narrow routine.
    EXPECT_EQ(StringFromVariant(empty, nullptr), u"");
    EXPECT_EQ(NarrowStringFromVariant(empty, nullptr), "");
    VariantClear(&bstr);
}

TEST(ScriptParams, ResultBuildersNeverGiveNullAndSettersClearFirst)
{
    BSTR b = AllocBstr(u"abc");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    SysFreeString(b);
    // Empty text still has to give an allocated BSTR, and so does the null pointer passed to
    // AnsiToBstr below.
    b = AllocBstr(u"");
    ASSERT_NE(b, nullptr);
    SysFreeString(b);
    b = AnsiToBstr("plain");
    EXPECT_EQ(std::u16string(b), u"plain");
    SysFreeString(b);
    b = AnsiToBstr(nullptr);
    EXPECT_NE(b, nullptr);
    SysFreeString(b);

    VARIANT v;
    VariantInit(&v);
    SetVariantString(v, u"s");
    EXPECT_EQ(V_VT(&v), VT_BSTR);
    EXPECT_EQ(std::u16string(v.bstrVal), u"s");
    SetVariantInt(v, -4); // frees the string (the leak check would see it otherwise)
    EXPECT_EQ(V_VT(&v), VT_I4);
    EXPECT_EQ(v.lVal, -4);
    // Any nonzero input is stored as VARIANT_TRUE, which is -1, so the 2 does not survive as such.
    SetVariantBool(v, 2);
    EXPECT_EQ(V_VT(&v), VT_BOOL);
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);
    SetVariantBool(v, false);
    EXPECT_EQ(v.boolVal, VARIANT_FALSE);
}

TEST(ScriptParams, ObjectsAreFoundDirectlyByReferenceAndByClass)
{
    auto* editor = new CXEditor;
    // FALSE means no reference is added, so `d` is borrowed. The VARIANTs built from it are
    // bitwise copies without references either, and clearing one would release a reference this
    // test does not hold.
    IDispatch* d = editor->GetIDispatch(FALSE);
    VARIANT direct = Typed(VT_DISPATCH);
    direct.pdispVal = d;
    VARIANT inner = direct;
    // The two by-reference forms point at the locals `inner` and `held`, which must stay in scope
    // while the cases run.
    VARIANT refVariant = Typed(VT_BYREF | VT_VARIANT);
    refVariant.pvarVal = &inner;
    IDispatch* held = d;
    VARIANT refDispatch = Typed(VT_BYREF | VT_DISPATCH);
    refDispatch.ppdispVal = &held;
    VARIANT number = Int(1), nothing = Typed(VT_DISPATCH);
    nothing.pdispVal = nullptr;

    struct Case {
        const char* name;
        VARIANT* value;
        bool found;
    } cases[] = {
        {"dispatch", &direct, true},
        {"by-reference variant", &refVariant, true},
        {"by-reference dispatch", &refDispatch, true},
        {"number", &number, false},
        {"null dispatch", &nothing, false},
    };
    for (auto& k : cases) {
        EXPECT_EQ(VariantToObject(*k.value, RUNTIME_CLASS(CXEditor)), k.found ? editor : nullptr) << k.name;
        // A base class of the object is accepted too, while the unrelated CXDocument below gives
        // null even where an object is present.
        EXPECT_EQ(VariantToObject(*k.value, RUNTIME_CLASS(CCmdTarget)), k.found ? editor : nullptr) << k.name;
        EXPECT_EQ(VariantToObject(*k.value, RUNTIME_CLASS(CXDocument)), nullptr) << k.name;
        EXPECT_EQ(VariantToDispatch(*k.value), k.found ? d : nullptr) << k.name;
    }
    EXPECT_EQ(DispatchToObject(d), editor);
    EXPECT_EQ(GetObjectParam(direct, u"e", u"m", RUNTIME_CLASS(CXEditor)), editor);
    // The message names the class without its CX prefix, so CXDocument is reported as Document. An
    // object of the wrong class and a plain number give the same text.
    EXPECT_EQ(RaisedText([&] { GetObjectParam(direct, u"doc", u"save", RUNTIME_CLASS(CXDocument)); }),
              u"Invalid parameter doc in call to save. Expected Document object.");
    EXPECT_EQ(RaisedText([&] { GetObjectParam(number, u"doc", u"save", RUNTIME_CLASS(CXDocument)); }),
              u"Invalid parameter doc in call to save. Expected Document object.");
    // Drops the reference that `new` created; `d` and the VARIANTs holding it must not be used
    // afterwards.
    editor->ExternalRelease();
}

} // namespace
