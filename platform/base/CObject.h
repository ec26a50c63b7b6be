// The framework's root class CObject and its run-time class records.
//
// A CRuntimeClass is a constant record (name, size, schema, creation
// function, base class) defined by IMPLEMENT_DYNAMIC, IMPLEMENT_DYNCREATE or
// IMPLEMENT_SERIAL. The records are constant-initialised, so RUNTIME_CLASS,
// IsKindOf and IsDerivedFrom work at any point of start-up, whatever order
// the libraries' static objects are built in.
//
// Creation by name (CRuntimeClass::FromName, CRuntimeClass::CreateObject
// with a name) finds the classes made serialisable with IMPLEMENT_SERIAL, as
// the framework registers only those. Registration runs no code: each
// IMPLEMENT_SERIAL leaves a constant pointer to its class in one linker
// section, and a lookup walks that section. So a lookup made by any
// library's static objects, at any point of start-up, sees every class of
// the program, whatever order the static objects are built in. A class
// whose translation unit the linker leaves out (nothing else in it is used)
// is not registered: keep IMPLEMENT_SERIAL beside the class's own code.
// AFX_CLASSINIT objects register further classes at run time.
//
// Schemas: IMPLEMENT_SERIAL's schema may carry VERSIONABLE_SCHEMA, which
// lets an archive load an object stored with another schema (the loader asks
// CArchive::GetObjectSchema); without it a different schema is refused.
// 0xFFFF marks a class that cannot be serialised.
//
// AssertValid and Dump exist so that program code overriding them compiles;
// they check and print nothing.
#pragma once

#include "platform/base/windef.h"

class CArchive;
class CObject;
class CDumpContext;

#ifndef AFXAPI
#define AFXAPI
#endif
#ifndef PASCAL
#define PASCAL
#endif
#ifndef AFX_API
#define AFX_API
#endif

// Added to a schema number: objects stored with another schema still load.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    // The schema number; 0xFFFF when the class is not serialisable.
    UINT m_wSchema;
    // NULL for a class that cannot be created dynamically.
    CObject* (*m_pfnCreateObject)();
    // NULL for CObject.
    CRuntimeClass* m_pBaseClass;

    // A new object of the class, or NULL when the class has no creation
    // function or its constructor threw a framework exception.
    CObject* CreateObject();
    // Whether this class is pBaseClass or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // A registered (serialisable) class by its exact name, or NULL.
    static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
    static CRuntimeClass* PASCAL FromName(LPCWSTR lpszClassName);
    // A new object of the registered class of that name, or NULL.
    static CObject* PASCAL CreateObject(LPCSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCWSTR lpszClassName);

    // The class's entry in an archive (schema, name length, name), and the
    // class read back from one: NULL when the name is unknown or too long.
    // Defined with the framework's archive.
    void Store(CArchive& ar) const;
    static CRuntimeClass* PASCAL Load(CArchive& ar, UINT* pwSchemaNum);
};

// Registers a class for FromName when it is built.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
    CRuntimeClass* m_pClass;
    AFX_CLASSINIT* m_pNext;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    BOOL IsSerializable() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    // Nothing to store: a class stores its own members.
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}
    virtual void Dump(CDumpContext& dc) const;

    static const CRuntimeClass classCObject;
    static CRuntimeClass* PASCAL GetThisClass();

protected:
    CObject() = default;
};

// Where Dump writes; every insertion is discarded.
class CDumpContext {
public:
    template <class T>
    CDumpContext& operator<<(const T&) { return *this; }
    int GetDepth() const { return 0; }
    void SetDepth(int) {}
    void Flush() {}
    void HexDump(LPCTSTR, BYTE*, int, int) {}
};
extern CDumpContext afxDump;

// --- Declaring and implementing run-time classes ------------------------------
#define DECLARE_DYNAMIC(class_name) \
public: \
    static const CRuntimeClass class##class_name; \
    [[maybe_unused]] static CRuntimeClass* PASCAL GetThisClass(); \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name) \
    static CObject* PASCAL CreateObject();

#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNCREATE(class_name) \
    friend CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew) \
    const CRuntimeClass class_name::class##class_name = { \
        #class_name, static_cast<int>(sizeof(class class_name)), (wSchema), (pfnNew), \
        RUNTIME_CLASS(base_class_name)}; \
    CRuntimeClass* PASCAL class_name::GetThisClass() { return RUNTIME_CLASS(class_name); } \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject* PASCAL class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// The reading operator>> is defined with the archive (it needs ReadObject).
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema) \
    CObject* PASCAL class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
    [[gnu::used, gnu::section("vesk_serial_classes")]] static CRuntimeClass* const _init_##class_name = \
        RUNTIME_CLASS(class_name); \
    CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb) \
    { \
        pOb = static_cast<class_name*>(vesk::ArchiveReadObject(ar, RUNTIME_CLASS(class_name))); \
        return ar; \
    }

namespace vesk {
// CArchive::ReadObject, reachable from IMPLEMENT_SERIAL without the
// archive's declaration.
CObject* ArchiveReadObject(CArchive& ar, const CRuntimeClass* pClass);
// Reports a static down-cast to the wrong class (debug log).
void ReportBadDowncast(const CRuntimeClass* pClass, const CObject* pObject);
} // namespace vesk

// The object as the class when it is one (or derives from it), else NULL.
inline CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    return pObject && pObject->IsKindOf(pClass) ? pObject : nullptr;
}
inline CObject* AFXAPI AfxStaticDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    if (pObject && !pObject->IsKindOf(pClass)) vesk::ReportBadDowncast(pClass, pObject);
    return pObject;
}

#define DYNAMIC_DOWNCAST(class_name, object) \
    (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), (object))))
#define STATIC_DOWNCAST(class_name, object) \
    (static_cast<class_name*>(AfxStaticDownCast(RUNTIME_CLASS(class_name), (object))))
