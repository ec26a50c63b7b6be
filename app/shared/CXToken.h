// The script object "Token": one node of a syntax tree. A word of a text
// with where it stands (the zero-based line and character), the text of its
// line, its kind word, its class number, its attributes and its child
// tokens. Scripts read `string` (also `value`), `lineIndex`, `charIndex`,
// `lineSource` (also `info`), `tokenType`, `tokenClass`, `attributes` and
// `childList`; its text as a value is its string.
//
// Stored with its children (schema 3): string, line, character, line text,
// kind, class, then attributes and child list as VARIANT records. Schema 1
// holds only the first three, schema 2 has no class.
#pragma once

#include "app/shared/ArchiveStreamPersist.h"
#include "app/shared/VariantArchive.h"

#include "platform/mfc/afxdisp.h"

class CXList;

class CXToken : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXToken)
public:
    // One reference, held by the creator.
    CXToken();
    ~CXToken() override;

    // The word, the text of its line, the line's index, the word's offset in
    // the line and a kind word.
    void Init(LPCTSTR string, LPCTSTR lineSource, int lineIndex, int charIndex, LPCTSTR tokenType);
    // Appends a child (a new reference), making the child list when needed.
    void AddChild(CXToken* child);
    void SetAttributes(long value);
    void RemoveLastChild();
    CXList* GetChildList() const { return m_pChildList; }

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }
    // Stream persistence over Serialize.
    IUnknown* GetInterfaceHook(const void* iid) override { return m_persist.Answer(iid); }
    static const CLSID& ClassId();

    // Script members.
    BSTR GetType();
    VARIANT GetAttributes();
    void SetAttributesMember(const VARIANT& value);
    VARIANT GetChildListMember();
    void SetChildListMember(const VARIANT& value);

    CString m_strString;
    long m_nLineIndex = 0;
    long m_nCharIndex = 0;
    CString m_strLineSource;
    CString m_strTokenType;
    long m_nTokenClass = 0;
    DECLARE_DISPATCH_MAP()

private:
    // Holds the list behind the child-list value, if any.
    void TakeChildListFromValue();

    VARIANT m_attributes;
    VARIANT m_childList;
    CXList* m_pChildList = nullptr; // one reference held
    ArchiveStreamPersist m_persist{*this, ClassId()};
};
