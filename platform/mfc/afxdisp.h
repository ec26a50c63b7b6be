// Dispatch maps: a command target's automation members as a table.
//
//   class CXDoc : public CCmdTarget {
//       DECLARE_DISPATCH_MAP()
//       long GetCount();  void SetCount(long n);  BSTR Name(short index);
//   };
//   BEGIN_DISPATCH_MAP(CXDoc, CCmdTarget)
//       DISP_PROPERTY_EX(CXDoc, "Count", GetCount, SetCount, VT_I4)
//       DISP_FUNCTION(CXDoc, "Name", Name, VT_BSTR, VTS_I2)
//   END_DISPATCH_MAP()
//
// The entries build a DispatchTable once per class (the base class's
// members first) and the object's IDispatch serves it. Arguments reach the
// member converted to its C++ parameter types (integers, bool, double,
// LPCTSTR, const VARIANT&, IDispatch*); a BSTR, IDispatch* or VARIANT result
// is owned by the framework once returned, as the framework's convention
// has it. DISPIDs follow the order of the entries from 1; the _ID forms name
// one explicitly.
#pragma once

#include "platform/com/DispatchObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CCmdTarget.h"

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// Parameter type strings: one byte per parameter, the VARTYPE (0x40 = by reference).
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_CY "\x06"
#define VTS_DATE "\x07"
#define VTS_BSTR "\x08"
#define VTS_WBSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"

// The object behind a dispatch map's call.
class CCmdTargetDispatch final : public DispatchObject {
public:
    CCmdTargetDispatch(CCmdTarget* owner, std::shared_ptr<const DispatchTable> table)
        : DispatchObject(std::move(table)), m_pOwner(owner)
    {
    }
    ~CCmdTargetDispatch() override = default;
    ULONG AddRef() override { return m_pOwner->ExternalAddRef(); }
    ULONG Release() override { return m_pOwner->ExternalRelease(); }
    HRESULT QueryExtraInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        IUnknown* other = m_pOwner->GetInterfaceHook(&riid);
        if (!other) return E_NOINTERFACE;
        m_pOwner->ExternalAddRef();
        *ppv = other;
        return S_OK;
    }
    CCmdTarget* m_pOwner;
};

namespace vesk::afx {

inline CCmdTarget* DispOwner(const DispCall& call)
{
    return static_cast<CCmdTargetDispatch*>(static_cast<DispatchObject*>(call.Target()))->m_pOwner;
}

std::vector<DispParam> DispParams(const char* vts);
std::u16string DispName(const char* name);
inline std::u16string DispName(const char16_t* name) { return name; }
// Makes the member named `name` also the object's default (DISPID_VALUE).
void DispDefault(DispatchTable& table, const std::u16string& name);
// A member a derived class's map declares again (same name, same kind)
// replaces its base's entry in place, as the most derived map is searched
// first; its DISPID stays the base's.
void DispDerivedWins(DispatchTable& table);
[[noreturn]] void DispNotSupported();

// One argument converted to a C++ parameter type; the holder keeps text alive.
template <class T>
struct DispArg {
    static auto Get(DispCall& call, UINT i)
    {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, bool>) {
            return call.ArgBool(i);
        } else if constexpr (std::is_integral_v<U>) {
            return static_cast<U>(call.ArgI4(i));
        } else if constexpr (std::is_floating_point_v<U>) {
            return static_cast<U>(call.ArgR8(i));
        } else if constexpr (std::is_same_v<U, LPCTSTR> || std::is_same_v<U, BSTR>) {
            return call.ArgStr(i);
        } else if constexpr (std::is_same_v<U, VARIANT> || std::is_same_v<U, VARIANT*>) {
            return &call.MutableArg(i);
        } else if constexpr (std::is_same_v<U, IDispatch*>) {
            return call.ArgDispatch(i);
        } else {
            static_assert(sizeof(U) == 0, "parameter type not supported by dispatch maps");
        }
    }
    template <class H>
    static T Pass(H& held)
    {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, LPCTSTR>) {
            return held.c_str();
        } else if constexpr (std::is_same_v<U, BSTR>) {
            return const_cast<BSTR>(held.c_str());
        } else if constexpr (std::is_same_v<U, VARIANT>) {
            return *held;
        } else {
            return held;
        }
    }
};

template <class R>
void DispReturn(DispCall& call, R&& r)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<U, bool>) {
        call.Return(r);
    } else if constexpr (std::is_integral_v<U>) {
        call.Return(static_cast<LONG>(r));
    } else if constexpr (std::is_floating_point_v<U>) {
        call.Return(static_cast<double>(r));
    } else if constexpr (std::is_same_v<U, BSTR>) {
        call.Return(std::u16string_view(r ? r : u""));
        SysFreeString(r);
    } else if constexpr (std::is_same_v<U, IDispatch*>) {
        call.Return(r);
        if (r) r->Release();
    } else if constexpr (std::is_same_v<U, VARIANT>) {
        call.ReturnVariant(r);
        VariantClear(&r);
    } else {
        call.Return(std::u16string_view(static_cast<LPCTSTR>(r)));  // CString and other text
    }
}

template <class C, class R, class... A, std::size_t... I>
void DispInvoke(C* self, R (C::*pmf)(A...), DispCall& call, std::index_sequence<I...>)
{
    if (call.ArgCount() < sizeof...(A)) throw DispatchError{DISP_E_BADPARAMCOUNT};
    auto held = std::make_tuple(DispArg<A>::Get(call, static_cast<UINT>(I))...);
    if constexpr (std::is_void_v<R>) {
        (self->*pmf)(DispArg<A>::Pass(std::get<I>(held))...);
    } else {
        R r = (self->*pmf)(DispArg<A>::Pass(std::get<I>(held))...);
        DispReturn(call, std::move(r));
    }
}

template <class T, class C, class R, class... A>
DispHandler DispMethod(R (C::*pmf)(A...))
{
    return [pmf](DispCall& call) {
        T* self = static_cast<T*>(DispOwner(call));
        DispInvoke<C>(self, pmf, call, std::index_sequence_for<A...>{});
    };
}

template <class T, class M>
DispHandler DispGetVar(M T::*member)
{
    return [member](DispCall& call) { DispReturn(call, static_cast<T*>(DispOwner(call))->*member); };
}

template <class T, class M>
DispHandler DispSetVar(M T::*member, void (T::*after)() = nullptr)
{
    return [member, after](DispCall& call) {
        T* self = static_cast<T*>(DispOwner(call));
        const UINT last = call.ArgCount() - 1;
        if constexpr (std::is_same_v<M, bool>) {
            self->*member = call.ArgBool(last);
        } else if constexpr (std::is_integral_v<M>) {
            self->*member = static_cast<M>(call.ArgI4(last));
        } else if constexpr (std::is_floating_point_v<M>) {
            self->*member = static_cast<M>(call.ArgR8(last));
        } else if constexpr (std::is_same_v<M, BSTR>) {
            SysFreeString(self->*member);
            self->*member = SysAllocString(call.ArgStr(last).c_str());
        } else {
            self->*member = call.ArgStr(last).c_str();  // CString and other text
        }
        if (after) (self->*after)();
    };
}

} // namespace vesk::afx

#define DECLARE_DISPATCH_MAP() \
public: \
    static const DispatchTable& GetThisDispatchTable(); \
    const DispatchTable* GetDispatchTable() const override; \
\
private:

#define BEGIN_DISPATCH_MAP(theClass, baseClass) \
    const DispatchTable* theClass::GetDispatchTable() const { return &GetThisDispatchTable(); } \
    const DispatchTable& theClass::GetThisDispatchTable() \
    { \
        static const DispatchTable table_ = [] { \
            using ThisClass [[maybe_unused]] = theClass; \
            DispatchTable t_ = baseClass::GetThisDispatchTable();

#define END_DISPATCH_MAP() \
    vesk::afx::DispDerivedWins(t_); \
    return t_; \
    }(); \
    return table_; \
    }

#define DISP_FUNCTION_ID(theClass, szExternalName, dispid, pfnMember, vtRetVal, vtsParams) \
    t_.Method(vesk::afx::DispName(szExternalName), (dispid), (vtRetVal), vesk::afx::DispParams(vtsParams), \
              vesk::afx::DispMethod<ThisClass>(&ThisClass::pfnMember));
#define DISP_FUNCTION(theClass, szExternalName, pfnMember, vtRetVal, vtsParams) \
    DISP_FUNCTION_ID(theClass, szExternalName, DISPID_UNKNOWN, pfnMember, vtRetVal, vtsParams)

#define DISP_PROPERTY_PARAM_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType, vtsParams) \
    t_.Property(vesk::afx::DispName(szExternalName), (dispid), (vtPropType), \
                vesk::afx::DispMethod<ThisClass>(&ThisClass::pfnGet), \
                vesk::afx::DispMethod<ThisClass>(&ThisClass::pfnSet), vesk::afx::DispParams(vtsParams));
#define DISP_PROPERTY_PARAM(theClass, szExternalName, pfnGet, pfnSet, vtPropType, vtsParams) \
    DISP_PROPERTY_PARAM_ID(theClass, szExternalName, DISPID_UNKNOWN, pfnGet, pfnSet, vtPropType, vtsParams)
#define DISP_PROPERTY_EX_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType) \
    DISP_PROPERTY_PARAM_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType, VTS_NONE)
#define DISP_PROPERTY_EX(theClass, szExternalName, pfnGet, pfnSet, vtPropType) \
    DISP_PROPERTY_PARAM_ID(theClass, szExternalName, DISPID_UNKNOWN, pfnGet, pfnSet, vtPropType, VTS_NONE)

#define DISP_PROPERTY_NOTIFY_ID(theClass, szExternalName, dispid, memberName, pfnAfterSet, vtPropType) \
    t_.Property(vesk::afx::DispName(szExternalName), (dispid), (vtPropType), \
                vesk::afx::DispGetVar<ThisClass>(&ThisClass::memberName), \
                vesk::afx::DispSetVar<ThisClass>(&ThisClass::memberName, &ThisClass::pfnAfterSet));
#define DISP_PROPERTY_NOTIFY(theClass, szExternalName, memberName, pfnAfterSet, vtPropType) \
    DISP_PROPERTY_NOTIFY_ID(theClass, szExternalName, DISPID_UNKNOWN, memberName, pfnAfterSet, vtPropType)
#define DISP_PROPERTY_ID(theClass, szExternalName, dispid, memberName, vtPropType) \
    t_.Property(vesk::afx::DispName(szExternalName), (dispid), (vtPropType), \
                vesk::afx::DispGetVar<ThisClass>(&ThisClass::memberName), \
                vesk::afx::DispSetVar<ThisClass>(&ThisClass::memberName));
#define DISP_PROPERTY(theClass, szExternalName, memberName, vtPropType) \
    DISP_PROPERTY_ID(theClass, szExternalName, DISPID_UNKNOWN, memberName, vtPropType)

#define DISP_DEFVALUE(theClass, szExternalName) vesk::afx::DispDefault(t_, vesk::afx::DispName(szExternalName));
