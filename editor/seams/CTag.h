// The editor's view of a tag: one recognised construct of a line. The tag
// model of the language support derives its tags from this class; what is here
// is the part the line store reads and writes, with plain default answers so
// that a document without a language (and the tests) can hold tags.
//
// The tags of consecutive lines form one chain in document order through
// m_pNext/m_pPrev; a line's tags are the run of that chain whose owner is the
// line.
#pragma once

#include "editor/lines/LineLink.h"
#include "editor/seams/TagHandleLink.h"
#include "platform/base/windef.h"

class CLineData;
class CTagHandle;

class CTag {
public:
    // Type bit of tags that CLineData::FindTagAtColumn looks for.
    static constexpr DWORD kColumnTag = 0x800000;
    // The column of a tag that stands at the end of its line.
    static constexpr int kEndOfLine = 0x7FFFFFFF;

    // The document's head tag: no line, position 0, type bits 0.
    CTag() = default;
    CTag(const CTag&) = delete;
    CTag& operator=(const CTag&) = delete;
    // Leaves the chain and its owner line's list, and clears its handle so
    // that holders of the handle see the tag gone.
    virtual ~CTag();

    // Adjusts the column for an edit at `position` of `delta` characters;
    // FALSE when the tag lies in a deleted span and must go.
    virtual BOOL AdjustColumn(int position, int delta);
    // The tag that describes the context at (line, column), by default this one.
    virtual CTag* GetContext(int lineNumber, int column);
    virtual void SetObjectLink(int link) { m_nObjectLink = link; }
    // For the before/after record of a re-scan: whether this tag closes a
    // construct, and the line of its matching partner (-1 for none).
    virtual bool IsClosingTag() const { return false; }
    virtual int GetPartnerLine() const { return -1; }

    // The tag's handle, made with count 1 on first use; every call adds 1.
    CTagHandle* GetHandle();

    static bool IsBefore(const CTag* tag, const CTag* other);
    static bool IsAtOrAfter(const CTag* tag, const CTag* other) { return !IsBefore(tag, other); }

    // Puts this tag into the chain right after `previous` (null: stays alone).
    void InsertAfter(CTag* previous);
    int GetLineNumber() const;

    // The chain's pointers first, the handle and the line as 32-bit links,
    // the opener flag last, so that the fields leave no holes and the
    // language tags' own fields start in the byte after it: a coloured
    // document holds a tag for every few words.
    CTag* m_pNext = nullptr;
    CTag* m_pPrev = nullptr;
    TagHandleLink m_pHandle;
    LineLink m_pLine = nullptr;
    int m_nColumn = 0;
    DWORD m_dwType = 0;
    int m_nObjectLink = -1;
    // The tag opens a construct (true) or closes one.
    bool m_bStart = true;
};
