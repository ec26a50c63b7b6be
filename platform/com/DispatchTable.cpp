/*
 * Turns a raw IDispatch call into a C++ handler call and turns the outcome back into an HRESULT, a
 * VARIANT and an EXCEPINFO. Registration appends members to a vector and indexes them by DISPID
 * and access kind; Invoke looks the member up, maps DISPPARAMS onto parameter positions, coerces
 * the arguments into a DispCall and runs the handler. The DispCall owns the coerced arguments and
 * the result until Invoke returns, so early exits release them through its destructor. Handlers
 * report failure by throwing, and Invoke translates those exceptions. Pointers returned by lookups
 * point into the vector, so registration must be finished before they are used.
 */
#include "platform/com/DispatchTable.h"

#include "platform/com/comutil.h"
#include "platform/com/variant_internal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

using vesk::com::AllocBstr;
using vesk::com::BstrView;
using vesk::com::NamesEqualNoCase;
using vesk::com::StrView;

// ---------------------------------------------------------------------------
// EXCEPINFO helpers
void ExcepInfoFill(EXCEPINFO* info)
{
    // The callback pointer is cleared before the call, so filling the same structure again does
    // not run it twice.
    if (!info || !info->pfnDeferredFillIn) return;
    auto fill = info->pfnDeferredFillIn;
    info->pfnDeferredFillIn = nullptr;
    fill(info);
}

// Releases the three strings and zeroes the structure, so a second clear finds null strings, which
// SysFreeString accepts.
void ExcepInfoClear(EXCEPINFO* info)
{
    if (!info) return;
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
}

// An SCODE wins over a wCode, and with neither set the generic exception code is used. A wCode of
// 1000 (0x3E8) becomes 0x800A03E8.
HRESULT ExcepInfoResult(const EXCEPINFO& info)
{
    if (info.scode) return info.scode;
    if (info.wCode) return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, info.wCode);
    return DISP_E_EXCEPTION;
}

// The structure is overwritten without freeing its old strings, so it must not own any on entry.
// The new strings belong to the caller, who can release them with ExcepInfoClear. A nonzero scode
// forces wCode to 0, because the two are exclusive.
void FillExcepInfo(EXCEPINFO* info, const DispatchException& e, std::u16string_view defaultSource)
{
    if (!info) return;
    *info = EXCEPINFO{};
    info->wCode = e.scode ? 0 : e.code;
    info->scode = e.scode;
    info->bstrSource = AllocBstr(e.source.empty() ? defaultSource : std::u16string_view(e.source));
    info->bstrDescription = AllocBstr(e.description);
    if (!e.helpFile.empty()) info->bstrHelpFile = AllocBstr(e.helpFile);
    info->dwHelpContext = e.helpContext;
}

// ---------------------------------------------------------------------------
// DispCall
namespace {

// A value held in the VARIANT itself: valid, copied bit for bit, dropped
// without a clear.
bool IsPlainScalar(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_ERROR: case VT_BOOL: case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8:
    case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

// References point at the caller's storage and own nothing either.
bool OwnsNothing(VARTYPE vt) { return IsPlainScalar(vt) || (vt & VT_BYREF) != 0; }

// Skips the VariantClear call for values that have nothing to release, which covers numbers and
// references.
void Drop(VARIANT& v)
{
    if (!OwnsNothing(v.vt)) VariantClear(&v);
}

}  // namespace

// Covers just the first argCount_ slots, the ones SetArgCount initialised. When Invoke returns
// before that call the count is 0, and the uninitialised inline slots are left alone.
DispCall::~DispCall()
{
    for (UINT i = 0; i < argCount_; ++i) Drop(args_[i]);
    Drop(result_);
}

UINT DispCall::CheckedIndex(UINT i) const
{
    if (i >= argCount_) throw std::out_of_range("no such argument");
    return i;
}

// Up to 6 arguments use the inline array; with 7 or more, args_ is redirected to the vector. Each
// slot is initialised before coercion starts, because the copy functions clear their destination
// and the destructor drops all of them even if coercion stops halfway.
void DispCall::SetArgCount(UINT count)
{
    if (count > kInlineArgs) {
        moreArgs_.resize(count);
        args_ = moreArgs_.data();
    }
    argCount_ = count;
    for (UINT i = 0; i < count; ++i) VariantInit(&args_[i]);
}

bool DispCall::IsMissing(UINT i) const
{
    const VARIANT& v = Arg(i);
    return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

namespace {

// Reads an argument as another type; a failed coercion is the caller's
// type error, reported like one the table found.
VARIANT Coerced(const VARIANT& v, VARTYPE vt, LCID lcid, UINT index)
{
    VARIANT out;
    VariantInit(&out);
    const HRESULT hr = VariantChangeTypeEx(&out, &v, lcid, 0, vt);
    // The index is a parameter position, counted from 0 on the left. Invoke converts it to an
    // rgvarg index before the caller sees it.
    if (FAILED(hr)) throw DispatchError{hr, static_cast<int>(index)};
    return out;
}

}  // namespace

// An argument that already has the wanted type is read as it stands.
LONG DispCall::ArgI4(UINT i, LONG fallback) const
{
    const VARIANT& v = Arg(i);
    if (v.vt == VT_I4) return v.lVal;
    // The missing marker is itself a VT_ERROR value, so it has to be recognised before coercion,
    // which would treat it as a bad argument.
    if (IsMissing(i)) return fallback;
    return Coerced(v, VT_I4, lcid_, i).lVal;
}

double DispCall::ArgR8(UINT i, double fallback) const
{
    const VARIANT& v = Arg(i);
    if (v.vt == VT_R8) return v.dblVal;
    if (IsMissing(i)) return fallback;
    return Coerced(v, VT_R8, lcid_, i).dblVal;
}

bool DispCall::ArgBool(UINT i, bool fallback) const
{
    const VARIANT& v = Arg(i);
    // Any nonzero boolVal counts as true, not just VARIANT_TRUE (-1).
    if (v.vt == VT_BOOL) return v.boolVal != VARIANT_FALSE;
    if (IsMissing(i)) return fallback;
    return Coerced(v, VT_BOOL, lcid_, i).boolVal != VARIANT_FALSE;
}

std::u16string DispCall::ArgStr(UINT i, std::u16string_view fallback) const
{
    const VARIANT& arg = Arg(i);
    if (arg.vt == VT_BSTR) return std::u16string(BstrView(arg.bstrVal));
    if (IsMissing(i)) return std::u16string(fallback);
    // Unlike the numeric reads, this coercion allocates a BSTR that belongs to this method, so it
    // is cleared once the text has been copied out.
    VARIANT v = Coerced(arg, VT_BSTR, lcid_, i);
    std::u16string s(BstrView(v.bstrVal));
    VariantClear(&v);
    return s;
}

IDispatch* DispCall::ArgDispatch(UINT i) const
{
    const VARIANT* v = &Arg(i);
    // A reference to a VARIANT is unwrapped one level, so an object held in a script variable is
    // found as well as one passed directly.
    if (v->vt == (VT_VARIANT | VT_BYREF)) v = v->pvarVal;
    if (v->vt == VT_DISPATCH) return v->pdispVal;
    if (v->vt == (VT_DISPATCH | VT_BYREF)) return *v->ppdispVal;
    // An omitted, empty or null argument reads as no object; other types are an error for this
    // parameter. The pointer is borrowed from the argument and stays valid while the call holds
    // it.
    if (IsMissing(i) || v->vt == VT_EMPTY || v->vt == VT_NULL) return nullptr;
    throw DispatchError{DISP_E_TYPEMISMATCH, static_cast<int>(i)};
}

void DispCall::Return(LONG value)
{
    // Dropping the earlier result first lets a handler call Return more than once; the last value
    // stands.
    VariantClear(&result_);
    result_.vt = VT_I4;
    result_.lVal = value;
}

void DispCall::Return(double value)
{
    VariantClear(&result_);
    result_.vt = VT_R8;
    result_.dblVal = value;
}

void DispCall::Return(bool value)
{
    VariantClear(&result_);
    result_.vt = VT_BOOL;
    result_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void DispCall::Return(std::u16string_view text)
{
    VariantClear(&result_);
    result_.bstrVal = AllocBstr(text);
    if (!result_.bstrVal) throw std::bad_alloc();
    // The type is set after the allocation has succeeded. If it fails, the result is still
    // VT_EMPTY and the destructor has no string to free; Invoke reports the exception as
    // E_OUTOFMEMORY.
    result_.vt = VT_BSTR;
}

void DispCall::Return(IDispatch* object)
{
    VariantClear(&result_);
    // A null object is still returned as VT_DISPATCH with a null pointer, so the caller sees an
    // object type rather than an empty result.
    if (object) object->AddRef();
    result_.vt = VT_DISPATCH;
    result_.pdispVal = object;
}

void DispCall::Return(IUnknown* object)
{
    VariantClear(&result_);
    if (object) object->AddRef();
    result_.vt = VT_UNKNOWN;
    result_.punkVal = object;
}

void DispCall::ReturnVariant(const VARIANT& value)
{
    // The copy follows references, so the result does not point into storage that may be gone once
    // the handler returns.
    const HRESULT hr = VariantCopyInd(&result_, &value);
    if (FAILED(hr)) throw DispatchError{hr};
}

// ---------------------------------------------------------------------------
// The table
DISPID DispatchTable::AssignId(const std::u16string& name, DISPID id) const
{
    // An explicit id is taken as it is. Otherwise a name already in the table, compared without
    // case, gives its id, and a new name gets one more than the highest id, at least 1: with ids
    // 1, 7 and -4 the next is 8.
    if (id != DISPID_UNKNOWN) return id;
    DISPID next = 1;
    for (const auto& m : members_) {
        if (NamesEqualNoCase(m.name, name)) return m.id;
        next = std::max(next, m.id + 1);
    }
    return next;
}

DispatchTable& DispatchTable::Add(DispMember member)
{
    member.id = AssignId(member.name, member.id);
    // The kind fills the low 16 bits and the DISPID the bits above: id 3 with DISPATCH_METHOD (1)
    // gives 0x30001. Find must build its key the same way.
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(member.id)) << 16) | member.kind;
    // emplace keeps an existing entry, so the first member with a given id and kind answers calls.
    // The index is taken before push_back, and an index rather than a pointer is stored because
    // the vector may move its elements as it grows.
    byIdAndKind_.emplace(key, static_cast<std::uint32_t>(members_.size()));
    members_.push_back(std::move(member));
    return *this;
}

DispatchTable& DispatchTable::Method(std::u16string name, DISPID id, VARTYPE result, std::vector<DispParam> params,
                                     DispHandler handler)
{
    return Add(DispMember{std::move(name), id, DISPATCH_METHOD, result, std::move(params), std::move(handler)});
}

DispatchTable& DispatchTable::Property(std::u16string name, DISPID id, VARTYPE type, DispHandler get, DispHandler put,
                                       std::vector<DispParam> index)
{
    // Resolved once up front so that getter and setter share one DISPID.
    id = AssignId(name, id);
    if (get) Add(DispMember{name, id, DISPATCH_PROPERTYGET, type, index, std::move(get)});
    if (put) {
        auto params = index;
        // The new value goes after the index parameters, and Invoke relies on that position. A
        // property with one index parameter has a getter with one parameter and a setter with two.
        params.push_back(DispParam{type});
        Add(DispMember{name, id, DISPATCH_PROPERTYPUT, VT_EMPTY, std::move(params), std::move(put)});
    }
    return *this;
}

DispatchTable& DispatchTable::PropertyRef(std::u16string name, DISPID id, VARTYPE type, DispHandler get,
                                          DispHandler putRef)
{
    id = AssignId(name, id);
    if (get) Add(DispMember{name, id, DISPATCH_PROPERTYGET, type, {}, std::move(get)});
    if (putRef) Add(DispMember{name, id, DISPATCH_PROPERTYPUTREF, VT_EMPTY, {DispParam{type}}, std::move(putRef)});
    return *this;
}

std::vector<DISPID> DispatchTable::Ids() const
{
    std::vector<DISPID> ids;
    for (const auto& m : members_)
        if (std::find(ids.begin(), ids.end(), m.id) == ids.end()) ids.push_back(m.id);
    return ids;
}

// kind must be the single flag the member was registered with. The pointer is valid until the next
// Add.
const DispMember* DispatchTable::Find(DISPID id, WORD kind) const
{
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << 16) | kind;
    const auto it = byIdAndKind_.find(key);
    return it == byIdAndKind_.end() ? nullptr : &members_[it->second];
}

const DispMember* DispatchTable::FirstWithId(DISPID id) const
{
    for (const auto& m : members_)
        if (m.id == id) return &m;
    return nullptr;
}

HRESULT DispatchTable::IdOfName(std::u16string_view name, bool caseSensitive, DISPID* id) const
{
    for (const auto& m : members_)
        if (caseSensitive ? m.name == name : NamesEqualNoCase(m.name, name)) {
            *id = m.id;
            return S_OK;
        }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchTable::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const
{
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // An unknown member name does not end the work: the remaining ids are still filled in, here
    // with DISPID_UNKNOWN, and the error is returned at the end.
    HRESULT hr = IdOfName(StrView(names[0]), caseSensitive_, &ids[0]);
    // Further names are parameters of that member; their ids are positions.
    const DispMember* owner = nullptr;
    // Several entries can share the DISPID. The first method with parameters is preferred; without
    // one, the last property entry that has parameters is used.
    for (const auto& m : members_)
        if (m.id == ids[0] && !m.params.empty() && (!owner || owner->kind != DISPATCH_METHOD)) owner = &m;
    // For a member whose first parameter is named "what", the names {member, "what"} give {its
    // DISPID, 0}. One unknown parameter name makes the whole call return DISP_E_UNKNOWNNAME,
    // though the other ids remain usable.
    for (UINT n = 1; n < count; ++n) {
        ids[n] = DISPID_UNKNOWN;
        if (owner)
            for (std::size_t p = 0; p < owner->params.size(); ++p)
                if (!owner->params[p].name.empty() && NamesEqualNoCase(owner->params[p].name, StrView(names[n])))
                    ids[n] = static_cast<DISPID>(p);
        if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

namespace {

bool IsMissingArg(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// The argument as the parameter declares it. Its type was checked once when
// the call came in; one that is already what the parameter wants and owns
// nothing is taken as it is.
HRESULT CoerceArg(const VARIANT& arg, VARTYPE vt, LCID lcid, VARIANT& out)
{
    // out must already be initialised, since the paths below clear it before writing. The bitwise
    // copy is limited to values that own nothing; copying a BSTR or an object pointer this way
    // would release it twice.
    if ((arg.vt == vt || vt == VT_VARIANT || vt == (VT_VARIANT | VT_BYREF)) && OwnsNothing(arg.vt)) {
        std::memcpy(static_cast<void*>(&out), &arg, sizeof out);
        return S_OK;
    }
    if (vt == VT_VARIANT || vt == (VT_VARIANT | VT_BYREF)) return VariantCopy(&out, &arg);
    // A reference parameter needs exactly its own type. A converted temporary would take the
    // handler's write and the caller would not see it.
    if (vt & VT_BYREF) {
        if (arg.vt != vt) return DISP_E_TYPEMISMATCH;
        return VariantCopy(&out, &arg);
    }
    return VariantChangeTypeEx(&out, &arg, lcid, 0, vt);
}

}  // namespace

HRESULT DispatchTable::Invoke(void* target, DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* excep, UINT* argErr, IServiceProvider* caller) const
{
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    // Named arguments are counted within cArgs, so a larger named count would make the later
    // subtraction total - named wrap around.
    if (params->cNamedArgs > params->cArgs || (params->cArgs && !params->rgvarg) ||
        (params->cNamedArgs && !params->rgdispidNamedArgs))
        return E_INVALIDARG;
    // The result is initialised, not cleared, so what it held before is not released. Failures
    // detected here leave it VT_EMPTY.
    if (result) VariantInit(result);

    // Pick the entry for the kind of access asked for.
    const DispMember* member = nullptr;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (put) {
        // The requested kind of put is tried first, then the other, so a plain assignment reaches
        // a property that has just a putref entry, and the reverse.
        const WORD first = (flags & DISPATCH_PROPERTYPUT) ? DISPATCH_PROPERTYPUT : DISPATCH_PROPERTYPUTREF;
        const WORD second = first == DISPATCH_PROPERTYPUT ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
        member = Find(id, first);
        if (!member) member = Find(id, second);
    } else {
        // Callers may set both flags when their syntax cannot tell a call from a read; the method
        // is then tried first.
        if (flags & DISPATCH_METHOD) member = Find(id, DISPATCH_METHOD);
        if (!member && (flags & DISPATCH_PROPERTYGET)) member = Find(id, DISPATCH_PROPERTYGET);
    }
    if (!member || !member->handler) {
        const DispMember* get = Find(id, DISPATCH_PROPERTYGET);
        // No setter, but positional arguments are present: coll.Items(1) = x is forwarded to the
        // object that the parameterless getter returns.
        if (put && params->cArgs > params->cNamedArgs && get && get->params.empty())
            return InvokeDefaultOfResult(target, id, lcid, flags, params, result, excep, argErr, caller);
        return DISP_E_MEMBERNOTFOUND;
    }

    DispCall call;
    call.target_ = target;
    call.id_ = id;
    call.flags_ = flags;
    call.lcid_ = lcid;
    call.caller_ = caller;

    // Named arguments: DISPID_THIS is the calling object, DISPID_PROPERTYPUT
    // the new value, the others parameter positions.
    const UINT total = params->cArgs;
    const UINT named = params->cNamedArgs;
    int valueIndex = -1;
    // Named arguments occupy the front of rgvarg, and entry n there pairs with entry n of
    // rgdispidNamedArgs. The positional ones follow.
    for (UINT n = 0; n < named; ++n) {
        const DISPID nid = params->rgdispidNamedArgs[n];
        if (nid == DISPID_THIS) {
            const VARIANT& v = params->rgvarg[n];
            if (v.vt == VT_DISPATCH) call.this_ = v.pdispVal;
        } else if (nid == DISPID_PROPERTYPUT) {
            valueIndex = static_cast<int>(n);
        }
    }
    const std::size_t declared = member->params.size();
    // For a put, the last declared parameter is the new value and cannot be filled by position. A
    // setter with an index and a value has declared 2 and indexParams 1.
    const std::size_t indexParams = put ? (declared ? declared - 1 : 0) : declared;
    if (put && valueIndex < 0) return DISP_E_PARAMNOTOPTIONAL;
    if (!put && valueIndex >= 0) return DISP_E_PARAMNOTFOUND;

    // rgvarg index per parameter; the few a member usually has need no heap.
    int fewSlots[DispCall::kInlineArgs];
    std::vector<int> manySlots;
    int* slots = fewSlots;
    if (declared > DispCall::kInlineArgs) {
        manySlots.resize(declared);
        slots = manySlots.data();
    }
    // -1 marks a parameter that received no argument.
    std::fill(slots, slots + declared, -1);
    const UINT positional = total - named;
    if (positional > indexParams) {
        // coll.Items(1) on a property without parameters: the arguments go
        // to the default member of the object the property returns.
        if (indexParams == 0 && Find(id, DISPATCH_PROPERTYGET) && Find(id, DISPATCH_PROPERTYGET)->params.empty())
            return InvokeDefaultOfResult(target, id, lcid, flags, params, result, excep, argErr, caller);
        return DISP_E_BADPARAMCOUNT;
    }
    // Positional arguments are stored last to first. For f(a, b, c), rgvarg is {c, b, a} and the
    // slots become 2, 1, 0.
    for (UINT p = 0; p < positional; ++p) slots[p] = static_cast<int>(total - 1 - p);
    for (UINT n = 0; n < named; ++n) {
        const DISPID nid = params->rgdispidNamedArgs[n];
        if (nid == DISPID_THIS || nid == DISPID_PROPERTYPUT) continue;
        // The limit is indexParams, so the value of a put cannot be addressed by its position,
        // only through DISPID_PROPERTYPUT.
        if (nid < 0 || static_cast<std::size_t>(nid) >= indexParams) {
            if (argErr) *argErr = n;
            return DISP_E_PARAMNOTFOUND;
        }
        // The parameter was already filled, either by position or by an earlier named argument.
        if (slots[nid] >= 0) return DISP_E_BADPARAMCOUNT;
        slots[nid] = static_cast<int>(n);
    }
    if (put && declared) slots[declared - 1] = valueIndex;

    // Every argument's type is checked here, once for the call.
    for (UINT a = 0; a < total; ++a) {
        const VARIANT& v = params->rgvarg[a];
        if (!IsPlainScalar(v.vt) && !vesk::com::IsValidVariantType(v.vt)) {
            if (argErr) *argErr = a;
            return DISP_E_BADVARTYPE;
        }
    }
    call.SetArgCount(static_cast<UINT>(declared));
    for (std::size_t p = 0; p < declared; ++p) {
        const DispParam& param = member->params[p];
        VARIANT& slot = call.args_[p];
        // A parameter can be absent in two ways, with different errors if it is required: no
        // argument at all gives DISP_E_BADPARAMCOUNT, an explicit missing marker gives
        // DISP_E_PARAMNOTOPTIONAL. An optional one gets the marker, which makes the typed reads
        // use their fallback.
        if (slots[p] < 0 || IsMissingArg(params->rgvarg[slots[p]])) {
            if (!param.optional) return slots[p] < 0 ? DISP_E_BADPARAMCOUNT : DISP_E_PARAMNOTOPTIONAL;
            slot.vt = VT_ERROR;
            slot.scode = DISP_E_PARAMNOTFOUND;
            continue;
        }
        const HRESULT hr = CoerceArg(params->rgvarg[slots[p]], param.vt, lcid, slot);
        if (FAILED(hr)) {
            if (argErr) *argErr = static_cast<UINT>(slots[p]);
            // Overflow and bad type codes pass through unchanged; other coercion failures are
            // reported as a type mismatch.
            return hr == DISP_E_BADVARTYPE || hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
        }
    }

    try {
        member->handler(call);
    } catch (const DispatchException& e) {
        FillExcepInfo(excep, e, source_);
        return DISP_E_EXCEPTION;
    } catch (const DispatchError& e) {
        // Converts the parameter position to the caller's rgvarg index: with two positional
        // arguments, parameter 0 is reported as 1. A parameter without an argument has no index to
        // report, so argErr is left alone.
        if (argErr && e.argument >= 0 && static_cast<std::size_t>(e.argument) < declared && slots[e.argument] >= 0)
            *argErr = static_cast<UINT>(slots[e.argument]);
        // bad_alloc derives from std::exception, so its handler must stay ahead of the general one
        // below.
        return e.hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        // A fault inside a member still reaches the script as an error it can report.
        const std::string what = e.what();
        FillExcepInfo(excep, DispatchException::FromSCode(E_FAIL, std::u16string(what.begin(), what.end())), source_);
        return DISP_E_EXCEPTION;
    }

    // Anything a setter or a member without a declared result returned is dropped with the call.
    if (put || member->result == VT_EMPTY) return S_OK;
    VARIANT& value = call.result_;
    if (member->result != VT_VARIANT && value.vt != member->result) {
        const HRESULT hr = VariantChangeTypeEx(&value, &value, lcid, 0, member->result);
        if (FAILED(hr)) return hr;
    }
    if (result) {
        // Ownership moves with the bits. Marking the source empty keeps the destructor from
        // freeing a string or object the caller now holds. With a null result pointer, the
        // destructor releases the value instead.
        std::memcpy(static_cast<void*>(result), &value, sizeof value);
        value.vt = VT_EMPTY;
    }
    return S_OK;
}

HRESULT DispatchTable::InvokeDefaultOfResult(void* target, DISPID id, LCID lcid, WORD flags, DISPPARAMS* params,
                                             VARIANT* result, EXCEPINFO* excep, UINT* argErr,
                                             IServiceProvider* caller) const
{
    VARIANT object;
    VariantInit(&object);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The getter is called with no arguments and without put flags, so this inner Invoke cannot be
    // forwarded again and the recursion ends here.
    HRESULT hr = Invoke(target, id, lcid, DISPATCH_PROPERTYGET, &none, &object, excep, argErr, caller);
    if (FAILED(hr)) return hr;
    if (object.vt != VT_DISPATCH || !object.pdispVal) {
        VariantClear(&object);
        return DISP_E_BADPARAMCOUNT;
    }
    // Flags and arguments go through unchanged, so a put stays a put and argErr still refers to
    // the caller's rgvarg. The object is released after the call, since this reference may be the
    // last one keeping it alive.
    hr = object.pdispVal->Invoke(DISPID_VALUE, IID_NULL, lcid, flags, params, result, excep, argErr);
    VariantClear(&object);
    return hr;
}
