// The script object "Map": string keys (letter case counts) to values, in
// memory. Scripts get one from the script host; the program also shows one
// of its own string-to-value maps to a script through a wrapping Map, which
// neither frees the values nor deletes the map. Entries come out as
// Association objects; positions stand on the key of the next entry, so a
// position whose entry was removed, or whose map is gone, is invalid.
// Stored form: exactly the map file format (name, entries, terminator).
#pragma once

#include "app/shared/CXPosition.h"
#include "app/shared/ArchiveStreamPersist.h"
#include "app/shared/VariantArchive.h"

#include "platform/base/collections.h"
#include "platform/mfc/afxdisp.h"

class CXMap : public CCmdTarget, public ScriptObjectLink, public PositionContainer {
    DECLARE_SERIAL(CXMap)
public:
    // A new empty map that the object owns (one reference, held by the creator).
    CXMap();
    // Wraps the caller's map of heap VARIANTs: never cleared or deleted here.
    explicit CXMap(CMapStringToPtr* wrapped);
    ~CXMap() override;

    CMapStringToPtr& Map() { return *m_pMap; }
    bool Wraps() const { return m_bWraps; }

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }
    // Stream persistence over Serialize.
    IUnknown* GetInterfaceHook(const void* iid) override { return m_persist.Answer(iid); }
    static const CLSID& ClassId();
    bool HasPositionTarget(const CXPosition& position) const override;

    // Iteration shared with the map file: a position before the first entry
    // (none for an empty map), and the association of the next entry.
    static LPDISPATCH HeadPosition(const CMapStringToPtr& map, const PositionOwnerRef& owner);
    static VARIANT NextAssociation(const CMapStringToPtr& map, CXPosition& position);

    // Script members.
    BSTR GetType();
    long GetCount();
    BOOL Add(LPCTSTR key, const VARIANT& value);
    BOOL Define(LPCTSTR key, const VARIANT& value);
    BOOL Remove(LPCTSTR key);
    BOOL RemoveAll();
    VARIANT Lookup(LPCTSTR key, const VARIANT& defaultValue);
    VARIANT Resolve(LPCTSTR key, const VARIANT& defaultValue);
    LPDISPATCH GetHeadPosition();
    VARIANT GetNext(const VARIANT& position);
    CString m_strName;
    DECLARE_DISPATCH_MAP()

private:
    void Store(LPCTSTR key, const VARIANT& value);

    CMapStringToPtr* m_pMap;
    bool m_bWraps = false;
    PositionOwnerRef m_positionOwner;
    ArchiveStreamPersist m_persist{*this, ClassId()};
};
