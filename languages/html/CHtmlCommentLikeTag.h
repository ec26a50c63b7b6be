/*
 * Base for tags with an opening text of fixed length that end where the subclass's MatchEnd says.
 */
#pragma once

#include "languages/tags/CLangTag.h"

// The common scan of the comment-like constructs.
class CHtmlCommentLikeTag : public CLangTag {
public:
    CHtmlCommentLikeTag(CLineData* line, int column, DWORD type, int extent, int openLength);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL SetAttribute(ITagView* view, const CString& name, const CString& value) override;
    BOOL IsOutsideOwnText(CLineData*, int) const override { return FALSE; }

protected:
    // When true, Scan reads a name and value at each '=' for SetAttribute.
    virtual bool PassesAttributes() const { return false; }
    virtual void AfterScan(ScanContext&, CLangTag*) {}
    int m_nOpenLength;
};
