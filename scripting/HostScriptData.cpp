#include "scripting/HostScriptData.h"

#include "app/OutputLines.h"
#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "scripting/XScript.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace {

using ThreadMap = std::map<std::u16string, std::unique_ptr<HostScriptData>>;

// Every thread keeps its own map; the table of maps is shared, so it is locked.
std::mutex g_scriptEntryMutex;
std::mutex g_threadMapMutex;
std::map<std::thread::id, std::unique_ptr<ThreadMap>> g_threadScriptMaps;

ThreadMap& GetThreadScriptMap()
{
    std::lock_guard lock(g_threadMapMutex);
    auto& slot = g_threadScriptMaps[std::this_thread::get_id()];
    if (!slot)
        slot = std::make_unique<ThreadMap>();
    return *slot;
}

std::u16string Key(const std::u16string& path)
{
    std::u16string k = path;
    for (auto& c : k)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return k;
}

bool FileExists(const std::u16string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(vesk::Utf16ToUtf8(path), ec);
}

// The call protocol of every runner.
bool Call(const std::u16string& path, const char16_t* function, DISPID HostScriptData::*slot, VARIANT* args,
          UINT count, VARIANT* result)
{
    HostScriptData* entry = GetHostScriptData(path);
    if (!entry)
        return false;
    IDispatch* d = entry->GetDispatch();
    if (!d)
        return false;
    DISPID& id = entry->*slot;
    if (id == kDispIdUnknown) {
        LPOLESTR name = const_cast<LPOLESTR>(function);
        if (FAILED(d->GetIDsOfNames(IID_NULL, &name, 1, 0x400, &id)))
            id = kDispIdUnknown;
    }
    bool ok = false;
    if (id != kDispIdUnknown) {
        DISPPARAMS params{args, nullptr, count, 0};
        ok = SUCCEEDED(d->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &params, result, nullptr, nullptr));
    }
    d->Release();
    return ok;
}

} // namespace

HostScriptData::HostScriptData(const std::u16string& path) : Exists(FileExists(path)), Path(path) {}

HostScriptData::~HostScriptData() { ReleaseScript(); }

void HostScriptData::ReleaseScript()
{
    if (dispatch_) {
        dispatch_->Release();
        dispatch_ = nullptr;
    }
    CachedScript.reset();
    DoCommandId = DoUpdateId = OnEventId = OnNotifyId = OnClickId = kDispIdUnknown;
}

IDispatch* HostScriptData::GetDispatch()
{
    PrepareRun();
    if (!Exists) {
        if (Path.empty()) {
            WriteOutput(u"Warning: script path is empty - no script will be executed\r\n", -1);
            return nullptr;
        }
        if (!FileExists(Path)) {
            std::u16string msg = u"Warning: script path, \"" + Path + u"\", is invalid - no script will be executed\r\n";
            WriteOutput(msg.c_str(), -1);
            return nullptr;
        }
        Exists = true;
    }
    if (!CachedScript) {
        CachedScript = std::make_unique<CXScript>();
        if (!CachedScript->Load(Path)) {
            ReleaseScript();
            return nullptr;
        }
        CachedScript->Start();
        dispatch_ = CachedScript->GetScriptDispatch();
    }
    CachedScript->Aborted = 0;
    if (dispatch_)
        dispatch_->AddRef();
    return dispatch_;
}

HostScriptData* GetHostScriptData(const std::u16string& path)
{
    if (path.empty())
        return nullptr;
    std::lock_guard lock(g_scriptEntryMutex);
    ThreadMap& map = GetThreadScriptMap();
    auto it = map.find(Key(path));
    if (it != map.end())
        return it->second.get();
    std::unique_ptr<HostScriptData> entry;
    if (FileExists(path))
        entry = std::make_unique<HostScriptData>(path);
    HostScriptData* raw = entry.get();
    map.emplace(Key(path), std::move(entry)); // a missing file is cached as null
    return raw;
}

void ReleaseThreadScripts()
{
    std::unique_ptr<ThreadMap> mine;
    {
        std::lock_guard lock(g_threadMapMutex);
        auto it = g_threadScriptMaps.find(std::this_thread::get_id());
        if (it == g_threadScriptMaps.end())
            return;
        mine = std::move(it->second);
        g_threadScriptMaps.erase(it);
    }
    mine.reset(); // the entries close their scripts on this, their own, thread
}

void ReleaseAllScriptMaps()
{
    std::map<std::thread::id, std::unique_ptr<ThreadMap>> all;
    {
        std::lock_guard lock(g_threadMapMutex);
        all.swap(g_threadScriptMaps);
    }
}

void ReleaseCachedScript(const std::u16string& path)
{
    std::lock_guard lock(g_scriptEntryMutex);
    ThreadMap& map = GetThreadScriptMap();
    auto it = map.find(Key(path));
    if (it != map.end() && it->second)
        it->second->ReleaseScript();
}

bool RunOnEventScript(const std::u16string& path, const VARIANT* argument, VARIANT* result)
{
    VARIANT arg;
    VariantInit(&arg);
    if (argument)
        VariantCopy(&arg, argument);
    bool ok = Call(path, u"OnEvent", &HostScriptData::OnEventId, argument ? &arg : nullptr, argument ? 1 : 0, result);
    VariantClear(&arg);
    return ok;
}

bool RunOnNotifyScript(const std::u16string& path, const VARIANT* argument)
{
    VARIANT arg;
    VariantInit(&arg);
    if (argument)
        VariantCopy(&arg, argument);
    bool ok = Call(path, u"OnNotify", &HostScriptData::OnNotifyId, argument ? &arg : nullptr, argument ? 1 : 0,
                   nullptr);
    VariantClear(&arg);
    return ok;
}

bool RunOnClickScript(const std::u16string& path, const std::u16string& text)
{
    VARIANT arg, result;
    VariantInit(&arg);
    VariantInit(&result);
    V_VT(&arg) = VT_BSTR;
    arg.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    bool ok = Call(path, u"OnClick", &HostScriptData::OnClickId, &arg, 1, &result);
    VARIANT b;
    VariantInit(&b);
    ok = ok && SUCCEEDED(VariantChangeType(&b, &result, 0, VT_BOOL)) && b.boolVal != VARIANT_FALSE;
    VariantClear(&arg);
    VariantClear(&result);
    return ok;
}

bool RunDoCommand(const std::u16string& path, int value, const VARIANT* argument)
{
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    if (argument)
        VariantCopy(&args[0], argument);
    V_VT(&args[1]) = VT_I4;
    args[1].lVal = value;
    bool ok = Call(path, u"DoCommand", &HostScriptData::DoCommandId, args, 2, nullptr);
    VariantClear(&args[0]);
    return ok;
}
