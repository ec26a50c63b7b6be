// The script site the benchmarks give their engines: one named item, the
// script's errors counted, nothing else asked of the host.
#pragma once

#include "platform/script/ScriptEngines.h"

// Answers a script engine's calls back to its host: it hands out one IDispatch for whatever name
// the engine asks about and tallies script errors, so a benchmark can read errors after a run to
// learn whether it failed. The reference counts are constants, so the object never deletes itself
// and must outlive the engine that holds it.
class Site final : public IActiveScriptSite {
public:
    explicit Site(IDispatch* named = nullptr) : item(named) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the benchmark's stack.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetLCID(LCID* lcid) override
    {
        *lcid = 0x409;
        return S_OK;
    }
    HRESULT GetItemInfo(LPCOLESTR, DWORD, IUnknown** unknown, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        // The name and the request mask are ignored, so item must be non-null before an engine
        // asks. The reference added here belongs to the caller.
        item->AddRef();
        *unknown = item;
        return S_OK;
    }
    HRESULT GetDocVersionString(BSTR* v) override
    {
        *v = nullptr;
        return E_NOTIMPL;
    }
    HRESULT OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT OnStateChange(SCRIPTSTATE) override { return S_OK; }
    HRESULT OnScriptError(IActiveScriptError*) override
    {
        ++errors;
        return S_OK;
    }
    HRESULT OnEnterScript() override { return S_OK; }
    HRESULT OnLeaveScript() override { return S_OK; }

    IDispatch* item;
    int errors = 0;
};
