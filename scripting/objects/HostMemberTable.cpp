// The one table of the Host members.
//
// How a family adds its members: define a function in the family's own file
// (HostMembers<Family>.cpp in this folder) that returns a span over a static
// array of HostMemberRow, one row per member with its handler beside it, and
// keep the family's line in kFamilies below. A member added to a family file
// is in the Host's dispatch map at once; the member table test lists every
// name the Host must answer, so add the name there too.
#include "scripting/objects/HostMemberTable.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/utf.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afxdisp.h"
#include "scripting/CXHost.h"
#include "scripting/CXScript.h"

#include <mutex>
#include <set>
#include <sys/stat.h>

namespace {

using Family = std::span<const HostMemberRow> (*)();
constexpr Family kFamilies[] = {
    HostPromptMembers, HostFactoryMembers, HostGlobalMembers, HostFileMembers, HostEditorMembers, HostRunMembers,
};

std::mutex g_targetLock;
std::set<std::u16string>& Targets()
{
    static std::set<std::u16string> targets;
    return targets;
}

bool NoValue(const VARIANT& v)
{
    return V_VT(&v) == VT_EMPTY || V_VT(&v) == VT_ERROR ||
           (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal && NoValue(*v.pvarVal));
}

bool ConvertTo(const VARIANT& from, VARTYPE type, VARIANT& out)
{
    VariantInit(&out);
    return SUCCEEDED(VariantChangeType(&out, const_cast<VARIANT*>(&from), 0, type));
}

// The row's default as the value an omitted parameter reads as.
void PutDefault(const HostDefault& def, VARIANT& slot)
{
    VariantClear(&slot);
    switch (def.kind) {
    case HostDefault::Text:
        SetVariantString(slot, def.text);
        break;
    case HostDefault::Integer:
        SetVariantInt(slot, def.number);
        break;
    case HostDefault::Boolean:
        SetVariantBool(slot, def.number != 0);
        break;
    default:
        break; // stays empty
    }
}

// The empty answer of a member that does nothing (stopped script, no main window).
void ReturnEmpty(DispCall& call, VARTYPE result)
{
    if (result == VT_DISPATCH) call.Return(static_cast<IDispatch*>(nullptr));
}

void Invoke(const HostMemberRow& row, DispCall& call)
{
    auto* host = static_cast<CXHost*>(vesk::afx::DispOwner(call));
    HostCall hostCall(*host, call, row);
    // Stopped scripts get nothing more done for them.
    if (row.stopCheck && host->Script && host->Script->Aborted) return ReturnEmpty(call, row.result);
    if (row.restricted && !ScriptFromLocalFile(host->Script))
        hostCall.Fail(hostCall.CallName() + u" is not allowed for this script");
    // A member that talks to the main window answers empty while there is none.
    if (row.target.kind == HostTarget::Message && MainWindowMissing()) return ReturnEmpty(call, row.result);
    if (!HostTargetAvailable(row.target)) hostCall.Fail(hostCall.CallName() + u" is not available in this version");
    // Omitted optional parameters read as their defaults from here on.
    for (UINT i = 0; i < call.ArgCount() && i < row.params.size(); ++i) {
        const HostParam& p = row.params[i];
        if (p.def.kind != HostDefault::Required && p.def.kind != HostDefault::Nothing && NoValue(call.Arg(i)))
            PutDefault(p.def, call.MutableArg(i));
    }
    row.handler(hostCall);
}

} // namespace

CXScript* HostCall::Script() const { return host.Script; }

std::u16string HostCall::CallName() const
{
    return std::u16string(objectName) + u"." + std::u16string(row.name) + u"()";
}

bool HostCall::Missing(UINT i) const { return i >= dispatch.ArgCount() || NoValue(dispatch.Arg(i)); }

const VARIANT& HostCall::Any(UINT i) const
{
    static const VARIANT empty{};
    if (i >= dispatch.ArgCount()) return empty;
    const VARIANT& v = dispatch.Arg(i);
    // A value passed by reference reads as the value itself.
    if (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal) return *v.pvarVal;
    return v;
}

std::u16string HostCall::Str(UINT i) const
{
    const HostDefault def = i < row.params.size() ? row.params[i].def : kRequired;
    if (def.kind == HostDefault::Required) {
        if (i < row.params.size() && row.params[i].type == VT_BSTR) return dispatch.ArgStr(i);
        return GetStringParam(Any(i), std::u16string(1, char16_t(u'1' + i)), CallName());
    }
    VARIANT out;
    if (Missing(i) || !ConvertTo(Any(i), VT_BSTR, out)) return def.kind == HostDefault::Text ? def.text : u"";
    std::u16string text = out.bstrVal ? std::u16string(out.bstrVal, SysStringLen(out.bstrVal)) : std::u16string();
    VariantClear(&out);
    return text;
}

std::u16string HostCall::Path(UINT i) const
{
    std::u16string text = Str(i);
    if (text.find(u'\0') != std::u16string::npos)
        Fail(u"Invalid parameter " + std::u16string(1, char16_t(u'1' + i)) + u" in call to " + CallName());
    return text;
}

long HostCall::Int(UINT i) const
{
    const HostDefault def = i < row.params.size() ? row.params[i].def : kRequired;
    if (def.kind == HostDefault::Required) {
        if (i < row.params.size() && row.params[i].type == VT_I4) return dispatch.ArgI4(i);
        return GetIntParam(Any(i), std::u16string(1, char16_t(u'1' + i)), CallName());
    }
    const long fallback = def.kind == HostDefault::Integer || def.kind == HostDefault::Boolean ? def.number : 0;
    return Missing(i) ? fallback : VariantToInt(Any(i), fallback);
}

bool HostCall::Bool(UINT i) const
{
    const HostDefault def = i < row.params.size() ? row.params[i].def : kRequired;
    if (def.kind == HostDefault::Required) {
        if (i < row.params.size() && row.params[i].type == VT_BOOL) return dispatch.ArgBool(i);
        return GetBoolParam(Any(i), std::u16string(1, char16_t(u'1' + i)), CallName());
    }
    const bool fallback = def.number != 0;
    return Missing(i) ? fallback : VariantToBool(Any(i), fallback);
}

void HostCall::ReturnObject(IDispatch* object)
{
    dispatch.Return(object); // adds the result's own reference
    if (object) object->Release();
}

void HostCall::Fail(const std::u16string& text) const { throw DispatchException(1000, text); }

const std::vector<const HostMemberRow*>& HostMemberRows()
{
    static const std::vector<const HostMemberRow*> rows = [] {
        std::vector<const HostMemberRow*> all;
        for (Family family : kFamilies)
            for (const HostMemberRow& row : family()) all.push_back(&row);
        return all;
    }();
    return rows;
}

DispatchTable MakeHostDispatchTable()
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    for (const HostMemberRow* row : HostMemberRows()) {
        std::vector<DispParam> params;
        for (const HostParam& p : row->params)
            params.push_back(DispParam{p.type, p.def.kind != HostDefault::Required});
        DispHandler handler = [row](DispCall& call) { Invoke(*row, call); };
        if (row->kind == HostKind::Property)
            table.Property(row->name, DISPID_UNKNOWN, row->result, std::move(handler));
        else
            table.Method(row->name, DISPID_UNKNOWN, row->result, std::move(params), std::move(handler));
    }
    return table;
}

void RegisterHostTarget(const std::u16string& name)
{
    std::lock_guard lock(g_targetLock);
    Targets().insert(name);
}

void UnregisterHostTarget(const std::u16string& name)
{
    std::lock_guard lock(g_targetLock);
    Targets().erase(name);
}

bool IsHostTargetRegistered(const std::u16string& name)
{
    std::lock_guard lock(g_targetLock);
    return Targets().count(name) != 0;
}

bool MainWindowMissing() { return GetMainFrameWindow() == nullptr; }

bool HostTargetAvailable(const HostTarget& target)
{
    switch (target.kind) {
    case HostTarget::None:
        return true;
    case HostTarget::Message: {
        // The message map is the class's constant table: safe to read from
        // the script's thread.
        CWnd* main = g_pMainFrame;
        return main && main->FindMessageEntry(target.message, 0, 0) != nullptr;
    }
    case HostTarget::Class:
    case HostTarget::Service:
        return target.name && IsHostTargetRegistered(target.name);
    }
    return false;
}

bool ScriptFromLocalFile(const CXScript* script)
{
    if (!script || script->Path.empty()) return false;
    const std::u16string& path = script->Path;
    // Names of other machines and addresses are not local files.
    if (path.rfind(u"\\\\", 0) == 0 || path.rfind(u"//", 0) == 0 || path.find(u"://") != std::u16string::npos)
        return false;
    if (path.find(u'\0') != std::u16string::npos) return false;
    const std::string narrow = vesk::Utf16ToUtf8(path);
    struct stat info {};
    return ::stat(narrow.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void ApplyMemberDefaults(const HostMemberRow& row, DispCall& call)
{
    for (UINT i = 0; i < call.ArgCount() && i < row.params.size(); ++i) {
        const HostParam& p = row.params[i];
        if (p.def.kind != HostDefault::Required && p.def.kind != HostDefault::Nothing && NoValue(call.Arg(i)))
            PutDefault(p.def, call.MutableArg(i));
    }
}

DispatchTable MakeMemberDispatchTable(std::span<const HostMemberRow* const> rows, MemberInvoke invoke)
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    for (const HostMemberRow* row : rows) {
        DispHandler handler = [row, invoke](DispCall& call) { invoke(*row, call); };
        if (row->kind == HostKind::Property) {
            DispHandler put;
            if (row->params.size() == 1) put = handler;
            table.Property(row->name, DISPID_UNKNOWN, row->result, handler, std::move(put));
            continue;
        }
        std::vector<DispParam> params;
        for (const HostParam& p : row->params)
            params.push_back(DispParam{p.type, p.def.kind != HostDefault::Required});
        table.Method(row->name, DISPID_UNKNOWN, row->result, std::move(params), std::move(handler));
    }
    return table;
}
