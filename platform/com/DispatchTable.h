// A member table that gives C++ objects an IDispatch in a few lines each.
//
// Each entry names a member, its DISPID, the kind of access it answers
// (method, property get, put or putref), the VARTYPEs of its parameters and
// result, and a C++ callable. The table does what every automation object
// must: names looked up without regard to case (unless the table is made
// case-sensitive), arguments taken right to left from DISPPARAMS, named
// arguments placed by position, the new value of a put taken from the
// DISPID_PROPERTYPUT argument, arguments coerced to the declared types,
// missing optional arguments passed as VT_ERROR/DISP_E_PARAMNOTFOUND, the
// result coerced to the declared type, and a thrown DispatchException turned
// into DISP_E_EXCEPTION with EXCEPINFO filled. Arguments given to a property
// that takes none (coll.Items(1), coll.Items(1) = x) go to the default member
// of the object the property returns.
//
// The table holds no object: Invoke takes the target, which handlers reach
// through DispCall::Target, so one table can serve every instance of a class.
#pragma once

#include "platform/com/oaidl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Thrown by a member to raise an automation exception. A program code (the
// wCode, e.g. 1000) and an SCODE are exclusive; the source defaults to the
// table's source name.
class DispatchException {
public:
    DispatchException(WORD code, std::u16string description, std::u16string source = {})
        : code(code), description(std::move(description)), source(std::move(source))
    {
    }
    static DispatchException FromSCode(SCODE scode, std::u16string description, std::u16string source = {})
    {
        DispatchException e(0, std::move(description), std::move(source));
        e.scode = scode;
        return e;
    }

    WORD code = 0;
    SCODE scode = 0;
    std::u16string description;
    std::u16string source;
    std::u16string helpFile;
    DWORD helpContext = 0;
};

// Thrown by a member to fail the call with a plain HRESULT (no EXCEPINFO),
// e.g. DISP_E_BADINDEX or DISP_E_TYPEMISMATCH; argument is the position of
// the offending parameter (0 = first), if any.
struct DispatchError {
    HRESULT hr;
    int argument = -1;
};

struct DispParam {
    VARTYPE vt = VT_VARIANT;  // VT_VARIANT takes the argument as passed, references included
    bool optional = false;
    std::u16string_view name = {};  // for named arguments
};
inline DispParam Optional(VARTYPE vt, std::u16string_view name = {}) { return DispParam{vt, true, name}; }

// One call as a member sees it.
class DispCall {
public:
    void* Target() const { return target_; }
    template <class T>
    T* Target() const
    {
        return static_cast<T*>(target_);
    }
    DISPID Id() const { return id_; }
    WORD Flags() const { return flags_; }
    LCID Lcid() const { return lcid_; }
    // The caller passed to IDispatchEx::InvokeEx, and its DISPID_THIS object.
    IServiceProvider* Caller() const { return caller_; }
    IDispatch* This() const { return this_; }

    // Declared parameters, coerced; for a put the last one is the new value.
    UINT ArgCount() const { return argCount_; }
    const VARIANT& Arg(UINT i) const { return args_[CheckedIndex(i)]; }
    VARIANT& MutableArg(UINT i) { return args_[CheckedIndex(i)]; }
    bool IsMissing(UINT i) const;
    const VARIANT& Value() const { return Arg(argCount_ - 1); }

    // Typed reads of coerced arguments; a missing one reads as the fallback.
    LONG ArgI4(UINT i, LONG fallback = 0) const;
    double ArgR8(UINT i, double fallback = 0) const;
    bool ArgBool(UINT i, bool fallback = false) const;
    std::u16string ArgStr(UINT i, std::u16string_view fallback = {}) const;
    IDispatch* ArgDispatch(UINT i) const;  // not AddRef'd

    // The result; the table coerces it to the declared type.
    void Return(LONG value);
    void Return(double value);
    void Return(bool value);
    void Return(std::u16string_view text);
    void Return(const char16_t* text) { Return(std::u16string_view(text ? text : u"")); }
    void Return(IDispatch* object);  // AddRef'd here
    void Return(IUnknown* object);   // AddRef'd here
    void ReturnVariant(const VARIANT& value);  // copied
    VARIANT& Result() { return result_; }

private:
    friend class DispatchTable;
    DispCall() = default;
    ~DispCall();
    DispCall(const DispCall&) = delete;
    DispCall& operator=(const DispCall&) = delete;
    UINT CheckedIndex(UINT i) const;
    void SetArgCount(UINT count);  // each argument VT_EMPTY

    void* target_ = nullptr;
    DISPID id_ = 0;
    WORD flags_ = 0;
    LCID lcid_ = 0;
    IServiceProvider* caller_ = nullptr;
    IDispatch* this_ = nullptr;
    // Most members take a few arguments: those live here, not on the heap.
    static constexpr UINT kInlineArgs = 6;
    VARIANT inlineArgs_[kInlineArgs];
    std::vector<VARIANT> moreArgs_;
    VARIANT* args_ = inlineArgs_;
    UINT argCount_ = 0;
    VARIANT result_{};
};

using DispHandler = std::function<void(DispCall&)>;

struct DispMember {
    std::u16string name;
    DISPID id = DISPID_UNKNOWN;
    WORD kind = DISPATCH_METHOD;  // exactly one DISPATCH_* kind
    VARTYPE result = VT_EMPTY;    // VT_EMPTY: none; VT_VARIANT: as the handler sets it
    std::vector<DispParam> params;
    DispHandler handler;
};

class DispatchTable {
public:
    // DISPID_UNKNOWN as id takes the next free positive DISPID, or the one
    // already given to the same name.
    DispatchTable& Method(std::u16string name, DISPID id, VARTYPE result, std::vector<DispParam> params,
                          DispHandler handler);
    // A property with a getter and, unless put is empty, a setter. index are
    // the parameters of an indexed property; the setter's value comes last.
    DispatchTable& Property(std::u16string name, DISPID id, VARTYPE type, DispHandler get, DispHandler put = {},
                            std::vector<DispParam> index = {});
    // A property set by reference (Set x.p = obj), with an optional getter.
    DispatchTable& PropertyRef(std::u16string name, DISPID id, VARTYPE type, DispHandler get, DispHandler putRef);
    DispatchTable& Add(DispMember member);

    // Names compare exactly instead of case-insensitively.
    DispatchTable& SetCaseSensitive(bool exact)
    {
        caseSensitive_ = exact;
        return *this;
    }
    bool CaseSensitive() const { return caseSensitive_; }
    // The bstrSource of exceptions that name none (usually the ProgID).
    DispatchTable& SetSource(std::u16string source)
    {
        source_ = std::move(source);
        return *this;
    }

    const std::vector<DispMember>& Members() const { return members_; }
    // Each DISPID once, in table order.
    std::vector<DISPID> Ids() const;
    const DispMember* Find(DISPID id, WORD kind) const;
    const DispMember* FirstWithId(DISPID id) const;
    // DISP_E_UNKNOWNNAME when absent.
    HRESULT IdOfName(std::u16string_view name, bool caseSensitive, DISPID* id) const;

    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
    HRESULT Invoke(void* target, DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr, IServiceProvider* caller = nullptr) const;

private:
    HRESULT InvokeDefaultOfResult(void* target, DISPID id, LCID lcid, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* excep, UINT* argErr, IServiceProvider* caller) const;
    DISPID AssignId(const std::u16string& name, DISPID id) const;

    std::vector<DispMember> members_;
    // (DISPID, kind) -> the first such member, so that a call into a table of
    // hundreds of members finds its entry at once.
    std::unordered_map<std::uint64_t, std::uint32_t> byIdAndKind_;
    bool caseSensitive_ = false;
    std::u16string source_;
};

// Fills an EXCEPINFO from an exception (source defaulting to defaultSource).
void FillExcepInfo(EXCEPINFO* info, const DispatchException& e, std::u16string_view defaultSource);
