// Automation data: BSTR, VARIANT, SAFEARRAY, the coercions between variant
// types and the comparison of variants.
//
// A BSTR is char16_t text preceded by its byte length and followed by a NUL;
// it may hold embedded NULs, and a null BSTR reads as the empty string.
// VARIANT has the 64-bit layout (24 bytes, DECIMAL overlaying the header).
// Coercions follow automation: integers round half to even, out-of-range
// values fail with DISP_E_OVERFLOW, unparsable text with DISP_E_TYPEMISMATCH,
// booleans are 0 and -1, dates are days since 1899-12-30 with the time as the
// fraction, and objects convert through their DISPID_VALUE property.
#pragma once

#include "platform/com/unknwn.h"

struct IDispatch;
struct IRecordInfo;

using BSTR = OLECHAR*;
using LPBSTR = BSTR*;
using VARTYPE = unsigned short;
using VARIANT_BOOL = short;
using DATE = double;
using DISPID = LONG;
using MEMBERID = DISPID;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

union CY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
};
using CURRENCY = CY;

struct DECIMAL {
    USHORT wReserved;
    union {
        struct {
            BYTE scale;  // digits after the point, 0..28
            BYTE sign;   // DECIMAL_NEG or 0
        };
        USHORT signscale;
    };
    ULONG Hi32;
    union {
        struct {
            ULONG Lo32;
            ULONG Mid32;
        };
        ULONGLONG Lo64;
    };
};
constexpr BYTE DECIMAL_NEG = 0x80;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_RECORD = 36,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};
using LPSAFEARRAYBOUND = SAFEARRAYBOUND*;

// rgsabound holds the bounds from the rightmost dimension to the leftmost,
// as the layout has always been; the functions take and report dimensions
// numbered from 1 at the left. The leftmost index varies fastest in memory.
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    PVOID pvData;
    SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;

constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_EMBEDDED = 0x0004;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_RECORD = 0x0020;
constexpr USHORT FADF_HAVEIID = 0x0040;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;

struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                VARIANT* pvarVal;
                PVOID byref;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                DECIMAL* pdecVal;
                CHAR* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
                struct {
                    PVOID pvRecord;
                    IRecordInfo* pRecInfo;
                };
            };
        };
        DECIMAL decVal;
    };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;
using LPVARIANTARG = VARIANT*;
static_assert(sizeof(VARIANT) == 24, "VARIANT keeps the 64-bit layout");

#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) (V_VT(v) & VT_BYREF)
#define V_ISARRAY(v) (V_VT(v) & VT_ARRAY)
#define V_UI1(v) ((v)->bVal)
#define V_I1(v) ((v)->cVal)
#define V_I2(v) ((v)->iVal)
#define V_UI2(v) ((v)->uiVal)
#define V_I4(v) ((v)->lVal)
#define V_UI4(v) ((v)->ulVal)
#define V_I8(v) ((v)->llVal)
#define V_UI8(v) ((v)->ullVal)
#define V_INT(v) ((v)->intVal)
#define V_UINT(v) ((v)->uintVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_CY(v) ((v)->cyVal)
#define V_DATE(v) ((v)->date)
#define V_BSTR(v) ((v)->bstrVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_ERROR(v) ((v)->scode)
#define V_BOOL(v) ((v)->boolVal)
#define V_ARRAY(v) ((v)->parray)
#define V_BYREF(v) ((v)->byref)
#define V_VARIANTREF(v) ((v)->pvarVal)
#define V_DECIMAL(v) ((v)->decVal)
#define V_I4REF(v) ((v)->plVal)
#define V_BSTRREF(v) ((v)->pbstrVal)

// ---------------------------------------------------------------------------
// BSTR
BSTR SysAllocString(LPCOLESTR text);
// len characters copied from text, or left zeroed when text is null.
BSTR SysAllocStringLen(LPCOLESTR text, UINT len);
// len bytes; an odd length still ends with a NUL character.
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT len);
// The new text may lie inside the old string.
INT SysReAllocString(BSTR* bstr, LPCOLESTR text);
INT SysReAllocStringLen(BSTR* bstr, LPCOLESTR text, UINT len);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);

// ---------------------------------------------------------------------------
// VARIANT
void VariantInit(VARIANTARG* v);
// Frees what the variant owns and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANTARG* v);
// A deep copy, except that a VT_BYREF source is copied as the reference.
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// A deep copy of what a VT_BYREF source refers to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src);

// VariantChangeType flags
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;
constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
constexpr USHORT VARIANT_CALENDAR_HIJRI = 0x08;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// dest may be src. On failure dest is left untouched.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid, USHORT flags, VARTYPE vt);

// VarCmp results and its flags (NORM_IGNORECASE and friends from locale.h)
constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;
constexpr HRESULT VARCMP_NULL = 3;
// Null on either side gives VARCMP_NULL; Empty is 0 against a number and ""
// against a string; a number is less than any string; strings compare
// linguistically under the locale and flags.
HRESULT VarCmp(LPVARIANT left, LPVARIANT right, LCID lcid, ULONG flags);
HRESULT VarBstrCmp(BSTR left, BSTR right, LCID lcid, ULONG flags);

// Flags of the Var*From* calls
constexpr ULONG VAR_TIMEVALUEONLY = 0x01;
constexpr ULONG VAR_DATEVALUEONLY = 0x02;
constexpr ULONG VAR_VALIDDATE = 0x04;
constexpr ULONG VAR_CALENDAR_HIJRI = 0x08;
constexpr ULONG VAR_LOCALBOOL = 0x10;
constexpr ULONG VAR_FORMAT_NOSUBSTITUTE = 0x20;
constexpr ULONG VAR_FOURDIGITYEARS = 0x40;

// Text to numbers: blanks around, a sign, thousands separators, a decimal
// point and an exponent as the locale writes them, or &H / &O integers.
HRESULT VarI1FromStr(LPCOLESTR text, LCID lcid, ULONG flags, CHAR* out);
HRESULT VarUI1FromStr(LPCOLESTR text, LCID lcid, ULONG flags, BYTE* out);
HRESULT VarI2FromStr(LPCOLESTR text, LCID lcid, ULONG flags, SHORT* out);
HRESULT VarUI2FromStr(LPCOLESTR text, LCID lcid, ULONG flags, USHORT* out);
HRESULT VarI4FromStr(LPCOLESTR text, LCID lcid, ULONG flags, LONG* out);
HRESULT VarUI4FromStr(LPCOLESTR text, LCID lcid, ULONG flags, ULONG* out);
HRESULT VarI8FromStr(LPCOLESTR text, LCID lcid, ULONG flags, LONGLONG* out);
HRESULT VarUI8FromStr(LPCOLESTR text, LCID lcid, ULONG flags, ULONGLONG* out);
HRESULT VarR4FromStr(LPCOLESTR text, LCID lcid, ULONG flags, FLOAT* out);
HRESULT VarR8FromStr(LPCOLESTR text, LCID lcid, ULONG flags, DOUBLE* out);
HRESULT VarCyFromStr(LPCOLESTR text, LCID lcid, ULONG flags, CY* out);
HRESULT VarDecFromStr(LPCOLESTR text, LCID lcid, ULONG flags, DECIMAL* out);
// "True"/"False" in any case, or a number (nonzero is true).
HRESULT VarBoolFromStr(LPCOLESTR text, LCID lcid, ULONG flags, VARIANT_BOOL* out);
// Dates in the locale's day/month order (a year first is year-month-day),
// month names, times with seconds and AM/PM, either part alone.
HRESULT VarDateFromStr(LPCOLESTR text, LCID lcid, ULONG flags, DATE* out);

HRESULT VarBstrFromI4(LONG value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromI8(LONGLONG value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromUI8(ULONGLONG value, LCID lcid, ULONG flags, BSTR* out);
// Seven significant digits for R4 and fifteen for R8, exponent form past them.
HRESULT VarBstrFromR4(FLOAT value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromR8(DOUBLE value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromCy(CY value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromDec(const DECIMAL* value, LCID lcid, ULONG flags, BSTR* out);
// "True"/"False" (VAR_LOCALBOOL has no other language here).
HRESULT VarBstrFromBool(VARIANT_BOOL value, LCID lcid, ULONG flags, BSTR* out);
// The locale's short date and long time; midnight shows the date alone and
// day 0 the time alone.
HRESULT VarBstrFromDate(DATE value, LCID lcid, ULONG flags, BSTR* out);

HRESULT VarI4FromR8(DOUBLE value, LONG* out);
HRESULT VarR8FromCy(CY value, DOUBLE* out);
HRESULT VarCyFromR8(DOUBLE value, CY* out);
HRESULT VarR8FromDec(const DECIMAL* value, DOUBLE* out);
HRESULT VarDecFromR8(DOUBLE value, DECIMAL* out);
HRESULT VarDecFromI8(LONGLONG value, DECIMAL* out);

// Dates: days since 1899-12-30, the time as the unsigned fraction, valid
// from year 100 to 9999. Milliseconds are ignored going in and rounded away
// coming out, as automation does.
INT SystemTimeToVariantTime(const SYSTEMTIME* st, DOUBLE* vtime);
INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME st);

// ---------------------------------------------------------------------------
// SAFEARRAY
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** out);
HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** out);
HRESULT SafeArrayAllocData(SAFEARRAY* psa);
HRESULT SafeArrayDestroyData(SAFEARRAY* psa);
HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa);
// DISP_E_ARRAYISLOCKED while a lock is held.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* lbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* ubound);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* indices, void** element);
// BSTR, VARIANT and interface elements are copied out (the caller owns the
// copy) and copied in (the array owns its own copy). For BSTR, IUnknown and
// IDispatch arrays, PutElement's pv is the BSTR or interface pointer itself.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* indices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* indices, void* pv);
// Changes the rightmost dimension; elements cut off are freed.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* newBound);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out);
HRESULT SafeArrayCopyData(SAFEARRAY* source, SAFEARRAY* target);
