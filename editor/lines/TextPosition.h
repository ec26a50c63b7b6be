// A zero-based (line, character) position and a range of two of them. Inside
// a view the line is a display row; in messages and edit commands it is a
// document line number.
#pragma once

struct TextPosition {
    int line = 0;
    int character = 0;
};

struct TextRange {
    TextPosition start;
    TextPosition end;
};

inline bool TextPosIsEqual(const TextPosition& a, const TextPosition& b)
{
    return a.line == b.line && a.character == b.character;
}
inline bool TextPosIsNotEqual(const TextPosition& a, const TextPosition& b) { return !TextPosIsEqual(a, b); }
inline bool TextPosIsBefore(const TextPosition& a, const TextPosition& b)
{
    return a.line < b.line || (a.line == b.line && a.character < b.character);
}
inline bool TextPosIsAtOrBefore(const TextPosition& a, const TextPosition& b) { return !TextPosIsBefore(b, a); }
inline bool TextPosIsAfter(const TextPosition& a, const TextPosition& b) { return TextPosIsBefore(b, a); }
inline bool TextPosIsAtOrAfter(const TextPosition& a, const TextPosition& b) { return !TextPosIsBefore(a, b); }
