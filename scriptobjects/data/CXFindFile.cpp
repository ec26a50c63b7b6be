/*
 * Wraps a folder search of the script host as a script object and makes a File object of the entry
 * it stands on. Register hands the host a maker, a way back from the object to its search, and the
 * runtime class, so that the host can create and advance such objects through these alone.
 */
#include "scriptobjects/data/CXFindFile.h"

#include "app/shared/ScriptParams.h"
#include "scriptobjects/data/CXFile.h"
#include "scripting/objects/FolderWalks.h"
#include "scripting/objects/HostFileObjects.h"
#include "scripting/objects/HostMemberTable.h"

IMPLEMENT_DYNAMIC(CXFindFile, CCmdTarget)

BEGIN_DISPATCH_MAP(CXFindFile, CCmdTarget)
    DISP_PROPERTY_EX(CXFindFile, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXFindFile, "getFile", GetFile, VT_VARIANT, VTS_NONE)
END_DISPATCH_MAP()

CXFindFile::CXFindFile(std::unique_ptr<FolderSearch> search) : m_search(std::move(search)) { EnableAutomation(); }

// The search closes its listing as it goes.
CXFindFile::~CXFindFile() = default;

void CXFindFile::Register()
{
    FindFileObjectKind kind;
    kind.make = [](std::unique_ptr<FolderSearch> search) -> IDispatch* {
        // GetIDispatch(FALSE) adds no reference: the caller gets the creator's one. No search
        // gives a null pointer.
        return search ? (new CXFindFile(std::move(search)))->GetIDispatch(FALSE) : nullptr;
    };
    kind.searchOf = [](CObject* object) -> FolderSearch* {
        auto* find = dynamic_cast<CXFindFile*>(object);
        return find ? &find->Search() : nullptr;
    };
    kind.runtimeClass = RUNTIME_CLASS(CXFindFile);
    SetFindFileObjectKind(kind);
    RegisterHostTarget(kFindFileClass);
}

BSTR CXFindFile::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"FindFile");
}

VARIANT CXFindFile::GetFile()
{
    VARIANT v;
    VariantInit(&v);
    // Stays an empty value until the search has started and holds an entry name.
    if (!m_search || !m_search->started || !m_search->data.cFileName[0]) return v;
    V_VT(&v) = VT_DISPATCH;
    v.pdispVal = (new CXFile(m_search->folder + u"/" + m_search->data.cFileName))->GetIDispatch(FALSE);
    return v;
}
