/*
 * Holds string keys against heap VARIANTs in a CMapStringToPtr and offers them to scripts through
 * a dispatch map. Add and Define put values in through Store; Lookup and Resolve hand copies out.
 * Resolve leaves the reading of reference texts to CXMapFile, and Serialize uses that class's
 * reader and writer. A walk begins with GetHeadPosition and goes on with GetNext, its state kept
 * as a key in a CXPosition; the two static helpers behind it take any such map and serve CXMapFile
 * as well.
 */
#include "app/shared/CXMap.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptMemberTables.h"
#include "app/shared/ScriptParams.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(CXMap, CCmdTarget, 1)

const CLSID& CXMap::ClassId()
{
    static const CLSID id = {0x4E48CEA1, 0x2747, 0x11D0, {0xA7, 0x74, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    return id;
}

// add and setValue both run Add, which replaces an existing entry, while define leaves it alone.
// The trailing 1 allows one omitted argument, which arrives as the value IsMissing tests for.
BEGIN_DISPATCH_MAP(CXMap, CCmdTarget)
    DISP_PROPERTY_EX(CXMap, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY(CXMap, "name", m_strName, VT_BSTR)
    DISP_PROPERTY_EX(CXMap, "count", GetCount, SetNotSupported, VT_I4)
    DISP_FUNCTION_OPTIONAL(CXMap, "add", Add, VT_BOOL, VTS_BSTR VTS_VARIANT, 1)
    DISP_FUNCTION_OPTIONAL(CXMap, "setValue", Add, VT_BOOL, VTS_BSTR VTS_VARIANT, 1)
    DISP_FUNCTION_OPTIONAL(CXMap, "define", Define, VT_BOOL, VTS_BSTR VTS_VARIANT, 1)
    DISP_FUNCTION(CXMap, "remove", Remove, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXMap, "removeAll", RemoveAll, VT_BOOL, VTS_NONE)
    DISP_FUNCTION_OPTIONAL(CXMap, "lookup", Lookup, VT_VARIANT, VTS_BSTR VTS_VARIANT, 1)
    DISP_FUNCTION_OPTIONAL(CXMap, "resolve", Resolve, VT_VARIANT, VTS_BSTR VTS_VARIANT, 1)
    DISP_FUNCTION(CXMap, "getHeadPosition", GetHeadPosition, VT_DISPATCH, VTS_NONE)
    DISP_FUNCTION(CXMap, "getNext", GetNext, VT_VARIANT, VTS_VARIANT)
END_DISPATCH_MAP()

namespace {

bool IsMissing(const VARIANT& v) { return V_VT(&v) == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

VARIANT Empty()
{
    VARIANT out;
    VariantInit(&out);
    return out;
}

// Counterpart of the new in Store. Clearing comes first because delete alone would leak a string
// or object reference held by the VARIANT.
void FreeItem(void* item)
{
    if (!item) return;
    VariantClear(static_cast<VARIANT*>(item));
    delete static_cast<VARIANT*>(item);
}

} // namespace

CXMap::CXMap()
    : m_pMap(new CMapStringToPtr(200)), m_positionOwner(std::make_shared<PositionOwner>(PositionOwner{this}))
{
    EnableAutomation();
}

// A null argument gives an ordinary owned map: m_bWraps is true only for a non-null pointer, and
// the destructor relies on it.
CXMap::CXMap(CMapStringToPtr* wrapped)
    : m_pMap(wrapped ? wrapped : new CMapStringToPtr(200)), m_bWraps(wrapped != nullptr),
      m_positionOwner(std::make_shared<PositionOwner>(PositionOwner{this}))
{
    EnableAutomation();
}

CXMap::~CXMap()
{
    // Positions share the PositionOwner and can outlive the map, so the back pointer is cleared
    // before anything is freed.
    m_positionOwner->container = nullptr;
    if (!m_bWraps) {
        CXMapFile::FreeValues(*m_pMap);
        delete m_pMap;
    }
}

BSTR CXMap::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Map");
}

long CXMap::GetCount() { return static_cast<long>(m_pMap->GetCount()); }

// The copy is complete before the map is touched, so a failed copy throws and leaves the old entry
// in place. VariantCopyInd follows by-reference arguments, so the item does not point into the
// caller's variables.
void CXMap::Store(LPCTSTR key, const VARIANT& value)
{
    auto* item = new VARIANT;
    VariantInit(item);
    if (IsMissing(value)) {
        if (g_bTraceScripts) {
            CString line;
            line.Format(u"Trace: Map setting %s to null", key);
            WriteTrace(line);
        }
    } else if (FAILED(VariantCopyInd(item, &value))) {
        delete item;
        AfxThrowMemoryException();
    }
    void* old = nullptr;
    if (m_pMap->Lookup(key, old)) FreeItem(old);
    m_pMap->SetAt(key, item);
}

BOOL CXMap::Add(LPCTSTR key, const VARIANT& value)
{
    Store(key ? key : u"", value);
    return TRUE;
}

BOOL CXMap::Define(LPCTSTR key, const VARIANT& value)
{
    if (m_pMap->PLookup(key ? key : u"")) return FALSE;
    Store(key ? key : u"", value);
    return TRUE;
}

BOOL CXMap::Remove(LPCTSTR key)
{
    void* item = nullptr;
    if (!m_pMap->Lookup(key ? key : u"", item)) return FALSE;
    m_pMap->RemoveKey(key ? key : u"");
    FreeItem(item);
    return TRUE;
}

BOOL CXMap::RemoveAll()
{
    CXMapFile::FreeValues(*m_pMap);
    return TRUE;
}

// The default stands in only for an absent key; an entry holding an empty value gives empty.
VARIANT CXMap::Lookup(LPCTSTR key, const VARIANT& defaultValue)
{
    VARIANT out = Empty();
    void* item = nullptr;
    if (m_pMap->Lookup(key ? key : u"", item)) {
        if (item) VariantCopy(&out, static_cast<VARIANT*>(item));
    } else if (!IsMissing(defaultValue)) {
        VariantCopyInd(&out, &defaultValue);
    }
    return out;
}

VARIANT CXMap::Resolve(LPCTSTR key, const VARIANT& defaultValue)
{
    VARIANT out = Empty();
    void* item = nullptr;
    if (!m_pMap->Lookup(key ? key : u"", item)) {
        if (!IsMissing(defaultValue)) VariantCopyInd(&out, &defaultValue);
        return out;
    }
    if (item) CXMapFile::ResolveStored(key ? key : u"", *static_cast<VARIANT*>(item), out);
    return out;
}

bool CXMap::HasPositionTarget(const CXPosition& position) const
{
    return position.HasKey() && m_pMap->PLookup(position.Key()) != nullptr;
}

LPDISPATCH CXMap::HeadPosition(const CMapStringToPtr& map, const PositionOwnerRef& owner)
{
    auto* position = new CXPosition;
    position->SetOwner(owner);
    if (const auto* first = map.PGetFirstAssoc()) position->SetKey(first->key);
    // FALSE means no extra reference is counted, so the one the new object was born with passes to
    // the caller.
    return position->GetIDispatch(FALSE);
}

// With entries a and b in that order, the first call returns a and moves the key to b, the second
// returns b and clears the key, and the third returns empty. A key removed in between also ends
// the walk.
VARIANT CXMap::NextAssociation(const CMapStringToPtr& map, CXPosition& position)
{
    const auto* pair = position.HasKey() ? map.PLookup(position.Key()) : nullptr;
    if (!pair) {
        position.ClearKey();
        return Empty();
    }
    auto* association = new CXAssociation;
    association->SetValue(pair->key, static_cast<const VARIANT*>(pair->value));
    if (const auto* next = map.PGetNextAssoc(pair)) position.SetKey(next->key);
    else position.ClearKey();
    VARIANT out = Empty();
    out.vt = VT_DISPATCH;
    out.pdispVal = association->GetIDispatch(FALSE);
    return out;
}

LPDISPATCH CXMap::GetHeadPosition() { return HeadPosition(*m_pMap, m_positionOwner); }

VARIANT CXMap::GetNext(const VARIANT& value)
{
    auto* position = static_cast<CXPosition*>(GetObjectParam(value, u"1", u"Map.getNext", RUNTIME_CLASS(CXPosition)));
    if (!position || !position->IsValidFor(this)) return Empty();
    return NextAssociation(*m_pMap, *position);
}

void CXMap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CXMapFile::WriteMap(ar, m_strName, *m_pMap);
        return;
    }
    CXMapFile::ReadMap(ar, m_strName, *m_pMap);
}
