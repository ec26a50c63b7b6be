// The error record handed to IActiveScriptSite::OnScriptError.
#include "platform/script/ScriptEngines.h"

#include "platform/com/comutil.h"

#include <atomic>
#include <string>

namespace {

// Holds its own copy of one script failure (exception record, source position and line text), so
// that a host can query it after the engine's data has gone. CreateScriptError builds the object
// with one reference, which passes to the caller, and the getters read the stored members without
// changing them. CopyBstr duplicates strings on the way in and again on the way out, so the record
// and its reader each free their own.
BSTR CopyBstr(BSTR b) { return b ? SysAllocStringLen(b, SysStringLen(b)) : nullptr; }

class ScriptError final : public IActiveScriptError64 {
public:
    ScriptError(const EXCEPINFO& info, DWORD_PTR context, ULONG line, LONG column, std::u16string_view text)
        : context_(context), line_(line), column_(column), text_(text)
    {
        info_ = info;
        info_.bstrSource = CopyBstr(info.bstrSource);
        info_.bstrDescription = CopyBstr(info.bstrDescription);
        info_.bstrHelpFile = CopyBstr(info.bstrHelpFile);
        // With the callback cleared, a receiver of this EXCEPINFO cannot call back into the source
        // that raised the error.
        info_.pfnDeferredFillIn = nullptr;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        // IActiveScriptError64 derives from IActiveScriptError, so one pointer serves all three
        // ids.
        if (riid == IID_IUnknown || riid == IID_IActiveScriptError || riid == IID_IActiveScriptError64) {
            *ppv = static_cast<IActiveScriptError64*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return vesk::com::ReleaseAndDelete(this, --refs_); }

    HRESULT GetExceptionInfo(EXCEPINFO* info) override
    {
        if (!info) return E_POINTER;
        *info = info_;
        // The struct assignment copied the record's own string pointers; they are replaced here,
        // or the caller's ExcepInfoClear would free them under the record.
        info->bstrSource = CopyBstr(info_.bstrSource);
        info->bstrDescription = CopyBstr(info_.bstrDescription);
        info->bstrHelpFile = CopyBstr(info_.bstrHelpFile);
        return S_OK;
    }
    HRESULT GetSourcePosition(DWORD* sourceContext, ULONG* lineNumber, LONG* charPosition) override
    {
        if (sourceContext) *sourceContext = static_cast<DWORD>(context_);
        if (lineNumber) *lineNumber = line_;
        if (charPosition) *charPosition = column_;
        return S_OK;
    }
    HRESULT GetSourcePosition64(DWORDLONG* sourceContext, ULONG* lineNumber, LONG* charPosition) override
    {
        if (sourceContext) *sourceContext = context_;
        // Null skips the narrowed cookie and leaves the full-width one just written.
        return GetSourcePosition(nullptr, lineNumber, charPosition);
    }
    HRESULT GetSourceLineText(BSTR* sourceLine) override
    {
        if (!sourceLine) return E_POINTER;
        *sourceLine = nullptr;
        *sourceLine = vesk::com::AllocBstr(text_);
        return *sourceLine ? S_OK : E_OUTOFMEMORY;
    }

private:
    ~ScriptError() { ExcepInfoClear(&info_); }
    friend ULONG vesk::com::ReleaseAndDelete<ScriptError>(ScriptError*, ULONG);

    // Starts at the creator's reference, so CreateScriptError hands the object out without AddRef.
    std::atomic<ULONG> refs_{1};
    EXCEPINFO info_{};
    DWORD_PTR context_;
    ULONG line_;
    LONG column_;
    std::u16string text_;
};

}  // namespace

HRESULT CreateScriptError(const EXCEPINFO& info, DWORD_PTR sourceContext, ULONG line, LONG column,
                          std::u16string_view lineText, IActiveScriptError** out)
{
    if (!out) return E_POINTER;
    *out = new ScriptError(info, sourceContext, line, column, lineText);
    return S_OK;
}
