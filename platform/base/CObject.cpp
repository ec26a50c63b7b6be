/*
 * Answers run-time type questions by following chains of class records, and creates objects from a
 * record or a class name. AFX_CLASSINIT entries form one linked list guarded by a mutex; name
 * lookups search it, and the record found supplies the creation function. Type tests start from
 * the virtual GetRuntimeClass and take no lock, since they read only the records.
 */
#include "platform/base/CObject.h"

#include "platform/base/utf.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The head of the registered classes. A constant-initialised pointer: it is
// valid before any static object of any library has been built.
constinit AFX_CLASSINIT* g_classList = nullptr;

std::mutex& ClassListLock()
{
    // A function-local static is ready at the first call, even one made from another unit's static
    // constructor.
    static std::mutex lock;
    return lock;
}

} // namespace

namespace vesk {
// Deletes a framework exception that stopped a dynamic creation; defined
// with the exceptions, which know whether an exception may be deleted.
void DeleteCaughtException(CObject* exception);
} // namespace vesk

// The null base pointer ends the walk in IsDerivedFrom.
const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                                             nullptr};

CDumpContext afxDump;

CRuntimeClass* PASCAL CObject::GetThisClass() { return RUNTIME_CLASS(CObject); }

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF ? TRUE : FALSE; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

void CObject::Serialize(CArchive&) {}

void CObject::Dump(CDumpContext&) const {}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (!pBaseClass) return FALSE;
    // Records are compared by address, not by name. With C derived from B and B from CObject,
    // asking C about B matches on the second pass.
    for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass) {
        if (cls == pBaseClass) return TRUE;
    }
    return FALSE;
}

CObject* CRuntimeClass::CreateObject()
{
    if (!m_pfnCreateObject) {
#ifndef NDEBUG
        std::fprintf(stderr, "CRuntimeClass::CreateObject: %s is not declared DYNCREATE\n", m_lpszClassName);
#endif
        return nullptr;
    }
    // Only exceptions thrown as a CObject pointer become NULL; others reach the caller.
    try {
        return m_pfnCreateObject();
    } catch (CObject* e) {
        vesk::DeleteCaughtException(e);
        return nullptr;
    }
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass), m_pNext(nullptr)
{
    std::lock_guard<std::mutex> hold(ClassListLock());
    // Entries go in at the head and are never unlinked, so each must outlive later lookups. If two
    // share a name, the one registered last is found.
    m_pNext = g_classList;
    g_classList = this;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName) return nullptr;
    std::lock_guard<std::mutex> hold(ClassListLock());
    for (AFX_CLASSINIT* entry = g_classList; entry; entry = entry->m_pNext) {
        if (std::strcmp(entry->m_pClass->m_lpszClassName, lpszClassName) == 0) return entry->m_pClass;
    }
    return nullptr;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCWSTR lpszClassName)
{
    if (!lpszClassName) return nullptr;
    const std::string narrow = vesk::Utf16ToUtf8(lpszClassName);
    return FromName(narrow.c_str());
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* cls = FromName(lpszClassName);
    // FromName has released the lock by now, so the constructor may itself look up or register
    // classes without deadlock.
    return cls ? cls->CreateObject() : nullptr;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCWSTR lpszClassName)
{
    CRuntimeClass* cls = FromName(lpszClassName);
    return cls ? cls->CreateObject() : nullptr;
}

namespace vesk {

void ReportBadDowncast(const CRuntimeClass* pClass, const CObject* pObject)
{
#ifndef NDEBUG
    // pObject must not be NULL here, while pClass may be.
    std::fprintf(stderr, "STATIC_DOWNCAST: a %s is not a %s\n", pObject->GetRuntimeClass()->m_lpszClassName,
                 pClass ? pClass->m_lpszClassName : "(null)");
#else
    (void)pClass;
    (void)pObject;
#endif
}

} // namespace vesk
