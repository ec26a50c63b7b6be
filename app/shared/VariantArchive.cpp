#include "app/shared/VariantArchive.h"

#include "app/shared/ObjectsReadScope.h"
#include "app/shared/ScriptParams.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CCmdTarget.h"

#include <vector>

namespace {

void WriteDispatch(IDispatch* dispatch, CArchive& ar)
{
    CObject* object = DispatchToObject(dispatch);
    if (object) {
        ar << 1;
        ar.WriteObject(object);
    } else {
        ar << 0;
    }
}

void ReadDispatch(CArchive& ar, VARIANT& value, ObjectsReadMap& objectsRead)
{
    value.pdispVal = nullptr;
    int flag = 0;
    ar >> flag;
    if (flag) {
        // Containers read inside this object join this read's table, so that
        // everything the archive can refer back to lives as long as it does.
        ObjectsReadScope scope(ar, &objectsRead);
        ObjectsReadMap& table = scope.Table();
        CObject* object = ar.ReadObject(nullptr);
        const bool made = ar.ReadObjectWasNew();
        if (!object) {
            V_VT(&value) = VT_EMPTY;
            return;
        }
        auto it = table.find(object);
        if (it != table.end()) {
            // A second reference: the same script object again, or an object
            // that was not kept, which reads as nothing once more.
            if (it->second) {
                it->second->AddRef();
                value.pdispVal = it->second;
            }
        } else if (!made) {
            // A reference to an object whose own data is still being read (a
            // list that holds itself, directly or further down): such a
            // cycle could never be freed, and a half-read object must not be
            // held, so the archive is refused.
            V_VT(&value) = VT_EMPTY;
            AfxThrowArchiveException(CArchiveException::badIndex);
        } else if (auto* link = dynamic_cast<ScriptObjectLink*>(object)) {
            // The value takes the reference the object was made with; the
            // table holds one of its own, since the value may be let go before
            // a later reference to the same object is read.
            IDispatch* dispatch = link->GetLinkedDispatch();
            table.emplace(object, dispatch);
            dispatch->AddRef();
            value.pdispVal = dispatch;
        } else {
            table.emplace(object, nullptr);
            // Only script objects are stored as values; any other object
            // (an array of the collections, say) is not a file the program wrote.
            if (!object->IsKindOf(RUNTIME_CLASS(CCmdTarget))) {
                // What such a collection read for itself goes with it.
                ar.FreeCollectionElements(object);
                V_VT(&value) = VT_EMPTY;
                AfxThrowArchiveException(CArchiveException::badClass);
            }
        }
    }
    if (!value.pdispVal)
        V_VT(&value) = VT_EMPTY;
}

} // namespace

ObjectsReadMap::~ObjectsReadMap()
{
    for (auto& [object, dispatch] : *this) {
        if (dispatch)
            dispatch->Release();
        else
            delete object;
    }
}

void WriteVariant(const VARIANT& in, CArchive& ar)
{
    const VARIANT* v = &in;
    // A by-reference VARIANT (and a bare VT_VARIANT, which is one too) is
    // written as the value it points to, so the reader meets a plain value.
    while ((V_VT(v) == VT_VARIANT || V_VT(v) == (VT_VARIANT | VT_BYREF)) && v->pvarVal)
        v = v->pvarVal;
    VARTYPE vt = V_VT(v);
    if (vt == VT_VARIANT || vt == (VT_VARIANT | VT_BYREF))
        vt = VT_EMPTY; // a null reference has nothing to store
    if (vt == (VT_DISPATCH | VT_BYREF)) {
        ar << static_cast<WORD>(vt);
        WriteDispatch(v->ppdispVal ? *v->ppdispVal : nullptr, ar);
        return;
    }
    ar << static_cast<WORD>(vt);
    if (vt & VT_ARRAY)
        return;
    switch (vt) {
    case VT_I2: ar << static_cast<short>(v->iVal); break;
    case VT_I4:
    case VT_ERROR: ar << static_cast<int>(v->lVal); break;
    case VT_R4: ar << v->fltVal; break;
    case VT_R8:
    case VT_DATE: ar << v->dblVal; break;
    case VT_CY:
        ar << static_cast<unsigned>(static_cast<unsigned long long>(v->cyVal.int64) & 0xffffffffu);
        ar << static_cast<unsigned>(static_cast<unsigned long long>(v->cyVal.int64) >> 32);
        break;
    case VT_BSTR: {
        UINT bytes = v->bstrVal ? SysStringByteLen(v->bstrVal) : 0;
        ar << static_cast<unsigned>(bytes);
        if (bytes)
            ar.Write(v->bstrVal, bytes);
        break;
    }
    case VT_DISPATCH: WriteDispatch(v->pdispVal, ar); break;
    case VT_BOOL: ar << static_cast<short>(v->boolVal); break;
    case VT_UI1: ar << static_cast<unsigned char>(v->bVal); break;
    default: break;
    }
}

void ReadNamedVariants(CArchive& ar, ObjectsReadMap& objectsRead,
                       const std::function<void(const CString& name, VARIANT* value)>& store)
{
    for (;;) {
        CString name;
        ar >> name;
        if (name.IsEmpty()) return;
        auto* value = new VARIANT;
        VariantInit(value);
        try {
            ReadVariant(ar, *value, objectsRead);
        } catch (...) {
            VariantClear(value);
            delete value;
            throw;
        }
        store(name, value);
    }
}

void ReadVariant(CArchive& ar, VARIANT& value, ObjectsReadMap& objectsRead)
{
    if (V_VT(&value) != VT_EMPTY)
        VariantClear(&value);
    WORD vt = 0;
    ar >> vt;
    value.llVal = 0;
    V_VT(&value) = vt;
    if (vt & VT_ARRAY) {
        V_VT(&value) = VT_EMPTY;
        return;
    }
    switch (vt) {
    case VT_I2: { short s; ar >> s; value.iVal = s; break; }
    case VT_I4:
    case VT_ERROR: { int i; ar >> i; value.lVal = i; break; }
    case VT_R4: ar >> value.fltVal; break;
    case VT_R8:
    case VT_DATE: ar >> value.dblVal; break;
    case VT_CY: {
        unsigned lo = 0, hi = 0;
        ar >> lo >> hi;
        value.cyVal.int64 = static_cast<long long>((static_cast<unsigned long long>(hi) << 32) | lo);
        break;
    }
    case VT_BSTR: {
        value.bstrVal = nullptr;
        unsigned bytes = 0;
        ar >> bytes;
        if (bytes == 0)
            break;
        // The length comes from the file: an odd one cannot be UTF-16, and a
        // length beyond the data must not allocate it up front. Reading in
        // chunks raises end-of-file as soon as the data runs out.
        if (bytes & 1) {
            V_VT(&value) = VT_EMPTY;
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
        std::vector<char> data;
        constexpr unsigned kChunk = 64 * 1024;
        try {
            while (data.size() < bytes) {
                unsigned n = std::min<unsigned>(kChunk, bytes - static_cast<unsigned>(data.size()));
                std::size_t at = data.size();
                data.resize(at + n);
                ar.EnsureRead(data.data() + at, n);
            }
        } catch (...) {
            V_VT(&value) = VT_EMPTY;
            throw;
        }
        value.bstrVal = SysAllocStringByteLen(data.data(), bytes);
        if (!value.bstrVal) {
            V_VT(&value) = VT_EMPTY;
            AfxThrowMemoryException();
        }
        break;
    }
    case VT_DISPATCH:
    case VT_DISPATCH | VT_BYREF:
        V_VT(&value) = VT_DISPATCH;
        try {
            ReadDispatch(ar, value, objectsRead);
        } catch (...) {
            V_VT(&value) = VT_EMPTY;
            throw;
        }
        break;
    case VT_BOOL: { short b; ar >> b; value.boolVal = b; break; }
    case VT_UI1: ar >> value.bVal; break;
    default:
        // Types stored without a value, and by-reference types whose pointer
        // would mean nothing when read back: nothing follows the type.
        if (vt & VT_BYREF)
            V_VT(&value) = VT_EMPTY;
        break;
    }
}
