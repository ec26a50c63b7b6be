/*
 * Stores and loads values, strings, counts and object graphs as a binary stream over a CFile. Data
 * passes through one buffer, written out when full and refilled when empty, while large blocks go
 * past it. Objects and classes share one run of numbers, given in the order they are first met; a
 * later mention writes just the number, so storing and loading must meet them in the same order.
 * Loading also records which object's read made which, so a failed read can free what it had
 * built. Close flushes and lets go of the file; Abort drops the buffer and tables unwritten.
 */
#include "platform/mfc/CArchive.h"

#include "platform/base/collections.h"
#include "platform/base/collsupport.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

// Text units go to the file as they lie in memory, as in operator<< for CString, so a big-endian
// host would write another byte order.
static_assert(std::endian::native == std::endian::little, "the archive format is little-endian");

namespace {

constexpr WORD wNullTag = 0;
// Equal to wClassTag with the number 0x7FFF, a pair never written as a short tag, because numbers
// from 0x7FFF up take the 32-bit form.
constexpr WORD wNewClassTag = 0xFFFF;
// The top bit of a short tag marks a class: class number 5 is written as 0x8005, object number 5
// as 0x0005.
constexpr WORD wClassTag = 0x8000;
constexpr DWORD dwBigClassTag = 0x80000000;
constexpr WORD wBigObjectTag = 0x7FFF;
// Keeps the numbers far below dwBigClassTag, so that no number can set the class bit.
constexpr DWORD nMaxMapCount = 0x3FFFFFFE;
// The longest class name read, with its NUL.
constexpr WORD kClassNameMax = 64;
constexpr ULONGLONG kUnknownLength = ~0ULL;
constexpr UINT kMinBufSize = 128;
// The most bytes one file call moves.
constexpr std::size_t kMaxTransfer = 1u << 30;
// What a count may allocate before the archive checks the data left.
constexpr DWORD_PTR kUncheckedBytes = 65536;

std::u16string WideFromNarrow(const std::string& bytes) { return vesk::AnsiToWide(bytes); }

// Wide text in the process code page: the inverse of vesk::AnsiToWide.
std::string NarrowFromWide(std::u16string_view wide) { return vesk::Utf16ToUtf8(wide); }

// Reads `count` units of a string, allocating no more than the data can
// hold (or growing as it arrives when the file cannot tell its length).
template <class Unit>
std::basic_string<Unit> ReadUnits(CArchive& ar, ULONGLONG count)
{
    std::basic_string<Unit> out;
    // When the file cannot tell its length, a long string starts with 4096 units. The batch then
    // follows what has arrived, giving steps of 4096, 4096, 8192 and 16384, so a false length
    // costs memory only in proportion to the data really there.
    INT_PTR batch = vesk::ArchiveLoadBatch(ar, static_cast<DWORD_PTR>(count), sizeof(Unit));
    ULONGLONG done = 0;
    while (done < count) {
        const std::size_t n = static_cast<std::size_t>(std::min<ULONGLONG>(static_cast<ULONGLONG>(batch), count - done));
        out.resize(static_cast<std::size_t>(done) + n);
        vesk::ArchiveReadExact(ar, out.data() + done, n * sizeof(Unit));
        done += n;
        batch = static_cast<INT_PTR>(std::max<ULONGLONG>(static_cast<ULONGLONG>(batch), done));
    }
    return out;
}

} // namespace

// The numbering for both directions. The loaded vector starts with an entry for null, so its size
// is the next number, as storeCount is when storing. The two must advance at the same points, or
// references resolve to the wrong entry.
struct CArchive::Tables {
    // Storing: the number given to each class and object written.
    std::unordered_map<const void*, DWORD> stored;
    DWORD storeCount = 1;
    // Loading: what each number names (0 is NULL).
    struct Entry {
        void* ptr;
        bool isClass;
    };
    std::vector<Entry> loaded{Entry{nullptr, false}};
    // The objects being read now, innermost last, and for each object made
    // the one whose read made it (null at the top).
    std::vector<CObject*> reading;
    std::unordered_map<const CObject*, const CObject*> madeBy;
    // Classes loaded with a schema other than their own (versionable ones).
    std::unordered_map<const CRuntimeClass*, UINT> loadedSchemas;
};

// Made at the first need, so an archive of plain values goes without. Abort deletes the tables,
// which leaves a reference obtained here dangling.
CArchive::Tables& CArchive::GetTables()
{
    if (!m_tables) m_tables = std::make_unique<Tables>();
    return *m_tables;
}

// A caller's buffer is used at its own size and is not freed here. Otherwise one is allocated, of
// 128 bytes at least, so a size of zero or below works too.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf) : m_nMode(nMode), m_pFile(pFile)
{
    if (!pFile) AfxThrowInvalidArgException();
    m_strFileName = pFile->GetFilePath();
    if (lpBuf && nBufSize > 0) {
        m_nBufSize = static_cast<UINT>(nBufSize);
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
        m_bUserBuf = TRUE;
    } else {
        m_nBufSize = nBufSize < static_cast<int>(kMinBufSize) ? kMinBufSize : static_cast<UINT>(nBufSize);
        m_lpBufStart = new BYTE[m_nBufSize];
    }
    // m_lpBufMax depends on the direction: the end of the data read when loading, so the buffer
    // starts out empty, and the end of the space when storing.
    if (IsLoading()) {
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
    } else {
        m_lpBufCur = m_lpBufStart;
        m_lpBufMax = m_lpBufStart + m_nBufSize;
    }
}

// Flushes through Close unless bNoFlushOnDelete is set. An exception from that last write is
// swallowed, since one leaving a destructor would end the program; a caller who must know of a
// failed write calls Close first. Abort then frees the buffer, which Close leaves.
CArchive::~CArchive()
{
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
    }
    Abort();
}

BOOL CArchive::IsBufferEmpty() const
{
    return IsLoading() ? m_lpBufCur == m_lpBufMax : m_lpBufCur == m_lpBufStart;
}

// Hands the schema out once: the stored value becomes -1, which a second call gets unless another
// class was read in between.
UINT CArchive::GetObjectSchema()
{
    const UINT schema = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

void CArchive::Throw(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }

void CArchive::NeedStoring() const
{
    if (!m_pFile) Throw(CArchiveException::genericException);
    if (!IsStoring()) Throw(CArchiveException::readOnly);
}

void CArchive::NeedLoading() const
{
    if (!m_pFile) Throw(CArchiveException::genericException);
    if (!IsLoading()) Throw(CArchiveException::writeOnly);
}

// --- Buffer ----------------------------------------------------------------------

bool CArchive::TryFill(UINT nBytesNeeded)
{
    // Makes nBytesNeeded bytes available in one piece. False means the file ended first; the bytes
    // that did arrive stay in the buffer for the next read.
    NeedLoading();
    const UINT unread = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (unread >= nBytesNeeded) return true;
    if (nBytesNeeded > m_nBufSize) Throw(CArchiveException::bufferFull);
    // The unread bytes move to the front so that the value ends up in one piece; memmove is needed
    // because the two ranges may overlap.
    if (unread && m_lpBufCur != m_lpBufStart) std::memmove(m_lpBufStart, m_lpBufCur, unread);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + unread;
    UINT have = unread;
    // A read may bring less than asked for, as from a pipe, so only a count of 0 is taken as the
    // end.
    while (have < nBytesNeeded) {
        const UINT n = m_pFile->Read(m_lpBufMax, m_nBufSize - have);
        if (n == 0) break;
        have += n;
        m_lpBufMax += n;
    }
    return have >= nBytesNeeded;
}

// The argument counts bytes beyond those still unread: Get, wanting 8 with 3 in the buffer, asks
// for 5. Unlike in TryFill, a shortfall throws.
void CArchive::FillBuffer(UINT nAdditionalBytesNeeded)
{
    NeedLoading();
    const UINT unread = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (nAdditionalBytesNeeded > m_nBufSize - unread) Throw(CArchiveException::bufferFull);
    if (!TryFill(unread + nAdditionalBytesNeeded)) Throw(CArchiveException::endOfFile);
}

void CArchive::Put(const void* bytes, UINT n)
{
    NeedStoring();
    if (m_lpBufCur + n > m_lpBufMax) Flush();
    std::memcpy(m_lpBufCur, bytes, n);
    m_lpBufCur += n;
}

void CArchive::Get(void* bytes, UINT n)
{
    NeedLoading();
    const UINT available = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (available < n) FillBuffer(n - available);
    std::memcpy(bytes, m_lpBufCur, n);
    m_lpBufCur += n;
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (nMax == 0) return 0;
    NeedLoading();
    if (!lpBuf) AfxThrowInvalidArgException();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        const UINT available = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        if (available == 0) {
            const UINT left = nMax - done;
            // The buffer is empty here, so reading past it keeps the bytes in order. With a
            // 4096-byte buffer and 10000 bytes wanted, 8192 go straight to the caller and the last
            // 1808 come through the buffer.
            if (left >= m_nBufSize) {
                // Whole blocks go straight from the file.
                const UINT n = m_pFile->Read(out + done, left - left % m_nBufSize);
                if (n == 0) break;
                done += n;
                continue;
            }
            m_lpBufCur = m_lpBufMax = m_lpBufStart;
            const UINT n = m_pFile->Read(m_lpBufStart, m_nBufSize);
            if (n == 0) break;
            m_lpBufMax += n;
            continue;
        }
        const UINT n = std::min(available, nMax - done);
        std::memcpy(out + done, m_lpBufCur, n);
        m_lpBufCur += n;
        done += n;
    }
    return done;
}

void CArchive::EnsureRead(void* lpBuf, UINT nCount)
{
    if (Read(lpBuf, nCount) != nCount) Throw(CArchiveException::endOfFile);
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (nMax == 0) return;
    NeedStoring();
    if (!lpBuf) AfxThrowInvalidArgException();
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        if (m_lpBufCur == m_lpBufMax) Flush();
        // Only an empty buffer may be bypassed, or new bytes would overtake older ones. With 100
        // of 4096 bytes held, a write of 10000 first tops up 3996, flushes, writes 4096 directly
        // and keeps 1908.
        if (m_lpBufCur == m_lpBufStart && nMax >= m_nBufSize) {
            const UINT chunk = nMax - nMax % m_nBufSize;
            m_pFile->Write(in, chunk);
            in += chunk;
            nMax -= chunk;
            continue;
        }
        const UINT n = std::min(nMax, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
        std::memcpy(m_lpBufCur, in, n);
        m_lpBufCur += n;
        in += n;
        nMax -= n;
    }
}

void CArchive::Flush()
{
    if (!m_pFile) return;
    if (IsLoading()) {
        // Give back what was read ahead, so the file stands after the last
        // value taken.
        if (m_lpBufMax != m_lpBufCur) {
            const LONGLONG back = static_cast<LONGLONG>(m_lpBufMax - m_lpBufCur);
            m_lpBufCur = m_lpBufMax;
            m_pFile->Seek(-back, CFile::current);
        }
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
    } else {
        if (m_lpBufCur != m_lpBufStart) {
            const UINT n = static_cast<UINT>(m_lpBufCur - m_lpBufStart);
            // Emptied before the write, so that when Write throws, the Flush made by a later Close
            // or the destructor does not send the same bytes again.
            m_lpBufCur = m_lpBufStart;
            m_pFile->Write(m_lpBufStart, n);
        }
    }
}

// The file itself is let go, not closed. If Flush throws, m_pFile stays set and the destructor
// calls Close again.
void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
    if (!m_bUserBuf) delete[] m_lpBufStart;
    m_lpBufStart = m_lpBufCur = m_lpBufMax = nullptr;
    m_bUserBuf = FALSE;
    m_tables.reset();
}

// Counts the bytes read ahead too: in a 1000-byte file with 128 bytes read and 28 taken, 100
// buffered plus 872 in the file make 972.
ULONGLONG CArchive::BytesLeft() const
{
    if (!m_pFile || !IsLoading()) return kUnknownLength;
    const ULONGLONG buffered = static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur);
    // A handle that is not a disk file (a pipe) cannot tell what is left.
    if (m_pFile->m_hFile != CFile::hFileNull && GetFileType(m_pFile->m_hFile) != FILE_TYPE_DISK)
        return kUnknownLength;
    try {
        const ULONGLONG length = m_pFile->GetLength();
        const ULONGLONG position = m_pFile->GetPosition();
        return buffered + (length > position ? length - position : 0);
    } catch (CException* e) {
        e->Delete();
        return kUnknownLength;
    }
}

// The tables grow by themselves, so the sizing arguments are ignored.
void CArchive::SetStoreParams(UINT, UINT) {}

void CArchive::SetLoadParams(UINT) {}

// --- Values ----------------------------------------------------------------------

CArchive& CArchive::operator>>(bool& b)
{
    BYTE by = 0;
    *this >> by;
    b = by != 0;
    return *this;
}

// --- Strings ---------------------------------------------------------------------

void CArchive::WriteStringLength(ULONGLONG nLength, bool wide)
{
    // Wide text puts the bytes FF FE FF before its length, so 300 wide units begin with FF FE FF,
    // then FF, then 2C 01.
    if (wide) {
        *this << static_cast<BYTE>(0xFF);
        *this << static_cast<WORD>(0xFFFE);
    }
    if (nLength < 0xFF) {
        *this << static_cast<BYTE>(nLength);
        return;
    }
    *this << static_cast<BYTE>(0xFF);
    // The limit is 0xFFFE rather than 0xFFFF because the reader takes 0xFFFE here for the wide
    // mark; a length of 65534 therefore goes out in 32 bits.
    if (nLength < 0xFFFE) {
        *this << static_cast<WORD>(nLength);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (nLength < 0xFFFFFFFF) {
        *this << static_cast<DWORD>(nLength);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFF);
    *this << static_cast<ULONGLONG>(nLength);
}

// Undoes WriteStringLength: a field at its highest value means that a wider one follows. After the
// wide mark, nCharSize is 2 and the length starts again from its one-byte field.
ULONGLONG CArchive::ReadStringLength(int& nCharSize)
{
    nCharSize = 1;
    BYTE b = 0;
    *this >> b;
    if (b < 0xFF) return b;
    WORD w = 0;
    *this >> w;
    if (w == 0xFFFE) {
        nCharSize = 2;
        *this >> b;
        if (b < 0xFF) return b;
        *this >> w;
    }
    if (w < 0xFFFF) return w;
    DWORD dw = 0;
    *this >> dw;
    if (dw < 0xFFFFFFFF) return dw;
    ULONGLONG q = 0;
    *this >> q;
    return q;
}

// A CString is stored wide and a std::string as its bytes, but both loading operators accept
// either form and convert, so either type can read what the other wrote.
CArchive& CArchive::operator<<(const CString& str)
{
    NeedStoring();
    const std::u16string_view v = str.View();
    WriteStringLength(v.size(), true);
    vesk::ArchiveWrite(*this, v.data(), v.size() * sizeof(char16_t));
    return *this;
}

CArchive& CArchive::operator<<(const std::string& str)
{
    NeedStoring();
    WriteStringLength(str.size(), false);
    vesk::ArchiveWrite(*this, str.data(), str.size());
    return *this;
}

CArchive& CArchive::operator>>(CString& str)
{
    int charSize = 1;
    const ULONGLONG length = ReadStringLength(charSize);
    if (charSize == 2) str = CString(std::u16string_view(ReadUnits<char16_t>(*this, length)));
    else str = CString(std::u16string_view(WideFromNarrow(ReadUnits<char>(*this, length))));
    return *this;
}

CArchive& CArchive::operator>>(std::string& str)
{
    int charSize = 1;
    const ULONGLONG length = ReadStringLength(charSize);
    if (charSize == 2) str = NarrowFromWide(ReadUnits<char16_t>(*this, length));
    else str = ReadUnits<char>(*this, length);
    return *this;
}

// Writes neither a length nor a NUL, so the text must carry its own line end for ReadString to
// know where it stops.
void CArchive::WriteString(LPCTSTR lpsz)
{
    if (!lpsz) return;
    std::size_t n = 0;
    while (lpsz[n]) ++n;
    vesk::ArchiveWrite(*this, lpsz, n * sizeof(TCHAR));
}

bool CArchive::ReadLine(std::u16string& line, std::size_t nMax)
{
    // The line end is consumed but not stored. The result tells an empty line (true) from the end
    // of the data (false).
    NeedLoading();
    line.clear();
    bool any = false;
    while (line.size() < nMax) {
        TCHAR ch = 0;
        if (Read(&ch, sizeof ch) != sizeof ch) break;
        any = true;
        if (ch == u'\n') break;
        if (ch == u'\r') {
            // CR LF is one line end; a lone CR ends the line too (what
            // follows it is left for the next line).
            TCHAR next = 0;
            // Only a look ahead: at the end of the file TryFill returns false without throwing,
            // and a unit other than LF stays unread.
            if (TryFill(sizeof next)) {
                std::memcpy(&next, m_lpBufCur, sizeof next);
                if (next == u'\n') m_lpBufCur += sizeof next;
            }
            break;
        }
        line += ch;
    }
    return any;
}

// lpsz needs room for nMax + 1 units, as the NUL follows up to nMax units of text. It is written
// even when the end of the data gives null.
LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!lpsz) return nullptr;
    std::u16string line;
    const bool any = ReadLine(line, nMax);
    std::copy(line.begin(), line.end(), lpsz);
    lpsz[line.size()] = 0;
    return any ? lpsz : nullptr;
}

BOOL CArchive::ReadString(CString& rString)
{
    std::u16string line;
    const bool any = ReadLine(line, std::u16string::npos);
    rString = CString(std::u16string_view(line));
    return any ? TRUE : FALSE;
}

// --- Counts ------------------------------------------------------------------------

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    // A field of all ones says that a wider one follows, so a count of 65535 is itself written as
    // FFFF and then 0000FFFF.
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (dwCount < 0xFFFFFFFF) {
        *this << static_cast<DWORD>(dwCount);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFF);
    *this << static_cast<ULONGLONG>(dwCount);
}

DWORD_PTR CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    if (w != 0xFFFF) return w;
    DWORD dw = 0;
    *this >> dw;
    if (dw != 0xFFFFFFFF) return dw;
    ULONGLONG q = 0;
    *this >> q;
    return static_cast<DWORD_PTR>(q);
}

// --- Objects and classes -------------------------------------------------------------

void CArchive::CheckCount()
{
    const std::size_t count = IsStoring() ? GetTables().storeCount : GetTables().loaded.size();
    if (count >= nMaxMapCount) Throw(CArchiveException::badIndex);
}

// Gives a number to an object that does not pass through WriteObject or ReadObject, so that later
// references to it resolve. Storing and loading must do this at the same point of the stream.
void CArchive::MapObject(const CObject* pOb)
{
    Tables& tables = GetTables();
    if (!pOb) return;
    CheckCount();
    if (IsStoring()) tables.stored[pOb] = tables.storeCount++;
    else tables.loaded.push_back({const_cast<CObject*>(pOb), false});
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    NeedStoring();
    if (!pClassRef) AfxThrowInvalidArgException();
    if (pClassRef->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
    Tables& tables = GetTables();
    const auto it = tables.stored.find(pClassRef);
    if (it != tables.stored.end()) {
        if (it->second < wBigObjectTag) {
            *this << static_cast<WORD>(wClassTag | it->second);
        } else {
            *this << wBigObjectTag;
            *this << static_cast<DWORD>(dwBigClassTag | it->second);
        }
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    CheckCount();
    tables.stored[pClassRef] = tables.storeCount++;
}

// Reads one tag, which names either a class or an object already met. For an object the result is
// null and the number goes to *pObTag; a caller who passed no pObTag, such as SerializeClass,
// accepts only a class and gets badIndex.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    NeedLoading();
    if (pClassRefRequested && pClassRefRequested->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
    Tables& tables = GetTables();

    WORD wTag = 0;
    *this >> wTag;
    DWORD obTag = 0;
    if (wTag == wBigObjectTag) *this >> obTag;
    else obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag)) {
        if (!pObTag) Throw(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass* pClassRef = nullptr;
    UINT nSchema = 0;
    // The tag 0xFFFF was widened to 0x80007FFF, which has the class bit, so the short tag is what
    // tells a new class from a back reference.
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (!pClassRef) Throw(CArchiveException::badClass);
        // A versionable class may come with another schema, which is remembered because later back
        // references carry none and must report the same one. Other classes have to match exactly.
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
            if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA)) Throw(CArchiveException::badSchema);
            tables.loadedSchemas[pClassRef] = nSchema;
        }
        CheckCount();
        tables.loaded.push_back({pClassRef, true});
    } else {
        const DWORD index = obTag & ~dwBigClassTag;
        // The number comes from the file, so its range is checked, and an object's entry must not
        // be cast to a class.
        if (index == 0 || index >= tables.loaded.size() || !tables.loaded[index].isClass)
            Throw(CArchiveException::badIndex);
        pClassRef = static_cast<CRuntimeClass*>(tables.loaded[index].ptr);
        const auto it = tables.loadedSchemas.find(pClassRef);
        nSchema = it != tables.loadedSchemas.end() ? it->second : (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA);
    }

    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested)) Throw(CArchiveException::badClass);
    if (pSchema) *pSchema = nSchema;
    else m_nObjectSchema = nSchema;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring()) WriteClass(pClassRef);
    else ReadClass(pClassRef);
}

// If the first two objects written share a class, the class gets number 1 and the objects 2 and 3,
// the second object following the tag 0x8001. Writing the first object again gives just 0x0002.
void CArchive::WriteObject(const CObject* pOb)
{
    NeedStoring();
    Tables& tables = GetTables();
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    const auto it = tables.stored.find(pOb);
    if (it != tables.stored.end()) {
        if (it->second < wBigObjectTag) {
            *this << static_cast<WORD>(it->second);
        } else {
            *this << wBigObjectTag;
            *this << static_cast<DWORD>(it->second);
        }
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    CheckCount();
    // Numbered before Serialize, so an object that refers to itself, directly or through others,
    // is found in the table instead of being written again without end.
    tables.stored[pOb] = tables.storeCount++;
    const_cast<CObject*>(pOb)->Serialize(*this);
}

// A new object belongs to the caller, since the tables hold plain pointers and never delete it on
// Abort. A back reference gives a pointer handed out before; m_bReadObjectWasNew tells the two
// apart.
CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    NeedLoading();
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    Tables& tables = GetTables();

    m_bReadObjectWasNew = false;
    if (!pClassRef) {
        if (obTag >= tables.loaded.size() || tables.loaded[obTag].isClass) Throw(CArchiveException::badIndex);
        CObject* pOb = static_cast<CObject*>(tables.loaded[obTag].ptr);
        if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested)) Throw(CArchiveException::badClass);
        return pOb;
    }

    CObject* pOb = pClassRef->CreateObject();
    if (!pOb) AfxThrowMemoryException();
    CheckCount();
    const std::size_t index = tables.loaded.size();
    tables.loaded.push_back({pOb, false});
    tables.madeBy[pOb] = tables.reading.empty() ? nullptr : tables.reading.back();
    tables.reading.push_back(pOb);
    // Objects read inside this one change the schema too; restoring it gives the enclosing
    // Serialize its value back.
    const UINT savedSchema = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    try {
        pOb->Serialize(*this);
        // Serialize holds the archive and an Abort there deletes the tables, so m_tables is tested
        // and the local reference is not used.
        if (m_tables && !m_tables->reading.empty()) m_tables->reading.pop_back();
    } catch (...) {
        if (m_tables && !m_tables->reading.empty()) m_tables->reading.pop_back();
        // Free the half-read object (and what it owns) rather than leak it.
        // A reference-counted one may already be held (a reference to it was
        // read inside it): it lets go of the reference it was made with.
        m_nObjectSchema = savedSchema;
        // Must run while the object is still in the loaded table, since an object without a number
        // is passed over. The entry is cleared afterwards, so that an enclosing collection whose
        // read fails as well does not free the object a second time.
        FreeCollectionElements(pOb);
        if (m_tables && index < m_tables->loaded.size()) m_tables->loaded[index].ptr = nullptr;
        if (auto* counted = dynamic_cast<CCmdTarget*>(pOb)) counted->InternalRelease();
        else delete pOb;
        throw;
    }
    m_nObjectSchema = savedSchema;
    // Set last: the objects read inside this one set it too.
    m_bReadObjectWasNew = true;
    return pOb;
}

namespace {

// The elements of an object collection, each once.
std::vector<CObject*> ElementsOf(CObject* collection)
{
    std::vector<CObject*> out;
    if (auto* array = dynamic_cast<CObArray*>(collection)) {
        for (INT_PTR i = 0; i < array->GetSize(); ++i) out.push_back(array->GetAt(i));
    } else if (auto* list = dynamic_cast<CObList*>(collection)) {
        for (POSITION pos = list->GetHeadPosition(); pos;) out.push_back(list->GetNext(pos));
    } else if (auto* map = dynamic_cast<CMapStringToOb*>(collection)) {
        for (POSITION pos = map->GetStartPosition(); pos;) {
            CString key;
            CObject* value = nullptr;
            map->GetNextAssoc(pos, key, value);
            out.push_back(value);
        }
    }
    // An object held twice must be let go of once; sorting brings equal pointers together for
    // unique to drop.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Empty(CObject* collection)
{
    if (auto* array = dynamic_cast<CObArray*>(collection)) array->RemoveAll();
    else if (auto* list = dynamic_cast<CObList*>(collection)) list->RemoveAll();
    else if (auto* map = dynamic_cast<CMapStringToOb*>(collection)) map->RemoveAll();
}

} // namespace

// Called for an object whose read failed. If it is a collection, the elements made by its own read
// are freed, and theirs before them; an object of another kind is left as it is.
void CArchive::FreeCollectionElements(CObject* collection)
{
    if (!collection || !m_tables || ElementsOf(collection).empty()) return;
    auto& loaded = m_tables->loaded;
    // Where each object this archive made stands in the order of reading.
    std::unordered_map<const CObject*, std::size_t> indices;
    for (std::size_t i = 1; i < loaded.size(); ++i)
        if (!loaded[i].isClass && loaded[i].ptr) indices[static_cast<const CObject*>(loaded[i].ptr)] = i;
    auto indexOf = [&](const CObject* object) -> std::size_t {
        const auto it = indices.find(object);
        return it == indices.end() ? 0 : it->second;
    };
    auto free = [&](auto& self, CObject* holder) -> void {
        const std::size_t own = indexOf(holder);
        if (own == 0) return;
        const std::vector<CObject*> elements = ElementsOf(holder);
        // Emptied before its elements are freed, so the holder keeps no pointer to a deleted
        // object; the loop works on the copied list.
        Empty(holder);
        for (CObject* element : elements) {
            // Only what the collection's own read made, as its element: an
            // earlier object, or one an element made (held by that element
            // and maybe a reader's table), has another owner.
            const std::size_t at = element ? indexOf(element) : 0;
            // For a list numbered 4, element 5 can be one its read made, while element 2 was read
            // before the list and stays.
            if (at <= own) continue;
            const auto maker = m_tables->madeBy.find(element);
            if (maker == m_tables->madeBy.end() || maker->second != holder) continue;
            self(self, element);
            loaded[at].ptr = nullptr;
            indices.erase(element);
            if (auto* counted = dynamic_cast<CCmdTarget*>(element)) counted->InternalRelease();
            else delete element;
        }
    };
    free(free, collection);
}

CArchive& AFXAPI operator<<(CArchive& ar, const CObject* pOb)
{
    ar.WriteObject(pOb);
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb)
{
    // Accepts an object of any class; a caller who needs a certain one gets the check by passing
    // it to ReadObject.
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}

// --- Run-time class entries ------------------------------------------------------------

void CRuntimeClass::Store(CArchive& ar) const
{
    const std::size_t length = std::strlen(m_lpszClassName);
    const WORD nLen = static_cast<WORD>(std::min<std::size_t>(length, 0xFFFF));
    // The cast drops the schema's bits above 16, VERSIONABLE_SCHEMA among them, which is why
    // ReadClass masks that flag out before comparing.
    ar << static_cast<WORD>(m_wSchema) << nLen;
    ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* PASCAL CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD schema = 0, nLen = 0;
    ar >> schema;
    if (pwSchemaNum) *pwSchemaNum = schema;
    ar >> nLen;
    if (nLen >= kClassNameMax) return nullptr;
    char name[kClassNameMax] = {};
    ar.EnsureRead(name, nLen);
    name[nLen] = '\0';
    // A NUL inside the name would make FromName look up a shorter name than the one stored, so
    // null is returned, which ReadClass turns into badClass.
    if (std::strlen(name) != nLen) return nullptr;
    return FromName(name);
}

// --- What the collections and IMPLEMENT_SERIAL reach ------------------------------------

namespace vesk {

bool ArchiveIsStoring(CArchive& ar) { return ar.IsStoring() != FALSE; }

void ArchiveWriteCount(CArchive& ar, DWORD_PTR count) { ar.WriteCount(count); }

DWORD_PTR ArchiveReadCount(CArchive& ar) { return ar.ReadCount(); }

// Says how many elements a loader may allocate at first: all of them when they are few or the file
// can hold them, else 4096 at most. minBytes is the least one element takes in the file.
INT_PTR ArchiveLoadBatch(CArchive& ar, DWORD_PTR count, std::size_t minBytes)
{
    if (count == 0) return 0;
    if (count > static_cast<DWORD_PTR>(std::numeric_limits<INT_PTR>::max()))
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    if (minBytes == 0) minBytes = 1;
    // A small block is allocated without asking the file: reading it fails
    // soon enough if the data is not there.
    if (count <= kUncheckedBytes / minBytes) return static_cast<INT_PTR>(count);
    const ULONGLONG left = ar.BytesLeft();
    if (left != kUnknownLength) {
        // Divides instead of multiplying, so a huge count cannot overflow: with 80000 bytes left
        // and 2 per element, a count above 40000 throws.
        if (count > left / minBytes) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        return static_cast<INT_PTR>(count);
    }
    return static_cast<INT_PTR>(std::min<DWORD_PTR>(count, 4096));
}

void ArchiveWrite(CArchive& ar, const void* data, std::size_t bytes)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    while (bytes > 0) {
        // CArchive::Write takes a UINT, so longer data goes in pieces: 2.5 GiB makes three calls.
        const std::size_t n = std::min(bytes, kMaxTransfer);
        ar.Write(p, static_cast<UINT>(n));
        p += n;
        bytes -= n;
    }
}

void ArchiveReadExact(CArchive& ar, void* data, std::size_t bytes)
{
    BYTE* p = static_cast<BYTE*>(data);
    while (bytes > 0) {
        const std::size_t n = std::min(bytes, kMaxTransfer);
        ar.EnsureRead(p, static_cast<UINT>(n));
        p += n;
        bytes -= n;
    }
}

void ArchiveWriteString(CArchive& ar, const CString& text) { ar << text; }

void ArchiveReadString(CArchive& ar, CString& text) { ar >> text; }

void ArchiveWriteObject(CArchive& ar, const CObject* object) { ar.WriteObject(object); }

CObject* ArchiveReadObject(CArchive& ar, const CRuntimeClass* pClass) { return ar.ReadObject(pClass); }

void ArchiveThrow(CArchive& ar, int cause) { AfxThrowArchiveException(cause, ar.m_strFileName); }

void ArchiveElementsNotSupported() { AfxThrowNotSupportedException(); }

} // namespace vesk
