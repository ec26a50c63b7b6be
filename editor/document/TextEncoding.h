// Turning a file's bytes into the document's UTF-16 text and back, in the
// code pages a source document can hold: the system's code pages and the
// program's own numbers 65002 (UTF-8 with a byte-order mark), 65003 and 65004
// (UTF-16 little- and big-endian without one). 1200 and 1201 are UTF-16
// written with a byte-order mark.
#pragma once

#include "editor/lines/LargeMemory.h"
#include "platform/base/CString.h"

#include <memory>
#include <string>

constexpr int CP_UTF8_BOM = 65002;
constexpr int CP_UTF16LE_NOBOM = 65003;
constexpr int CP_UTF16BE_NOBOM = 65004;
constexpr int CP_UTF16LE = 1200;
constexpr int CP_UTF16BE = 1201;

// Whether the bytes look like UTF-16 without a byte-order mark; sets
// codePage to 65003 or 65004 when they do.
bool DetectUtf16(size_t length, const BYTE* bytes, int& codePage);

// Breaks a long message at spaces for a message box.
CString WrapMessageText(const CString& text);

// What the byte-order mark at the start of a file says: the code page and
// the mark's length; 0 with no mark. UTF-32 marks answer -1.
int CodePageFromByteOrderMark(const BYTE* bytes, size_t length, int* markLength);

struct DecodedText {
    TextBuffer text; // `length` characters and a 0 after them
    // In place of `text` when the decoder was asked for narrow text and every
    // character is below 256: one byte per character, a 0 after them.
    NarrowTextBuffer narrow;
    int length = 0;
    // Some bytes could not be decoded (and became U+FFFD or were dropped):
    // writing the text back would not give the file's bytes.
    bool lossy = false;
};

// Decodes the bytes after any byte-order mark in `codePage`. Every byte is
// decoded: zero bytes become zero characters, invalid sequences U+FFFD.
// False only when the text cannot be held (too large for memory).
bool DecodeBytes(int codePage, const BYTE* bytes, size_t length, DecodedText& out);

// Makes a narrow decoded text UTF-16; false (the text as it was) when there
// is no memory for it.
bool WidenDecodedText(DecodedText& decoded);

// Decodes a file's bytes piece by piece as they are read, so that the bytes
// of a large file are never held whole beside its text. For the code pages
// whose characters never span pieces: UTF-8 and UTF-16 (a cut-off character
// is handed over again) and the single-byte pages; DecodeBytes takes the
// others. The result is the same as DecodeBytes of all the bytes.
class StreamDecoder {
public:
    static bool Handles(int codePage);
    // Room for the text of `byteCount` bytes in `out`; false when it cannot
    // be held. With `narrow` the text is kept one byte per character (in
    // out.narrow) for as long as every character is below 256, and becomes
    // UTF-16 (out.text) at the first that is not.
    bool Begin(int codePage, size_t byteCount, DecodedText& out, bool narrow = false);
    // Decodes the bytes up to a character cut off by their end and returns
    // how many it took: the others are given again, followed by more. With
    // `final`, every byte is decoded. Bytes beyond the count given to Begin
    // are not taken.
    size_t Feed(const BYTE* bytes, size_t length, bool final);
    // Ends the text with a zero character.
    void Finish();
    // A piece the code page's converter could not decode at all.
    bool Failed() const { return m_failed; }

private:
    enum class Form { Utf8, Utf16, SingleByte };
    size_t FeedSingleByte(const BYTE* bytes, size_t length, TCHAR* o);
    size_t FeedWide(const BYTE* bytes, size_t length, bool final, TCHAR* o);
    // Keeps the `count` characters just decoded into the scratch: narrow
    // while they allow, else in the wide text the narrow one becomes.
    bool KeepDecoded(size_t count);

    DecodedText* m_out = nullptr;
    // Where a narrow text's pieces are decoded first.
    std::unique_ptr<TCHAR[]> m_scratch;
    size_t m_scratchRoom = 0;
    size_t m_room = 0;
    size_t m_written = 0;
    Form m_form = Form::Utf8;
    int m_codePage = 0;
    bool m_bigEndian = false;
    bool m_failed = false;
};

// The bytes of `text` in `codePage`, with the byte-order mark the code page
// calls for. `unrepresentable` tells whether some character had no form in
// the code page and was written as its default character.
// Without `withMark` the mark is left out (the later pieces of a text).
bool EncodeText(int codePage, const TCHAR* text, size_t length, std::string& out, bool* unrepresentable,
                bool withMark = true);
