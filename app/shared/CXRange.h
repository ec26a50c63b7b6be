// The script object "Range": a stretch of text between two zero-based
// (line, character) positions, the end just after the last character. The
// editor hands one to its mouse scripts at the clicked or hovered position,
// both ends equal; tags answer the stretch they cover. Scripts read and
// write the four fields, ask whether it is `empty`, `compare` it with
// another range and `clone` it. Stored as four int32 values: start line,
// start character, end line, end character.
#pragma once

#include "app/shared/ArchiveStreamPersist.h"
#include "app/shared/VariantArchive.h"

#include "platform/mfc/afxdisp.h"

class CXRange : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXRange)
public:
    // Zeros; one reference, held by the creator.
    CXRange();
    // -1 marks a missing end.
    CXRange(int startLine, int startChar, int endLine, int endChar);

    // -1 when this range ends before the other starts, 1 when the other ends
    // before this one starts, 0 when they overlap or touch.
    int Compare(const CXRange& other) const;
    bool IsEmpty() const { return m_nStartLine == m_nEndLine && m_nStartChar == m_nEndChar; }

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }
    // Stream persistence over Serialize.
    IUnknown* GetInterfaceHook(const void* iid) override { return m_persist.Answer(iid); }
    static const CLSID& ClassId();

    // Script members.
    BSTR GetType();
    long CompareMember(const VARIANT& other);
    BOOL EmptyMember();
    LPDISPATCH Clone();

    long m_nStartLine = 0, m_nStartChar = 0, m_nEndLine = 0, m_nEndChar = 0;
    DECLARE_DISPATCH_MAP()
    ArchiveStreamPersist m_persist{*this, ClassId()};
};
