/*
 * Carries the settings and the outcome of one search to scripts and turns positions into range
 * objects. Scripts read its members through the dispatch map and may write the start position,
 * from which a next search goes on. Sub-matches come from the expression held here under
 * m_regexLock or, when none is held, from the one the find parameters share. Without a match the
 * range members answer an empty value.
 */
#include "scriptobjects/data/CXFindData.h"

#include "app/shared/CXRange.h"
#include "app/shared/ScriptParams.h"
#include "editor/search/CRegexInfo.h"
#include "scriptobjects/data/CXFindParameters.h"

IMPLEMENT_DYNAMIC(CXFindData, CCmdTarget)

BEGIN_DISPATCH_MAP(CXFindData, CCmdTarget)
    DISP_PROPERTY_EX(CXFindData, "caseSensitive", GetCaseSensitive, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXFindData, "key", GetKey, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXFindData, "found", GetFound, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXFindData, "searchDown", GetSearchDown, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXFindData, "range", GetRange, SetNotSupported, VT_VARIANT)
    DISP_PROPERTY(CXFindData, "startLineIndex", startLineIndex, VT_I4)
    DISP_PROPERTY(CXFindData, "startCharIndex", startCharIndex, VT_I4)
    DISP_PROPERTY_EX(CXFindData, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXFindData, "regularExpression", GetRegularExpression, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXFindData, "wholeWord", GetWholeWord, SetNotSupported, VT_BOOL)
    DISP_FUNCTION(CXFindData, "getSubRange", GetSubRange, VT_VARIANT, VTS_I4)
    DISP_FUNCTION(CXFindData, "getReplaceValue", GetReplaceValue, VT_BSTR, VTS_NONE)
END_DISPATCH_MAP()

CXFindData::CXFindData() { EnableAutomation(); }

CXFindData::~CXFindData() = default;

// Unwraps one level of by-reference variant first. The pointer is borrowed: FromIDispatch adds no
// reference, so the value must outlive its use.
CXFindData* CXFindData::FromVariant(const VARIANT& value)
{
    const VARIANT* v = &value;
    if (V_VT(v) == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    if (V_VT(v) != VT_DISPATCH || !v->pdispVal) return nullptr;
    return dynamic_cast<CXFindData*>(CCmdTarget::FromIDispatch(v->pdispVal));
}

void CXFindData::SetRegex(std::shared_ptr<CRegexInfo> regex)
{
    regularExpression = regex != nullptr;
    std::lock_guard lock(m_regexLock);
    m_regex = std::move(regex);
}

// Copies the share under the lock, so the expression lives on with the caller even if SetRegex
// replaces it meanwhile.
std::shared_ptr<CRegexInfo> CXFindData::Regex() const
{
    std::lock_guard lock(m_regexLock);
    return m_regex;
}

BSTR CXFindData::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"FindData");
}

BSTR CXFindData::GetKey() { return AllocBstr(key.GetString()); }

namespace {
VARIANT RangeVariant(TextPosition start, TextPosition end)
{
    VARIANT out;
    VariantInit(&out);
    auto* range = new CXRange(start.line, start.character, end.line, end.character);
    out.vt = VT_DISPATCH;
    out.pdispVal = range->GetIDispatch(FALSE); // the creator's reference passes to the value
    return out;
}
} // namespace

VARIANT CXFindData::GetRange()
{
    if (!found) {
        VARIANT empty;
        VariantInit(&empty);
        return empty;
    }
    return RangeVariant(matchStart, matchEnd);
}

VARIANT CXFindData::GetSubRange(long index)
{
    VARIANT empty;
    VariantInit(&empty);
    // Indexes 0 to 9 are accepted; any other gives an empty value rather than an error.
    if (index < 0 || index > 9 || !found) return empty;
    std::shared_ptr<CRegexInfo> regex = Regex();
    // CXFindParameters::GetFindData sets the flag without handing over an expression, so the
    // shared one answers here. It is null when the find parameters have since gone back to plain
    // text.
    if (!regex && regularExpression) regex = GetFindParameters()->GetRegexShared();
    TextPosition start, end;
    if (!regex || !regex->GetSubMatch(static_cast<int>(index), &start, &end)) return empty;
    return RangeVariant(start, end);
}

BSTR CXFindData::GetReplaceValue()
{
    return AllocBstr(CXFindParameters::ExpandEscapes(replaceValue.IsEmpty() ? replaceWith : replaceValue).GetString());
}
