#include "editor/search/FileByteIterator.h"

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

bool IsBreak(unsigned char b) { return b == '\r' || b == '\n'; }

} // namespace

FileByteSource::FileByteSource(HANDLE file, const std::atomic<int>* stop) : m_file(file), m_stop(stop)
{
    LARGE_INTEGER size{};
    if (m_file != INVALID_HANDLE_VALUE && ::GetFileSizeEx(m_file, &size)) m_size = size.QuadPart;
    m_block.resize(kBlockSize);
}

void FileByteSource::Load(std::int64_t pos)
{
    // Blocks start at multiples of the block size, so that stepping back a
    // little mostly stays in the block at hand.
    m_blockStart = pos - pos % static_cast<std::int64_t>(kBlockSize);
    m_blockLength = 0;
    LARGE_INTEGER to{};
    to.QuadPart = m_blockStart;
    DWORD read = 0;
    if (::SetFilePointerEx(m_file, to, nullptr, FILE_BEGIN) &&
        ::ReadFile(m_file, m_block.data(), static_cast<DWORD>(kBlockSize), &read, nullptr))
        m_blockLength = read;
    // A file that shrank meanwhile reads as zero bytes past its new end.
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kBlockSize, m_size - m_blockStart));
    if (m_blockLength < want) {
        std::fill(m_block.begin() + static_cast<std::ptrdiff_t>(m_blockLength),
                  m_block.begin() + static_cast<std::ptrdiff_t>(want), 0);
        m_blockLength = want;
    }
}

FileByteIterator::FileByteIterator(FileByteSource* source) : m_source(source) { Read(); }

FileByteIterator::FileByteIterator(FileByteSource* source, AtEnd)
    : m_source(source), m_column(-1), m_line(-1), m_pos(source->Size()), m_char(0)
{
}

FileByteIterator& FileByteIterator::operator--()
{
    if (m_pos <= 0) return *this;
    m_pos -= IsFoldedPair() ? 2 : 1;
    if (m_pos < 0) m_pos = 0;
    // Stepping back onto the line feed of a pair lands on the pair.
    const unsigned char b = m_source->ByteAt(m_pos);
    m_char = IsBreak(b) ? L'\n' : static_cast<wchar_t>(b);
    if (m_line < 0) return *this; // from the end: the place is not known
    if (--m_column >= 0) return *this;
    // Into the previous line: its length up to the break we stand on.
    --m_line;
    std::int64_t start = m_pos - (IsFoldedPair() ? 1 : 0);
    int count = 0;
    while (start > 0 && !IsBreak(m_source->ByteAt(start - 1))) {
        --start;
        ++count;
    }
    m_column = count;
    return *this;
}

std::u16string ReadLineAtPosition(const FileByteIterator& at, std::size_t limit)
{
    FileByteSource* source = at.Source();
    const std::int64_t size = source->Size();
    std::int64_t pos = std::min(at.Position(), size);
    // Step back over the character the position holds, then back to the
    // line break before it.
    if (pos > 0) pos -= (pos < size && at.IsFoldedPair()) ? 2 : 1;
    while (pos >= 0 && !IsBreak(source->ByteAt(pos))) --pos;
    std::int64_t start = pos + 1;
    if (start > at.Position()) start = at.Position(); // the match starts a line
    std::u16string text;
    for (std::int64_t i = start; i < size && text.size() < limit; ++i) {
        const unsigned char b = source->ByteAt(i);
        if (b == 0 || IsBreak(b)) break;
        text.push_back(static_cast<char16_t>(b));
    }
    return text;
}
