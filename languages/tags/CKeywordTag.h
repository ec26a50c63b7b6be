// A tag that carries what only the tags of markup and embedded script
// blocks need: the keyword table its words are coloured from, the server
// language of the page, its markup flags and the text that ends the block.
// The statement, group and end tags of a large source file have none of
// these, so they are kept out of every other tag.
#pragma once

#include "languages/tags/CLangTag.h"
#include "languages/tags/SharedText.h"

class CKeywordTag : public CLangTag {
public:
    using CLangTag::CLangTag;

    int GetSubtype() const override { return m_nSubtype; }
    DWORD GetFlags() const override { return m_nFlags; }
    LPCTSTR GetTextPtr() const override { return m_strText; }

    int m_nSubtype = 0;
    DWORD m_nFlags = 0;
    void* m_pData = nullptr;
    SharedText m_strText;
};
