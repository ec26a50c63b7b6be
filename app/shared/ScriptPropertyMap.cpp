#include "app/shared/ScriptPropertyMap.h"

#include "app/shared/ObjectsReadScope.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/VariantArchive.h"
#include "platform/com/oleauto.h"
#include "platform/com/DispatchTable.h"
#include "platform/mfc/CArchive.h"

namespace {

// An argument as given, a by-reference VARIANT followed; null when left out.
const VARIANT* GivenArg(const DispCall& call, UINT i)
{
    if (i >= call.ArgCount() || call.IsMissing(i)) return nullptr;
    const VARIANT* v = &call.Arg(i);
    if (V_VT(v) == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    return V_VT(v) == VT_ERROR ? nullptr : v;
}

std::u16string NameArg(const DispCall& call)
{
    const VARIANT* v = GivenArg(call, 0);
    return v ? StringFromVariant(*v, u"") : std::u16string();
}

void ReturnOwned(DispCall& call, VARIANT& value)
{
    call.ReturnVariant(value);
    VariantClear(&value);
}

} // namespace

ScriptPropertyMap::~ScriptPropertyMap() { Clear(); }

void ScriptPropertyMap::GetMember(DispCall& call) const
{
    VARIANT value = Get(NameArg(call), GivenArg(call, 1));
    ReturnOwned(call, value);
}

void ScriptPropertyMap::SetMember(DispCall& call)
{
    VARIANT empty;
    VariantInit(&empty);
    const VARIANT* value = GivenArg(call, 1);
    Set(NameArg(call), value ? *value : empty);
    call.Return(true);
}

void ScriptPropertyMap::RemoveMember(DispCall& call)
{
    VARIANT value = Remove(NameArg(call));
    ReturnOwned(call, value);
}

void ScriptPropertyMap::Clear()
{
    for (auto& [name, value] : m_values) VariantClear(&value);
    m_values.clear();
}

VARIANT ScriptPropertyMap::Get(const std::u16string& name, const VARIANT* fallback) const
{
    VARIANT value;
    VariantInit(&value);
    if (const auto it = m_values.find(name); it != m_values.end()) VariantCopy(&value, &it->second);
    else if (fallback) VariantCopyInd(&value, fallback);
    return value;
}

void ScriptPropertyMap::Set(const std::u16string& name, const VARIANT& value)
{
    VARIANT& slot = m_values[name];
    VariantClear(&slot);
    VariantCopy(&slot, &value);
}

VARIANT ScriptPropertyMap::Remove(const std::u16string& name)
{
    VARIANT value;
    VariantInit(&value);
    if (auto it = m_values.find(name); it != m_values.end()) {
        value = it->second; // the entry's value passes to the caller
        m_values.erase(it);
    }
    return value;
}

void ScriptPropertyMap::Store(CArchive& ar) const
{
    for (const auto& [name, value] : m_values) {
        ar << CString(std::u16string_view(name));
        WriteVariant(value, ar);
    }
    ar << CString();
}

void ScriptPropertyMap::Load(CArchive& ar)
{
    Clear();
    ObjectsReadScope scope(ar);
    ReadNamedVariants(ar, scope.Table(), [this](const CString& name, VARIANT* value) {
        VARIANT& slot = m_values[std::u16string(name.View())];
        VariantClear(&slot);
        slot = *value; // the read value passes to the map
        delete value;
    });
}
