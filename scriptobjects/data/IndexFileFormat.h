// The parts of the index file format shared by its cells: the streams they
// are read from and written to, the format's own strings, and the two
// routines that make cell trees from a file and from a script value.
//
// Reading trusts nothing in the file: counts and lengths are bounded by the
// bytes that remain, references must point just past their offsets and end
// inside the file, and nesting is limited, so a damaged file gives fewer
// cells, never a crash or an allocation the file does not back.
#pragma once

#include "platform/com/oaidl.h"

#include <cstdio>
#include <cstring>
#include <string>

class IndexCell;

// A file being read: its size fixed when it was opened.
struct IndexStream {
    FILE* file = nullptr;
    long long size = 0;
    int depth = 0; // containers being read around the current cell
    // Where the next read starts, kept here: asking the stream costs a
    // system call each time. -1 until known.
    mutable long long position = -1;

    bool Read(void* buffer, size_t bytes)
    {
        const bool whole = std::fread(buffer, 1, bytes, file) == bytes;
        position = whole && position >= 0 ? position + static_cast<long long>(bytes) : -1;
        return whole;
    }
    bool ReadInt(int& value);
    // Gives back the byte just read, for the next read to take again.
    bool Unread(unsigned char byte)
    {
        const bool back = std::ungetc(byte, file) != EOF;
        position = back && position > 0 ? position - 1 : -1;
        return back;
    }
    long long Tell() const
    {
        if (position < 0) position = ftello(file);
        return position;
    }
    // Every seek costs a system call even within the stream's buffer: a
    // short hop forward (past a referenced cell, to the next keyword) is
    // read past instead.
    bool Seek(long long position);
    long long Remaining() const { return size - Tell(); }
};

// A file being written; `ok` turns false at the first failure. The bytes
// gather in memory and go to the file at Finish: each reference's offsets
// are written again once its value is there, and moving in a stream costs
// a system call each time.
struct IndexWriter {
    FILE* file = nullptr;
    bool ok = true;
    std::string bytes;
    size_t position = 0;

    void Write(const void* data, size_t count)
    {
        if (!ok) return;
        if (position + count > bytes.size()) bytes.resize(position + count);
        std::memcpy(bytes.data() + position, data, count);
        position += count;
    }
    void WriteByte(int value)
    {
        const unsigned char b = static_cast<unsigned char>(value);
        Write(&b, 1);
    }
    void WriteInt(int value);
    long long Tell() const { return static_cast<long long>(position); }
    void Seek(long long to)
    {
        ok = ok && to >= 0 && static_cast<unsigned long long>(to) <= bytes.size();
        if (ok) position = static_cast<size_t>(to);
    }
    // Writes what gathered to the file; false when any of it failed.
    bool Finish()
    {
        ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return ok;
    }
};

// Index strings: a one-byte length up to 254, else 0xFF and a 2-byte length
// up to 0xFFFD, else 0xFF 0xFFFF and a 4-byte length; then the bytes in the
// program's default code page.
bool ReadIndexString(IndexStream& in, std::u16string& out);
void WriteIndexString(IndexWriter& out, const std::u16string& text);

// A kind byte and the cell that follows; null at the end of the data, for
// an unknown kind or for damaged data.
IndexCell* ReadIndexCell(IndexStream& in);
// The cell tree for a script value: 4-byte integers, strings, associations,
// lists, maps and arrays (their items held through references, integers
// aside). False, with nothing made, when anything in the value has no cell.
bool ValueToIndexCell(const VARIANT& value, IndexCell*& out);
