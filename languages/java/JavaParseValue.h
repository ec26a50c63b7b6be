// The semantic value of one grammar symbol of the Java parser. The first
// fields are those of the lexer's token record; a copy carries only the
// used part of Name, so stacks of these stay cheap to move.
#pragma once

#include "platform/base/windef.h"

#include <cstring>
#include <type_traits>

struct JavaParseValue {
    // (No destructor: the parser's stacks rely on it being trivial.)
    static constexpr int kNameSize = 260;

    LPCTSTR Text = nullptr; // the symbol's first character in the source
    int Length = 0;         // length of the token's text
    int NameLength = 0;     // length of Name
    int Line = 0;           // 1-based
    int Column = 0;         // 0-based
    int Modifiers = 0;
    TCHAR Name[kNameSize];  // at most 259 characters, always terminated
    JavaParseValue* Next = nullptr;

    JavaParseValue() { Name[0] = 0; }
    JavaParseValue(const JavaParseValue& other) { *this = other; }
    JavaParseValue& operator=(const JavaParseValue& other)
    {
        if (this == &other) return *this;
        Text = other.Text;
        Length = other.Length;
        NameLength = other.NameLength;
        Line = other.Line;
        Column = other.Column;
        Modifiers = other.Modifiers;
        std::memcpy(Name, other.Name, (static_cast<size_t>(other.NameLength) + 1) * sizeof(TCHAR));
        Next = other.Next;
        return *this;
    }

    // Name as set by actions (and the sinks' reading of it).
    LPCTSTR GetName() const { return Name; }
    void ClearName()
    {
        NameLength = 0;
        Name[0] = 0;
    }
    // Name := the token's text, unless that text has 260 characters or more.
    void TakeText()
    {
        if (!Text || Length < 0 || Length >= kNameSize) return;
        std::memcpy(Name, Text, static_cast<size_t>(Length) * sizeof(TCHAR));
        Name[Length] = 0;
        NameLength = Length;
    }
    // Appends when the result stays below 260 characters; otherwise leaves Name as it was.
    void Append(const TCHAR* text, int length)
    {
        if (length < 0 || NameLength + length >= kNameSize) return;
        std::memcpy(Name + NameLength, text, static_cast<size_t>(length) * sizeof(TCHAR));
        NameLength += length;
        Name[NameLength] = 0;
    }
    void Append(const char16_t* text)
    {
        int n = 0;
        while (text[n]) ++n;
        Append(text, n);
    }
    void AppendName(const JavaParseValue& other) { Append(other.Name, other.NameLength); }
    // Name := other's Name.
    void CopyName(const JavaParseValue& other)
    {
        std::memcpy(Name, other.Name, (static_cast<size_t>(other.NameLength) + 1) * sizeof(TCHAR));
        NameLength = other.NameLength;
    }
    void TakePosition(const JavaParseValue& other)
    {
        Line = other.Line;
        Column = other.Column;
    }
};

static_assert(std::is_trivially_destructible_v<JavaParseValue>);
