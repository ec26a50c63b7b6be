// The same loops in VBScript and in JScript: 1,000,000 integer additions and
// 100,000 string concatenations (target: VBScript within 3x of JScript).
#include "platform/com/ComPtr.h"
#include "platform/com/objbase.h"
#include "platform/script/ScriptEngines.h"

#include <benchmark/benchmark.h>

namespace {

// Hosts a script engine just far enough to time a piece of code in it. RunLoop creates the engine
// for a language, gives it this site, starts it and has it parse the same text once per iteration;
// the four benchmarks differ only in language and text. The site lives on RunLoop's stack with
// constant reference counts, so the engine must be closed before it goes.
class Site final : public IActiveScriptSite {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetLCID(LCID* lcid) override
    {
        *lcid = 0x409;
        return S_OK;
    }
    // No named items are offered, so the scripts can use only what the language itself provides.
    HRESULT GetItemInfo(LPCOLESTR, DWORD, IUnknown**, ITypeInfo**) override { return TYPE_E_ELEMENTNOTFOUND; }
    HRESULT GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    HRESULT OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT OnStateChange(SCRIPTSTATE) override { return S_OK; }
    HRESULT OnScriptError(IActiveScriptError*) override
    {
        ++errors;
        return S_OK;
    }
    HRESULT OnEnterScript() override { return S_OK; }
    HRESULT OnLeaveScript() override { return S_OK; }
    int errors = 0;
};

void RunLoop(benchmark::State& state, const char16_t* language, const char16_t* code)
{
    CoInitialize(nullptr);
    Site site;
    CComPtr<IActiveScript> engine;
    if (FAILED(CreateScriptEngine(language, &engine))) {
        state.SkipWithError("no engine");
        CoUninitialize();
        return;
    }
    CComPtr<IActiveScriptParse> parse;
    engine.QueryInterface(&parse);
    engine->SetScriptSite(&site);
    // Started before any text is parsed, so ParseScriptText runs the code at once and the loop
    // below times parsing and running together.
    engine->SetScriptState(SCRIPTSTATE_STARTED);
    // One engine serves all iterations and its globals persist, which is why each script sets t or
    // s afresh. The result isn't looked at; failures show in site.errors.
    for (auto _ : state) parse->ParseScriptText(code, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr);
    if (site.errors) state.SkipWithError("the script failed");
    engine->Close();
    engine.Release();
    CoUninitialize();
}

void BM_VBScriptAdditions(benchmark::State& state)
{
    // The total leaves the signed 32-bit range at i = 65,536 (2,147,450,880 + 65,536), so most
    // additions work on larger numbers.
    RunLoop(state, u"VBScript", u"Dim i, t\nt = 0\nFor i = 1 To 1000000\n t = t + i\nNext");
}
void BM_JScriptAdditions(benchmark::State& state)
{
    RunLoop(state, u"JScript", u"var t = 0; for (var i = 1; i <= 1000000; i++) t = t + i;");
}
void BM_VBScriptConcatenations(benchmark::State& state)
{
    // An engine that copies the whole string at each step would move about 5 billion characters in
    // all.
    RunLoop(state, u"VBScript", u"Dim i, s\ns = \"\"\nFor i = 1 To 100000\n s = s & \"x\"\nNext");
}
void BM_JScriptConcatenations(benchmark::State& state)
{
    RunLoop(state, u"JScript", u"var s = ''; for (var i = 1; i <= 100000; i++) s = s + 'x';");
}

BENCHMARK(BM_VBScriptAdditions)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JScriptAdditions)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VBScriptConcatenations)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JScriptConcatenations)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
