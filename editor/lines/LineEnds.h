// Line ends: the three types a document writes, and what a single line keeps
// of the file it was read from so that a file with mixed line ends is written
// back as it was read.
#pragma once

// Line-end types of a document.
constexpr int LINE_END_CRLF = 0;
constexpr int LINE_END_LF = 1;
constexpr int LINE_END_CR = 2;

// A line's own line end (CLineData::m_nLineEnd). Zero-filled records take the
// document's type.
constexpr unsigned char LINE_END_KEPT_NONE = 0;
constexpr unsigned char LINE_END_KEPT_CRLF = 1;
constexpr unsigned char LINE_END_KEPT_LF = 2;
constexpr unsigned char LINE_END_KEPT_CR = 3;
// LF followed by CR, read as one line end.
constexpr unsigned char LINE_END_KEPT_LFCR = 4;

// The characters of a line end: a kept one when `kept` is set, else the
// document's `type` (any unknown type is CR LF).
inline const char16_t* LineEndChars(unsigned char kept, int type, int* length)
{
    switch (kept) {
    case LINE_END_KEPT_CRLF: *length = 2; return u"\r\n";
    case LINE_END_KEPT_LF: *length = 1; return u"\n";
    case LINE_END_KEPT_CR: *length = 1; return u"\r";
    case LINE_END_KEPT_LFCR: *length = 2; return u"\n\r";
    default: break;
    }
    switch (type) {
    case LINE_END_LF: *length = 1; return u"\n";
    case LINE_END_CR: *length = 1; return u"\r";
    default: *length = 2; return u"\r\n";
    }
}
