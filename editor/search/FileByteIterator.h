// A bidirectional character iterator over an open file, so that a regular
// expression runs over a whole file without loading it. Every byte is one
// character, widened without sign; a carriage return alone, a line feed
// alone and a carriage return followed by a line feed each read as one line
// feed (a folded pair stands at the line feed's position). Two iterators are
// equal when their file positions are equal.
//
// The iterators of one search share a FileByteSource, which keeps one block
// of the file in memory and reads another when a position outside it is
// asked for. Reading a character while the stop flag is set throws the wide
// string L"user", which ends the search of the file at once.
#pragma once

#include "platform/base/file.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

class FileByteSource {
public:
    // The handle stays the caller's; `stop` may be null.
    FileByteSource(HANDLE file, const std::atomic<int>* stop);
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    std::int64_t Size() const { return m_size; }
    // The byte at a position inside the file.
    unsigned char ByteAt(std::int64_t pos)
    {
        const std::uint64_t off = static_cast<std::uint64_t>(pos - m_blockStart);
        if (off < m_blockLength) return m_block[off];
        Load(pos);
        return m_block[static_cast<std::size_t>(pos - m_blockStart)];
    }
    bool Stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed) != 0; }

private:
    void Load(std::int64_t pos);

    HANDLE m_file;
    const std::atomic<int>* m_stop;
    std::int64_t m_size = 0;
    std::int64_t m_blockStart = 0;
    std::size_t m_blockLength = 0;
    std::vector<unsigned char> m_block;
};

class FileByteIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = wchar_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const wchar_t*;
    using reference = const wchar_t&;

    struct AtEnd {};

    FileByteIterator() = default;
    // At the first character (0 for an empty file).
    explicit FileByteIterator(FileByteSource* source);
    // Just after the last byte: the end of the searched range. Its line and
    // column are -1.
    FileByteIterator(FileByteSource* source, AtEnd);

    const wchar_t& operator*() const
    {
        if (m_source->Stopped()) throw std::wstring(L"user");
        return m_char;
    }
    FileByteIterator& operator++()
    {
        const bool leftLineFeed = m_char == L'\n';
        ++m_pos;
        Read();
        if (leftLineFeed) {
            ++m_line;
            m_column = 0;
        } else {
            ++m_column;
        }
        return *this;
    }
    FileByteIterator operator++(int)
    {
        FileByteIterator old = *this;
        ++*this;
        return old;
    }
    FileByteIterator& operator--();
    FileByteIterator operator--(int)
    {
        FileByteIterator old = *this;
        --*this;
        return old;
    }
    bool operator==(const FileByteIterator& other) const { return m_pos == other.m_pos; }
    bool operator!=(const FileByteIterator& other) const { return m_pos != other.m_pos; }

    std::int64_t Position() const { return m_pos; }
    // Zero-based; -1 at the end iterator.
    int Line() const { return m_line; }
    int Column() const { return m_column; }
    FileByteSource* Source() const { return m_source; }
    // Whether the current character is a folded carriage return and line feed.
    bool IsFoldedPair() const
    {
        return m_char == L'\n' && m_pos > 0 && m_pos < m_source->Size() && m_source->ByteAt(m_pos - 1) == '\r' &&
               m_source->ByteAt(m_pos) == '\n';
    }

private:
    // Reads the character at m_pos, folding a carriage return that a line
    // feed follows onto the line feed.
    void Read()
    {
        if (m_pos >= m_source->Size()) {
            m_char = 0;
            return;
        }
        const unsigned char b = m_source->ByteAt(m_pos);
        if (b == '\r') {
            if (m_pos + 1 < m_source->Size() && m_source->ByteAt(m_pos + 1) == '\n') ++m_pos;
            m_char = L'\n';
        } else {
            m_char = static_cast<wchar_t>(b);
        }
    }

    FileByteSource* m_source = nullptr;
    int m_column = 0;
    int m_line = 0;
    std::int64_t m_pos = 0;
    wchar_t m_char = 0;
};

// The text of the file line that holds the iterator's position, at most
// `limit` characters of it, each byte widened without sign.
std::u16string ReadLineAtPosition(const FileByteIterator& at, std::size_t limit = 4096);
