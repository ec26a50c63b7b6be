// Engines by language name and the error record engines hand to sites.
#include "platform/com/ComPtr.h"
#include "platform/script/ScriptEngines.h"

#include <gtest/gtest.h>

namespace {

// The least engine: enough to tell which factory made it.
class FakeEngine final : public IActiveScript {
public:
    explicit FakeEngine(int tag) : tag(tag) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // Both accepted IDs share one object pointer, which works because IActiveScript is the
        // only base. A successful query adds a reference that the caller must release; any other
        // ID nulls the output and leaves the count alone.
        if (riid == IID_IUnknown || riid == IID_IActiveScript) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        const ULONG r = --refs;
        // The count is read into a local first, since no member may be touched once the object has
        // deleted itself.
        if (!r) delete this;
        return r;
    }
    // The script calls are stubs: the registry tests only create, identify and release an engine,
    // so nothing here needs a site or a state.
    HRESULT SetScriptSite(IActiveScriptSite*) override { return E_NOTIMPL; }
    HRESULT GetScriptSite(REFIID, void**) override { return E_NOTIMPL; }
    HRESULT SetScriptState(SCRIPTSTATE) override { return E_NOTIMPL; }
    HRESULT GetScriptState(SCRIPTSTATE*) override { return E_NOTIMPL; }
    HRESULT Close() override { return S_OK; }
    HRESULT AddNamedItem(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    HRESULT AddTypeLib(REFGUID, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT GetScriptDispatch(LPCOLESTR, IDispatch**) override { return E_NOTIMPL; }
    HRESULT GetCurrentScriptThreadID(SCRIPTTHREADID*) override { return E_NOTIMPL; }
    HRESULT GetScriptThreadID(DWORD, SCRIPTTHREADID*) override { return E_NOTIMPL; }
    HRESULT GetScriptThreadState(SCRIPTTHREADID, SCRIPTTHREADSTATE*) override { return E_NOTIMPL; }
    HRESULT InterruptScriptThread(SCRIPTTHREADID, const EXCEPINFO*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IActiveScript**) override { return E_NOTIMPL; }
    int tag;

private:
    // Private, so an engine can't live on the stack or be deleted from outside; Release is the way
    // it ends.
    ~FakeEngine() = default;
    // Starts at 1 for the creator, so a factory can store a new engine without calling AddRef.
    ULONG refs = 1;
};

ScriptEngineFactory Fake(int tag)
{
    // The tag is captured by value because the registry calls the factory after Fake has returned.
    return [tag](IActiveScript** out) {
        *out = new FakeEngine(tag);
        return S_OK;
    };
}

TEST(ScriptEngineRegistry, NamesCompareWithoutCaseAndRegisteredEnginesWin)
{
    ASSERT_EQ(RegisterScriptEngine(u"TestLang", Fake(1)), S_OK);
    for (const char16_t* name : {u"TestLang", u"testlang", u"TESTLANG"}) {
        CComPtr<IActiveScript> engine;
        ASSERT_EQ(CreateScriptEngine(name, &engine), S_OK);
        // The downcast holds only because the factory registered under this name makes FakeEngine
        // objects.
        EXPECT_EQ(static_cast<FakeEngine*>(engine.Get())->tag, 1);
    }
    // Registering the name again replaces the factory.
    ASSERT_EQ(RegisterScriptEngine(u"TESTLANG", Fake(2)), S_OK);
    CComPtr<IActiveScript> engine;
    ASSERT_EQ(CreateScriptEngine(u"testLang", &engine), S_OK);
    EXPECT_EQ(static_cast<FakeEngine*>(engine.Get())->tag, 2);
    EXPECT_EQ(UnregisterScriptEngine(u"testlang"), S_OK);
    // The pointer still held the engine with tag 2 before this line, so the null expected next is
    // not just its starting value.
    EXPECT_EQ(CreateScriptEngine(u"TestLang", &engine), CO_E_CLASSSTRING);
    EXPECT_EQ(engine.Get(), nullptr);
}

TEST(ScriptEngineRegistry, BadRequestsFailCleanly)
{
    // A non-null marker that is never dereferenced: the null check after the failed lookup then
    // proves that the output was written.
    IActiveScript* engine = reinterpret_cast<IActiveScript*>(1);
    EXPECT_EQ(CreateScriptEngine(u"Klingon", &engine), CO_E_CLASSSTRING);
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(CreateScriptEngine(u"", &engine), CO_E_CLASSSTRING);
    // A null name is a bad argument, while the empty name above counts as an unknown language.
    // Registration refuses the empty name as a bad argument.
    EXPECT_EQ(CreateScriptEngine(nullptr, &engine), E_INVALIDARG);
    EXPECT_EQ(CreateScriptEngine(u"JScript", nullptr), E_POINTER);
    EXPECT_EQ(RegisterScriptEngine(u"", Fake(1)), E_INVALIDARG);
    EXPECT_EQ(RegisterScriptEngine(u"X", {}), E_INVALIDARG);
    // A failing factory leaves nothing behind.
    ASSERT_EQ(RegisterScriptEngine(u"Broken", [](IActiveScript** out) {
                  *out = new FakeEngine(3);
                  // Fails after storing an engine, so the null expected below can't come from a
                  // factory that left its output untouched.
                  return E_FAIL;
              }),
              S_OK);
    EXPECT_EQ(CreateScriptEngine(u"Broken", &engine), E_FAIL);
    EXPECT_EQ(engine, nullptr);
    // Registrations outlive the test body, so the name is removed here to keep it from later
    // tests.
    UnregisterScriptEngine(u"Broken");
}

TEST(ScriptErrorRecord, HandsOutCopiesOfWhatItWasGiven)
{
    EXCEPINFO info{};
    info.wCode = 1000;
    info.bstrSource = SysAllocString(u"Source");
    info.bstrDescription = SysAllocString(u"Went wrong");
    CComPtr<IActiveScriptError> error;
    ASSERT_EQ(CreateScriptError(info, 0x1234567890ull, 41, 7, u"  bad();", &error), S_OK);
    ExcepInfoClear(&info);  // the record holds its own strings

    EXCEPINFO got{};
    ASSERT_EQ(error->GetExceptionInfo(&got), S_OK);
    EXPECT_EQ(got.wCode, 1000);
    EXPECT_EQ(std::u16string(got.bstrDescription), u"Went wrong");
    EXPECT_EQ(std::u16string(got.bstrSource), u"Source");
    ExcepInfoClear(&got);
    DWORD context = 0;
    ULONG line = 0;
    LONG column = 0;
    ASSERT_EQ(error->GetSourcePosition(&context, &line, &column), S_OK);
    // The 32-bit call keeps the low half of the cookie: 0x1234567890 loses its top 0x12 and leaves
    // 0x34567890.
    EXPECT_EQ(context, 0x34567890u);
    EXPECT_EQ(line, 41u);
    EXPECT_EQ(column, 7);
    // The whole cookie, for hosts that pass an object pointer as the cookie.
    CComPtr<IActiveScriptError64> error64;
    ASSERT_EQ(error.QueryInterface(&error64), S_OK);
    DWORDLONG context64 = 0;
    ASSERT_EQ(error64->GetSourcePosition64(&context64, &line, &column), S_OK);
    EXPECT_EQ(context64, 0x1234567890ull);
    EXPECT_EQ(line, 41u);
    CComBSTR text;
    ASSERT_EQ(error->GetSourceLineText(&text), S_OK);
    // The two leading spaces must survive, as the line's text is kept untrimmed.
    EXPECT_EQ(text.View(), u"  bad();");
}

}  // namespace
