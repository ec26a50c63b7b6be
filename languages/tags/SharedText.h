// The text a tag carries (an end text, a comment's opener and closer). Most
// tags carry none, and those that do carry one of a few texts that many
// tags share, so a text is kept once, counted, and a tag holds a pointer:
// a tag without text costs one null pointer, a tag with one makes no
// allocation of its own.
#pragma once

#include "platform/base/windef.h"

class CString;

class SharedText {
public:
    SharedText() = default;
    SharedText(LPCTSTR text);
    SharedText(const CString& text);
    SharedText(const SharedText& other);
    SharedText& operator=(const SharedText& other);
    SharedText& operator=(LPCTSTR text);
    SharedText& operator=(const CString& text);
    ~SharedText();

    bool IsEmpty() const { return !m_pEntry; }
    int GetLength() const;
    // The characters ("" when empty), valid while this text is held.
    operator LPCTSTR() const;
    // 0 outside the text.
    TCHAR operator[](int index) const;

    // Texts kept at present (for leak checks).
    static long CountKept();

    // One kept text with its count of holders (SharedText.cpp).
    struct Entry;

private:
    void Set(LPCTSTR text, int length);
    void Drop();
    Entry* m_pEntry = nullptr;
};
