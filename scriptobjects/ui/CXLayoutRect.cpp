/*
 * Gives scripts a rectangle as a set of values: four sides, a script path and a bag of named
 * properties. The member table is built once and reads or writes the object's fields directly,
 * with no window or message involved. Only the named properties go into an archive, behind a
 * version number; the sides and the script path are not stored.
 */
#include "scriptobjects/ui/CXLayoutRect.h"

#include "app/shared/ScriptParams.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "scripting/objects/HostMemberTable.h"

IMPLEMENT_SERIAL(CXLayoutRect, CCmdTarget, 1)

namespace {

CXLayoutRect& Owner(DispCall& call) { return *static_cast<CXLayoutRect*>(vesk::afx::DispOwner(call)); }

// The member pointer is captured by both lambdas, so one pair of accessors serves all four sides.
// Values set by a script pass through VariantToInt with 0 as the fallback.
void Side(DispatchTable& table, const char16_t* name, long CXLayoutRect::*side)
{
    table.Property(
        name, DISPID_UNKNOWN, VT_I4, [side](DispCall& call) { call.Return(static_cast<LONG>(Owner(call).*side)); },
        [side](DispCall& call) { Owner(call).*side = VariantToInt(call.Value(), 0); });
}

DispatchTable MakeLayoutRectDispatchTable()
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    const DispParam optional{VT_VARIANT, true};
    Side(table, u"top", &CXLayoutRect::m_top);
    Side(table, u"left", &CXLayoutRect::m_left);
    Side(table, u"right", &CXLayoutRect::m_right);
    Side(table, u"bottom", &CXLayoutRect::m_bottom);
    table.Property(
        u"scriptPath", DISPID_UNKNOWN, VT_BSTR,
        [](DispCall& call) { call.Return(Owner(call).m_strScriptPath.View()); },
        [](DispCall& call) { Owner(call).m_strScriptPath = CString(StringFromVariant(call.Value(), u"").c_str()); });
    table.Property(u"type", DISPID_UNKNOWN, VT_BSTR, [](DispCall& call) {
        g_pLastTypedObject = &Owner(call);
        call.Return(u"LayoutRect");
    });
    // The property bag reads the arguments from the call and sets its result itself, so nothing is
    // returned here.
    table.Method(u"getProperty", DISPID_UNKNOWN, VT_VARIANT, {optional, optional},
                 [](DispCall& call) { Owner(call).m_properties.GetMember(call); });
    table.Method(u"removeProperty", DISPID_UNKNOWN, VT_VARIANT, {optional},
                 [](DispCall& call) { Owner(call).m_properties.RemoveMember(call); });
    table.Method(u"setProperty", DISPID_UNKNOWN, VT_BOOL, {optional, optional},
                 [](DispCall& call) { Owner(call).m_properties.SetMember(call); });
    return table;
}

// Runs with the file's static initialisation, so the type name is registered without a call from
// elsewhere, unlike CXLayout, which needs InstallViewFactory.
const bool kRegistered = [] {
    RegisterHostTarget(u"LayoutRect");
    return true;
}();

} // namespace

const DispatchTable* CXLayoutRect::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXLayoutRect::GetThisDispatchTable()
{
    static const DispatchTable table = MakeLayoutRectDispatchTable();
    return table;
}

CXLayoutRect::CXLayoutRect()
{
    (void)kRegistered;
    EnableAutomation();
}

CXLayoutRect::~CXLayoutRect() = default;

void CXLayoutRect::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The version must come first, since loading checks it before it reads the properties. A
        // change to the stored layout needs a higher kVersion, which makes older programs refuse
        // the record instead of misreading it.
        ar << kVersion;
        m_properties.Store(ar);
        return;
    }
    int32_t version = 0;
    ar >> version;
    // A later program's record may hold what this one cannot place.
    if (version > kVersion) AfxThrowArchiveException(CArchiveException::badSchema);
    m_properties.Load(ar);
}
