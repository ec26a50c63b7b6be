// Script files (their tag lines, parameters, data blocks and includes),
// JScript text as the engine compiles it, and VBScript programs run by the
// interpreter.
#include "fuzz/FuzzEntries.h"

#include "scripting/CXParseScript.h"

#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/script/ScriptEngines.h"
#include "platform/script/vbscript/VbsInterpreter.h"
#include "platform/script/vbscript/VbsParser.h"

#include <cstdlib>

namespace vesk::fuzz {

int ScriptFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteInput("input.script", data, size);
    CXParseScript parsed;
    parsed.Parse(vesk::Utf8ToUtf16(path), nullptr);
    DecodeScriptBytes(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

namespace {

// A site that reads back every error the engine reports, as the program's
// own site does to show it.
class ReadingSite final : public IActiveScriptSite {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
            *ppv = static_cast<IActiveScriptSite*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }
    HRESULT GetLCID(LCID* lcid) override
    {
        *lcid = 0x0409;
        return S_OK;
    }
    HRESULT GetItemInfo(LPCOLESTR, DWORD, IUnknown**, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    HRESULT OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT OnStateChange(SCRIPTSTATE) override { return S_OK; }
    HRESULT OnScriptError(IActiveScriptError* error) override
    {
        EXCEPINFO info{};
        error->GetExceptionInfo(&info);
        ExcepInfoClear(&info);
        DWORD context = 0;
        ULONG line = 0;
        LONG column = 0;
        error->GetSourcePosition(&context, &line, &column);
        BSTR text = nullptr;
        if (SUCCEEDED(error->GetSourceLineText(&text))) SysFreeString(text);
        return S_OK;
    }
    HRESULT OnEnterScript() override { return S_OK; }
    HRESULT OnLeaveScript() override { return S_OK; }

private:
    ULONG m_refs = 1;
};

} // namespace

int JScriptParser(const std::uint8_t* data, std::size_t size)
{
    // Text parsed while the engine is not yet started is compiled, not run.
    const std::u16string text = vesk::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    static const bool ready = [] {
        CoInitialize(nullptr);
        return true;
    }();
    (void)ready;
    ReadingSite site;
    IActiveScript* script = nullptr;
    if (FAILED(CreateScriptEngine(u"JScript", &script)) || !script) std::abort();
    IActiveScriptParse* parse = nullptr;
    script->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parse));
    script->SetScriptSite(&site);
    parse->InitNew();
    parse->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr);
    // And as an expression, the form event handlers' conditions take.
    parse->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 1, 0, SCRIPTTEXT_ISEXPRESSION, nullptr, nullptr);
    script->Close();
    parse->Release();
    script->Release();
    return 0;
}

int VbsInterpreter(const std::uint8_t* data, std::size_t size)
{
    // Any program runs to its end, its first uncaught error, or its budget
    // of loop turns and calls.
    const std::u16string text = vesk::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    vbs::ProgramP program;
    try {
        program = vbs::Parse(text, false);
    } catch (const vbs::CompileError&) {
        return 0;
    }
    vbs::HostHooks hooks;
    hooks.msgBox = [](const std::u16string&, int, const std::u16string&) { return 1; };
    hooks.inputBox = [](const std::u16string&, const std::u16string&, const std::u16string&, std::u16string&) {
        return false;
    };
    hooks.reportError = [](const vbs::RunError&) {};
    vbs::Interpreter interpreter(hooks);
    interpreter.SetStepLimit(20000);
    try {
        interpreter.Run(program);
    } catch (const vbs::RunError&) {
    } catch (const vbs::Interrupted&) {
    }
    // What the objects left behind run as they go has a budget of its own.
    interpreter.SetStepLimit(20000);
    return 0;
}

} // namespace vesk::fuzz
