/*
 * Gives pages one dispatch object whose properties lead to the script objects. The table is built
 * once, on first use; most rows look their object up by name at each call, while Host returns the
 * one made in the constructor. Shared creates the object on demand and hands out references.
 */
#include "scripting/CImpIDispatch.h"

#include "scripting/CXHost.h"
#include "scripting/CXScript.h"
#include "scripting/SharedScriptObjects.h"

IMPLEMENT_DYNAMIC(CImpIDispatch, CCmdTarget)

namespace {

CImpIDispatch* g_shared = nullptr;

CImpIDispatch& Owner(DispCall& call) { return *static_cast<CImpIDispatch*>(vesk::afx::DispOwner(call)); }

void ReturnShared(DispCall& call, const char16_t* name)
{
    // The reference obtained here is given back once the result is set; without an object no
    // result is set.
    if (IDispatch* object = SharedScriptObject(name)) {
        call.Return(object);
        object->Release();
    }
}

DispatchTable MakeTable()
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    // A page's Host belongs to no script: it runs nothing of its own.
    table.Property(u"Host", 32769, VT_DISPATCH, [](DispCall& call) { call.Return(Owner(call).HostObject()); });
    static const char16_t* const kNames[] = {u"Application", u"File", u"Browser", u"Java", u"HelpEngine",
                                             u"CSharp", u"XML", u"Dialog"};
    // The ids follow the array's order, Application 32770, File 32771 and so on to Dialog 32777,
    // so inserting or reordering names renumbers the rest.
    DISPID id = 32770;
    for (const char16_t* name : kNames)
        table.Property(name, id++, VT_DISPATCH, [name](DispCall& call) { ReturnShared(call, name); });
    // DISPID_AMBIENT_USERMODE: pages of the program are not in design mode.
    table.Property(u"UserMode", -709, VT_BOOL, [](DispCall& call) { call.Return(false); });
    return table;
}

} // namespace

CImpIDispatch::CImpIDispatch()
{
    EnableAutomation();
    // FALSE adds no reference, so m_pHost holds the one from creation, and the destructor's
    // Release matches it.
    m_pHost = (new CXHost(nullptr))->GetIDispatch(FALSE);
}

CImpIDispatch::~CImpIDispatch()
{
    if (m_pHost) m_pHost->Release();
    if (g_shared == this) g_shared = nullptr;
}

IDispatch* CImpIDispatch::Shared()
{
    if (!g_shared) g_shared = new CImpIDispatch; // the program's reference
    IDispatch* d = g_shared->GetIDispatch(TRUE);
    return d;
}

void CImpIDispatch::ReleaseShared()
{
    // The pointer stays set here, because a page may still hold the object; the destructor clears
    // it when the last reference goes.
    if (g_shared) g_shared->GetIDispatch(FALSE)->Release();
}

const DispatchTable* CImpIDispatch::GetDispatchTable() const { return &GetThisDispatchTable(); }

const DispatchTable& CImpIDispatch::GetThisDispatchTable()
{
    static const DispatchTable table = MakeTable();
    return table;
}
