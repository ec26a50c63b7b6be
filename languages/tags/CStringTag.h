// A quoted string; in a Dash type it may hold "<#" directives. Used by every
// language, and by the HTML tags for attribute values.
#pragma once

#include "languages/tags/CLangTag.h"

class CStringTag : public CLangTag {
public:
    CStringTag(int column, CLineData* line, TCHAR quote, BOOL multiLine, CLangTag* owner, TCHAR escape);
    ~CStringTag() override;
    // The construct whose attribute value the string is; null once it is gone
    // (a re-scan of the owner's line may outlive the string's own line).
    CLangTag* GetOwner() const;
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
    LPCTSTR MatchEnd(ScanContext& context) override;
    CLangTag* GetPartner() const override { return FindNextOpener(); }
    DWORD ScanState() const override { return m_chQuote | (m_chEscape << 16); }
    virtual void ScanPlain(ScanContext& context, LPCTSTR start);
    virtual void ScanWithDirectives(ScanContext& context, LPCTSTR start);

    TCHAR m_chQuote;
    TCHAR m_chEscape;
    TagHandleLink m_pOwnerHandle;
};
