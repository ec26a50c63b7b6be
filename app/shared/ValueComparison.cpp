/*
 * Orders script values for sorting and finds the text by which they are searched. The built-in
 * comparisons look through a by-reference VARIANT, compare two strings directly, and otherwise go
 * from the IDispatch back to the program object behind it. Lists go further than arrays: they also
 * order tokens and, through properties read by name, some script objects. Text order comes down to
 * CompareTextNoCase, and pairs without an order count as equal. A script's own compare function is
 * run by CallCompareFunction, which turns each failure into a DispatchException.
 */
#include "app/shared/ValueComparison.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXToken.h"
#include "app/shared/ScriptParams.h"

#include "platform/base/wstring.h"
#include "platform/com/DispatchTable.h"

namespace {

// The value itself when it is held by reference.
const VARIANT& Plain(const VARIANT& v)
{
    // Follows one level only and copies nothing: the result refers to the caller's VARIANT or to
    // the one it points to, and must not be cleared here.
    if (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal) return *v.pvarVal;
    return v;
}

int CompareNoCase(const char16_t* a, UINT na, const char16_t* b, UINT nb) { return CompareTextNoCase(a, na, b, nb); }

int CompareNoCase(const CString& a, const CString& b)
{
    return CompareNoCase(a.GetString(), static_cast<UINT>(a.GetLength()), b.GetString(),
                         static_cast<UINT>(b.GetLength()));
}

int CompareBstr(BSTR a, BSTR b)
{
    // A null BSTR counts as the empty text, so the two compare equal.
    return CompareNoCase(a ? a : u"", a ? SysStringLen(a) : 0, b ? b : u"", b ? SysStringLen(b) : 0);
}

CString KeyText(const CXAssociation& a)
{
    const std::u16string s = StringFromVariant(a.Key(), u"");
    return CString(s.c_str(), static_cast<int>(s.size()));
}

// A property of a script object read by name; "" when it has none.
CString ReadTextMember(IDispatch* object, const char16_t* name)
{
    if (!object) return {};
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return {};
    VARIANT out;
    VariantInit(&out);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Both flags are passed so that a member offered either as a property or as a method without
    // arguments can answer.
    if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &out,
                              nullptr, nullptr))) {
        VariantClear(&out);
        return {};
    }
    // The text is copied out before the VARIANT that holds it is cleared.
    const std::u16string s = StringFromVariant(out, u"");
    VariantClear(&out);
    return CString(s.c_str(), static_cast<int>(s.size()));
}

// The member by which objects of a script type sort, or null.
const char16_t* SortMemberOfType(const CString& type)
{
    // Type names are matched exactly, letter case included. Null makes CompareListItems treat the
    // pair as equal.
    if (type == u"File") return u"path";
    if (type == u"SmartKey") return u"title";
    if (type == u"Window") return u"name";
    return nullptr;
}

} // namespace

char16_t FoldCaseForCompare(char16_t c)
{
    // ASCII is folded without a call: 'A' (65) plus 32 is 'a' (97).
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    return vesk::ToLower16(c);
}

// Letter case aside, character by character, as the run-time library's
// wide comparison does; a BSTR may hold NULs, so lengths count.
int CompareTextNoCase(const char16_t* a, UINT na, const char16_t* b, UINT nb)
{
    const UINT n = na < nb ? na : nb;
    for (UINT i = 0; i < n; ++i) {
        char16_t ca = a[i], cb = b[i];
        if (ca == cb) continue;
        // Folding goes to lower case, which also places the characters between 'Z' and 'a': '_'
        // (95) sorts before "A", since that counts as 97.
        ca = FoldCaseForCompare(ca);
        cb = FoldCaseForCompare(cb);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // With the common part equal, the shorter text comes first: "ab" before "ABC".
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

CString SearchTextOfItem(const VARIANT& in)
{
    const VARIANT& item = Plain(in);
    if (V_VT(&item) == VT_BSTR) return item.bstrVal ? CString(item.bstrVal, static_cast<int>(SysStringLen(item.bstrVal))) : CString();
    IDispatch* dispatch = VariantToDispatch(item);
    if (!dispatch) return {};
    CObject* object = DispatchToObject(dispatch);
    // The program's own classes are tried first; only other objects are asked for their "type"
    // through IDispatch.
    if (auto* association = dynamic_cast<CXAssociation*>(object)) return KeyText(*association);
    if (auto* token = dynamic_cast<CXToken*>(object)) return token->m_strString;
    if (ReadTextMember(dispatch, u"type") == u"File") return ReadTextMember(dispatch, u"path");
    return {};
}

int CompareListItems(const VARIANT& inX, const VARIANT& inY)
{
    const VARIANT& x = Plain(inX);
    const VARIANT& y = Plain(inY);
    if (V_VT(&x) == VT_BSTR && V_VT(&y) == VT_BSTR) return CompareBstr(x.bstrVal, y.bstrVal);
    IDispatch* dx = VariantToDispatch(x);
    IDispatch* dy = VariantToDispatch(y);
    // Without an object on both sides there is no order to apply, so the pair counts as equal.
    if (!dx || !dy) return 0;
    CObject* ox = DispatchToObject(dx);
    CObject* oy = DispatchToObject(dy);
    {
        auto* ax = dynamic_cast<CXAssociation*>(ox);
        auto* ay = dynamic_cast<CXAssociation*>(oy);
        if (ax && ay) {
            // One missing sort value sends the pair to the keys, so that a sort value is not
            // compared with a key.
            if (!ax->m_strSortValue.IsEmpty() && !ay->m_strSortValue.IsEmpty())
                return CompareNoCase(ax->m_strSortValue, ay->m_strSortValue);
            return CompareNoCase(KeyText(*ax), KeyText(*ay));
        }
        auto* tx = dynamic_cast<CXToken*>(ox);
        auto* ty = dynamic_cast<CXToken*>(oy);
        if (tx && ty) {
            // The class decides before the text: a token "z" of class 1 comes before a token "a"
            // of class 2.
            if (tx->m_nTokenClass != ty->m_nTokenClass) return tx->m_nTokenClass < ty->m_nTokenClass ? -1 : 1;
            return CompareNoCase(tx->m_strString, ty->m_strString);
        }
        // A known object against one of another kind is equal, and no property of either is read.
        if (ax || ay || tx || ty) return 0;
    }
    const CString typeX = ReadTextMember(dx, u"type");
    const char16_t* member = SortMemberOfType(typeX);
    // The second object's type is read only when the first has a member to sort by. The types must
    // agree exactly, so that the same member is read from both.
    if (!member || ReadTextMember(dy, u"type") != typeX) return 0;
    return CompareNoCase(ReadTextMember(dx, member), ReadTextMember(dy, member));
}

int CompareArrayItems(const VARIANT& inX, const VARIANT& inY)
{
    const VARIANT& x = Plain(inX);
    const VARIANT& y = Plain(inY);
    if (V_VT(&x) == VT_BSTR && V_VT(&y) == VT_BSTR) return CompareBstr(x.bstrVal, y.bstrVal);
    auto* ax = dynamic_cast<CXAssociation*>(DispatchToObject(VariantToDispatch(x)));
    // The second item is looked up only when the first is an association. Unlike in
    // CompareListItems, m_strSortValue plays no part.
    auto* ay = ax ? dynamic_cast<CXAssociation*>(DispatchToObject(VariantToDispatch(y))) : nullptr;
    if (ax && ay) return CompareNoCase(KeyText(*ax), KeyText(*ay));
    return 0;
}

int CallCompareFunction(IDispatch* function, const VARIANT& x, const VARIANT& y, bool arrayTexts)
{
    // Arguments go in reverse order: the function receives (x, y).
    VARIANT args[2];
    // VariantCopy clears its target first, so the targets must be valid empty VARIANTs by then.
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    VariantCopy(&args[0], &y);
    VariantCopy(&args[1], &x);
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    const HRESULT hr =
        function->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &info, nullptr);
    // The copies and the exception details are released before the result is checked, so that the
    // throws below leave none of them behind. The script gets the fixed texts below, not the
    // function's own error text.
    VariantClear(&args[0]);
    VariantClear(&args[1]);
    ExcepInfoClear(&info);
    if (FAILED(hr)) {
        VariantClear(&result);
        throw DispatchException(1000, u"Call to sort comparsion function failed");
    }
    // Checked apart from the conversion, because an empty VARIANT converts to 0 and would pass for
    // "equal".
    if (V_VT(&result) == VT_EMPTY) {
        throw DispatchException(1000, arrayTexts ? u"No value retruned by compare function"
                                                 : u"No value returned by compare function");
    }
    VARIANT number;
    VariantInit(&number);
    // The conversion rounds: a result of 0.4 becomes 0 and means equal, while the text "-1"
    // becomes -1.
    const bool converted = SUCCEEDED(VariantChangeType(&number, &result, 0, VT_I4));
    VariantClear(&result);
    if (!converted) {
        throw DispatchException(1000, arrayTexts ? u"Value retruned by compare function cannot be converted to an integer"
                                                 : u"Value returned by compare function cannot be converted to an integer");
    }
    // The number is passed on as it is, not reduced to -1, 0 or 1, so callers should go by its
    // sign.
    return number.lVal;
}
