// The named script objects and the debugger found among them: values kept as
// copies under a name, replaced and removed with their references let go, and
// only an object of the debugger family answering to "Debugger".
#include "app/shared/CXDebugger.h"

#include "app/shared/CXRange.h"
#include "app/shared/NamedScriptObjects.h"

#include <gtest/gtest.h>

namespace {

// A debugger that tells when it goes.
class CountedDebugger : public CXDebugger {
public:
    explicit CountedDebugger(bool& gone) : m_gone(gone) { m_gone = false; }
    ~CountedDebugger() override { m_gone = true; }
    bool& m_gone;
};

TEST(NamedScriptObjectsTest, ValuesAreCopiesReplacedAndRemovedByName)
{
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"first");
    SetNamedScriptObject(u"Thing", &text);
    VariantClear(&text); // the table holds its own copy
    VARIANT out;
    ASSERT_TRUE(GetNamedScriptObject(u"Thing", out));
    ASSERT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(out.bstrVal), u"first");
    VariantClear(&out);
    EXPECT_FALSE(GetNamedScriptObject(u"thing", out)) << "names are exact";
    EXPECT_EQ(out.vt, VT_EMPTY);
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 7;
    SetNamedScriptObject(u"Thing", &number);
    ASSERT_TRUE(GetNamedScriptObject(u"Thing", out));
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 7);
    VARIANT empty;
    VariantInit(&empty);
    SetNamedScriptObject(u"Thing", &empty);
    EXPECT_FALSE(GetNamedScriptObject(u"Thing", out));
    SetNamedScriptObject(u"Never", nullptr);
    EXPECT_FALSE(GetNamedScriptObject(u"Never", out));
}

TEST(CXDebuggerTest, OnlyADebuggerEnteredAsDebuggerIsFoundAndTheTableKeepsIt)
{
    EXPECT_EQ(CXDebugger::FindNamed(), nullptr);
    // Another object or a plain value under the name is no debugger.
    CXRange* range = new CXRange(0, 0, 0, 0);
    VARIANT others[2];
    others[0].vt = VT_DISPATCH;
    others[0].pdispVal = range->GetIDispatch(FALSE);
    others[1].vt = VT_BSTR;
    others[1].bstrVal = SysAllocString(u"Debugger");
    for (VARIANT& other : others) {
        SetNamedScriptObject(u"Debugger", &other);
        EXPECT_EQ(CXDebugger::FindNamed(), nullptr) << other.vt;
        VariantClear(&other);
    }
    bool gone = false;
    auto* debugger = new CountedDebugger(gone);
    debugger->SetHandler(u"stepHandler", u"/tools/step.script");
    CXDebugger::SetNamed(debugger);
    debugger->ExternalRelease(); // the creator's reference
    EXPECT_FALSE(gone) << "the table keeps the object";
    CXDebugger* found = CXDebugger::FindNamed();
    ASSERT_EQ(found, debugger);
    EXPECT_EQ(found->GetHandler(u"stepHandler"), CString(u"/tools/step.script"));
    EXPECT_EQ(found->GetHandler(u"continueHandler"), CString());
    CXDebugger::SetNamed(nullptr);
    EXPECT_TRUE(gone) << "removing the entry lets the object go";
    EXPECT_EQ(CXDebugger::FindNamed(), nullptr);
}

} // namespace
