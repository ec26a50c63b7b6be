// Script properties: how a new value is coerced to the declared type, how a
// value is shown, what an editor's change records, the handler names that
// keypaths give, the owner check, the live-property registry and the stored
// form read back.
#include "scriptobjects/data/CXProperty.h"

#include "platform/base/utf.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "tests/app/shared/ScriptValueCalls.h"

#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using script_values::ScriptRun;

// Checks CXProperty from two sides: directly through its C++ calls, and through JScript that sees
// the same object as p by way of its IDispatch. Most tests walk a table of cases, wrap a new
// property in Held and compare what comes back as text. The VARIANTs of the tables belong to the
// test, which clears them once the cases have run. The last tests release properties themselves,
// because they check lifetime or own an object that an archive created.
VARIANT Text(const char16_t* text) { return dispatch_calls::Str(text); }
VARIANT Int(LONG n) { return dispatch_calls::Int(n); }

// "type:text" of a value.
std::string Shown(const VARIANT& value)
{
    VARIANT text;
    VariantInit(&text);
    std::string out = std::to_string(value.vt) + ":";
    // Booleans are answered before the conversion, since VariantChangeType without flags would
    // turn true into "-1". Returning here skips VariantClear, which is fine as text is still
    // empty.
    if (value.vt == VT_BOOL) return out + (value.boolVal ? "true" : "false");
    // If the value has no text form, only the type and the colon remain. A null BSTR is a legal
    // empty string, so it is tested before it is read.
    if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)) && text.bstrVal)
        out += vesk::Utf16ToUtf8(text.bstrVal);
    VariantClear(&text);
    return out;
}

// A property with the options and the value; its one reference goes with the holder.
struct Held {
    CXProperty* property;
    Held(DWORD options, const VARIANT& value, LPCTSTR format = u"%s", LPCTSTR keypath = u"tool\\build\\level")
        : property(new CXProperty(keypath, value, u"cookie", u"", CXProperty::kTool, options, format))
    {
    }
    // GetIDispatch(FALSE) adds no reference, so this Release gives up the one the constructor
    // left. The property goes through its count rather than through delete, as scripts may have
    // held references too.
    ~Held() { property->GetIDispatch(FALSE)->Release(); }
    CXProperty* operator->() const { return property; }
};

TEST(PropertyValue, ANewValueTakesTheDeclaredType)
{
    // The stored texts begin with the VARIANT type: 3 is VT_I4, 5 is VT_R8, 8 is VT_BSTR and 11 is
    // VT_BOOL. Text "12" under IS_INTEGER therefore ends as "3:12", while the same text without a
    // type option stays "8:12".
    const struct Case {
        DWORD options;
        VARIANT value;
        const char* stored;
    } cases[] = {
        {CXProperty::IS_BOOLEAN, Text(u"true"), "11:true"},
        {CXProperty::IS_BOOLEAN, Text(u"TRUE"), "11:false"}, // only the exact word
        {CXProperty::IS_BOOLEAN, Text(u"yes"), "11:false"},
        {CXProperty::IS_INTEGER, Text(u"12"), "3:12"},
        {CXProperty::IS_INTEGER, Text(u"abc"), "8:abc"}, // a failed conversion keeps the text
        {CXProperty::IS_REAL, Text(u"2.5"), "5:2.5"},
        {CXProperty::IS_STRING, Text(u"12"), "8:12"},
        {0, Text(u"12"), "8:12"},
        {CXProperty::IS_INTEGER, Int(7), "3:7"},
        // The first type bit in the order boolean, integer, real, date decides.
        {CXProperty::IS_INTEGER | CXProperty::IS_BOOLEAN, Text(u"true"), "11:true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.value) + " options " + std::to_string(c.options));
        VARIANT none;
        VariantInit(&none);
        // The property starts empty, so whatever type is found afterwards comes from SetValue
        // alone.
        Held held(c.options, none);
        EXPECT_TRUE(held->SetValue(c.value));
        // GetValue hands out a value that the caller has to clear.
        VARIANT stored = held->GetValue();
        EXPECT_EQ(Shown(stored), c.stored);
        VariantClear(&stored);
    }
    // The strings are freed in a second pass, because each case still reads its value while it
    // runs.
    for (const Case& c : cases) VariantClear(const_cast<VARIANT*>(&c.value));
}

TEST(PropertyValue, TheDisplayTextFollowsTheFormat)
{
    VARIANT empty;
    VariantInit(&empty);
    VARIANT no;
    VariantInit(&no);
    // This value is a boolean by its own type. Its case gives no IS_BOOLEAN option, which shows
    // that the value's type alone is enough to get "false".
    no.vt = VT_BOOL;
    no.boolVal = VARIANT_FALSE;
    // The value's text replaces %s, so 5 with "%s ms" gives "5 ms", and an empty format shows the
    // value alone. A percent sign inside the value must come through as it is: "50%" in "[%s]"
    // gives "[50%]".
    const struct Case {
        DWORD options;
        VARIANT value;
        const char16_t* format;
        const char16_t* shown;
    } cases[] = {
        {0, Int(5), u"%s ms", u"5 ms"},
        {0, Int(5), u"Debug", u"Debug"}, // a format without %s stands for every value
        {0, Text(u"x"), u"", u"x"},
        {0, Text(u"50%"), u"[%s]", u"[50%]"},
        {CXProperty::IS_BOOLEAN, empty, u"%s", u"true"}, // an empty boolean counts as true
        {0, no, u"%s", u"false"},
        {CXProperty::IS_BOOLEAN, Int(0), u"%s", u"false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.shown));
        Held held(c.options, c.value, c.format);
        EXPECT_EQ(held->FormatValue(), CString(c.shown));
    }
    for (const Case& c : cases) VariantClear(const_cast<VARIANT*>(&c.value));
}

TEST(PropertyValue, AnEditorsChangeIsTheUsersAtTheEditorsLevel)
{
    VARIANT one = Int(1);
    Held source(0, one);
    VariantClear(&one);
    {
        // This first script records the state before the change: owner 1, as Held passes kTool,
        // and no user-set bit 0x20. Without it the checks below could pass on a property that had
        // these from the start.
        ScriptRun run(u"JScript");
        run.Add(u"p", source->GetIDispatch(FALSE));
        ASSERT_TRUE(run.Run(u"if (p.type != 'Property' || p.owner != 1 || p.hasOption(0x20)) throw 'fresh';"));
    }
    VARIANT two = Text(u"2");
    // One call changes four things: the value, the owner (kSolution reads back as 2), the display
    // format (from "%s" to "fast") and the user-set option.
    EXPECT_TRUE(source->SetValueFromEditor(two, CXProperty::kSolution, u"fast"));
    VariantClear(&two);
    ScriptRun run(u"JScript");
    run.Add(u"p", source->GetIDispatch(FALSE));
    EXPECT_TRUE(run.Run(u"if (!p.hasOption(0x20)) throw 'not user set';"
                        u"if (p.owner != 2) throw 'owner ' + p.owner;"
                        u"if (p.valueFormat != 'fast') throw 'format ' + p.valueFormat;"
                        u"if (p.value != '2') throw 'value ' + p.value;"))
        << (run.errors.empty() ? "" : vesk::Utf16ToUtf8(run.errors.back()));
}

TEST(PropertyMembers, OwnerCodesOutsideTheLevelsAreRefused)
{
    VARIANT none;
    VariantInit(&none);
    Held held(0, none);
    // The valid codes are 1 to 3, so 0 and 4 are the nearest values outside on either side. Each
    // code gets its own ScriptRun, so the last error belongs to that code.
    for (int owner : {0, 4, -1}) {
        ScriptRun run(u"JScript");
        run.Add(u"p", held->GetIDispatch(FALSE));
        EXPECT_FALSE(run.Run(u"p.owner = " + vesk::Utf8ToUtf16(std::to_string(owner)) + u";"));
        ASSERT_FALSE(run.errors.empty());
        EXPECT_NE(run.errors.back().find(u"Invalid owner code."), std::u16string::npos);
    }
    ScriptRun run(u"JScript");
    run.Add(u"p", held->GetIDispatch(FALSE));
    // 0x1100 holds two bits, 0x1000 and 0x100; taking away 0x100 must leave 0x1000 set. The
    // backslashes are halved twice, by C++ and then by JScript, so getProperty receives one
    // backslash and x.
    EXPECT_TRUE(run.Run(u"p.owner = 3; p.addOption(0x1100); p.removeOption(0x100);"
                        u"if (p.owner != 3 || !p.hasOption(0x1000) || p.hasOption(0x100)) throw 'members';"
                        u"if (p.getProperty('\\\\x') !== undefined) throw 'a property without a tree found one';"));
}

TEST(PropertyHandlers, FunctionNamesComeFromTheLastName)
{
    VARIANT none;
    VariantInit(&none);
    // The function name is the handler's name plus the last part of the keypath, with its first
    // letter raised and an index cut off. For "javac\build\define[2]" the last part is
    // "define[2]", which becomes "Define" and gives "OnInitDefine". A leading digit stays as it
    // is.
    const struct Case {
        const char16_t* keypath;
        const char16_t* handler;
        const char16_t* function;
    } cases[] = {
        {u"javac\\build\\targets", u"OnInit", u"OnInitTargets"},
        {u"javac\\build\\buildName", u"OnValidate", u"OnValidateBuildName"},
        {u"javac\\build\\define[2]", u"OnInit", u"OnInitDefine"},
        {u"javac\\tool\\Upper", u"OnSet", u"OnSetUpper"},
        {u"javac\\tool\\1st", u"OnEdit", u"OnEdit1st"},
        {u"javac", u"OnInit", u""}, // a keypath without "\" has no handlers
    };
    for (const Case& c : cases) {
        Held held(0, none, u"%s", c.keypath);
        EXPECT_EQ(held->HandlerFunctionName(c.handler), CString(c.function)) << vesk::Utf16ToUtf8(c.keypath);
    }
    // Such a keypath runs nothing, whatever its options ask for.
    Held lone(CXProperty::ON_INIT | CXProperty::ON_SET | CXProperty::ON_VALIDATE, none, u"%s", u"javac");
    VARIANT result;
    VariantInit(&result);
    // A false return must also leave the result untouched, so a caller can tell "no handler ran"
    // from a handler that returned something.
    EXPECT_FALSE(lone->RunHandler(u"OnInit", none, result));
    EXPECT_EQ(result.vt, VT_EMPTY);
}

TEST(PropertyLife, TheRegistryKnowsOnlyLiveProperties)
{
    VARIANT none;
    VariantInit(&none);
    auto* property = new CXProperty;
    // The duplicate is registered on its own and has its own reference, so releasing the original
    // must not take it out of the registry.
    CXProperty* copy = property->Duplicate();
    EXPECT_TRUE(CXProperty::IsLive(property));
    EXPECT_TRUE(CXProperty::IsLive(copy));
    property->GetIDispatch(FALSE)->Release();
    // The object is gone by now and the pointer serves only as an address, so IsLive has to look
    // it up without reading through it.
    EXPECT_FALSE(CXProperty::IsLive(property));
    EXPECT_TRUE(CXProperty::IsLive(copy));
    copy->GetIDispatch(FALSE)->Release();
    EXPECT_FALSE(CXProperty::IsLive(copy));
    EXPECT_FALSE(CXProperty::IsLive(nullptr));
}

TEST(PropertyLife, TheStoredFormReadsBack)
{
    VARIANT value = Int(42);
    Held held(CXProperty::IS_INTEGER | CXProperty::USER_SET, value, u"%s ms", u"javac\\build\\level");
    VariantClear(&value);
    {
        // The script sets members that the constructor was not given or was given differently: the
        // cookie changes from "cookie" to "c1" and the owner from 1 to 3. Values read back can
        // then not be mistaken for the constructor's.
        ScriptRun run(u"JScript");
        run.Add(u"p", held->GetIDispatch(FALSE));
        ASSERT_TRUE(run.Run(u"p.cookie = 'c1'; p.inheritKeypath = 'base\\\\level'; p.owner = 3; p.data = 'extra';"));
    }
    CMemFile file;
    {
        // The storing archive has its own block because CArchive buffers its output; its
        // destructor flushes the rest into the file, which must happen before the file is read.
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(held.property);
    }
    // Writing left the position at the end, so loading from there would find nothing.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    // ReadObject creates a second property, separate from the held one. The test owns its
    // reference and releases it at the end.
    auto* read = dynamic_cast<CXProperty*>(ar.ReadObject(RUNTIME_CLASS(CXProperty)));
    ASSERT_NE(read, nullptr);
    ScriptRun run(u"JScript");
    run.Add(u"p", read->GetIDispatch(FALSE));
    // The value is compared with !==, so it must come back as the number 42; the text "42" would
    // fail.
    EXPECT_TRUE(run.Run(u"if (p.keypath != 'javac\\\\build\\\\level' || p.cookie != 'c1' || p.owner != 3) throw 'texts';"
                        u"if (p.value !== 42 || p.data != 'extra' || p.valueFormat != '%s ms') throw 'values';"
                        u"if (!p.hasOption(0x20000) || !p.hasOption(0x20)) throw 'options';"))
        << (run.errors.empty() ? "" : vesk::Utf16ToUtf8(run.errors.back()));
    read->GetIDispatch(FALSE)->Release();
}

} // namespace
