/*
 * Holds a start and an end as line and character pairs that scripts can change directly, with no
 * check that the start comes first. Comparison, cloning and archiving all work from the current
 * values of these four fields.
 */
#include "app/shared/CXRange.h"

#include "app/shared/ScriptParams.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CXRange, CCmdTarget, 1)

const CLSID& CXRange::ClassId()
{
    static const CLSID id = {};
    return id;
}

BEGIN_DISPATCH_MAP(CXRange, CCmdTarget)
    DISP_PROPERTY(CXRange, "startCharIndex", m_nStartChar, VT_I4)
    DISP_PROPERTY(CXRange, "endCharIndex", m_nEndChar, VT_I4)
    DISP_PROPERTY(CXRange, "startLineIndex", m_nStartLine, VT_I4)
    DISP_PROPERTY(CXRange, "endLineIndex", m_nEndLine, VT_I4)
    DISP_PROPERTY_EX(CXRange, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXRange, "compare", CompareMember, VT_I4, VTS_VARIANT)
    DISP_FUNCTION(CXRange, "empty", EmptyMember, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXRange, "clone", Clone, VT_VARIANT, VTS_NONE)
END_DISPATCH_MAP()

CXRange::CXRange() { EnableAutomation(); }

CXRange::CXRange(int startLine, int startChar, int endLine, int endChar)
    : m_nStartLine(startLine), m_nStartChar(startChar), m_nEndLine(endLine), m_nEndChar(endChar)
{
    EnableAutomation();
}

BSTR CXRange::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Range");
}

// Both tests are strict, so touching ranges count as equal: (0,0)-(0,5) against (0,5)-(0,9) gives
// 0, while against (0,6)-(0,9) it gives -1.
int CXRange::Compare(const CXRange& other) const
{
    // Positions order by line, then by character.
    const auto before = [](long line, long ch, long otherLine, long otherCh) {
        return line < otherLine || (line == otherLine && ch < otherCh);
    };
    if (before(m_nEndLine, m_nEndChar, other.m_nStartLine, other.m_nStartChar)) return -1;
    if (before(other.m_nEndLine, other.m_nEndChar, m_nStartLine, m_nStartChar)) return 1;
    return 0;
}

long CXRange::CompareMember(const VARIANT& other)
{
    // The static_cast relies on the runtime class passed here. A null result answers 0, the same
    // as overlapping ranges.
    auto* range = static_cast<CXRange*>(GetObjectParam(other, u"1", u"Range.compare()", RUNTIME_CLASS(CXRange)));
    return range ? Compare(*range) : 0;
}

BOOL CXRange::EmptyMember() { return IsEmpty(); }

LPDISPATCH CXRange::Clone()
{
    // FALSE adds no reference, so the one from construction passes to the caller.
    return (new CXRange(m_nStartLine, m_nStartChar, m_nEndLine, m_nEndChar))->GetIDispatch(FALSE);
}

void CXRange::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The casts fix the stored type as int, whatever the width of long; the order must match
        // the reads below.
        ar << static_cast<int>(m_nStartLine) << static_cast<int>(m_nStartChar) << static_cast<int>(m_nEndLine)
           << static_cast<int>(m_nEndChar);
        return;
    }
    int values[4] = {};
    // Reading goes through int locals because extracting straight into the long fields would
    // select a different archive operator.
    ar >> values[0] >> values[1] >> values[2] >> values[3];
    m_nStartLine = values[0];
    m_nStartChar = values[1];
    m_nEndLine = values[2];
    m_nEndChar = values[3];
}
