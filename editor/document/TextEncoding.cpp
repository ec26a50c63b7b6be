#include "editor/document/TextEncoding.h"

#include "platform/base/codepage.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool DetectUtf16(size_t length, const BYTE* bytes, int& codePage)
{
    size_t n = length < 4000 ? length : 4000;
    n &= ~size_t(3);
    size_t little = 0, big = 0;
    for (size_t i = 0; i < n; i += 4) {
        const BYTE* b = bytes + i;
        if (b[0] != 0 && b[1] == 0 && b[2] != 0 && b[3] == 0) ++little;
        else if (b[0] == 0 && b[1] != 0 && b[2] == 0 && b[3] != 0) ++big;
    }
    const size_t threshold = n / 8;
    if (little > threshold) {
        codePage = CP_UTF16LE_NOBOM;
        return true;
    }
    if (big > threshold) {
        codePage = CP_UTF16BE_NOBOM;
        return true;
    }
    return false;
}

CString WrapMessageText(const CString& text)
{
    CString result = text;
    int width = 50;
    int lastBreak = 0;
    bool firstBreak = true;
    for (int i = 0; i < result.GetLength(); ++i) {
        if (result[i] != u' ' || i - lastBreak <= width) continue;
        result.SetAt(i, u'\n');
        if (firstBreak) {
            width = i;
            firstBreak = false;
        }
        lastBreak = i;
    }
    return result;
}

int CodePageFromByteOrderMark(const BYTE* bytes, size_t length, int* markLength)
{
    *markLength = 0;
    if (length >= 4 && ((bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0) ||
                        (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF)))
        return -1;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        *markLength = 3;
        return CP_UTF8_BOM;
    }
    if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        *markLength = 2;
        return CP_UTF16BE;
    }
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        *markLength = 2;
        return CP_UTF16LE;
    }
    return 0;
}

namespace {

bool IsUtf16(int codePage, bool* bigEndian)
{
    *bigEndian = codePage == CP_UTF16BE || codePage == CP_UTF16BE_NOBOM;
    return codePage == CP_UTF16LE || codePage == CP_UTF16BE || codePage == CP_UTF16LE_NOBOM ||
           codePage == CP_UTF16BE_NOBOM;
}

// One UTF-8 sequence that is not ASCII, at p (p < end): writes its units at o
// and returns the bytes taken; an invalid or cut-off sequence becomes one
// U+FFFD (bytes up to the first that does not continue it). Returns 0, with
// nothing written, when the bytes end inside a sequence that may still be
// valid and `final` is not set: the caller hands them over again with more.
size_t DecodeUtf8Sequence(const BYTE* p, const BYTE* end, TCHAR*& o, bool final, bool* lossy)
{
    const BYTE b = *p;
    int extra = 0;
    char32_t cp = 0, min = 0;
    if (b >= 0xC2 && b <= 0xDF) extra = 1, cp = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) extra = 2, cp = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) extra = 3, cp = b & 0x07, min = 0x10000;
    size_t taken = 1;
    bool valid = extra > 0;
    const ptrdiff_t available = end - p - 1;
    for (int i = 1; valid && i <= extra; ++i) {
        if (i > available) {
            if (!final) return 0;
            valid = false;
        } else if ((p[i] & 0xC0) != 0x80) {
            valid = false;
        } else {
            cp = (cp << 6) | (p[i] & 0x3F), ++taken;
        }
    }
    if (valid && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    if (!valid) {
        *lossy = true;
        *o++ = 0xFFFD;
    } else if (cp >= 0x10000) {
        cp -= 0x10000;
        *o++ = TCHAR(0xD800 + (cp >> 10));
        *o++ = TCHAR(0xDC00 + (cp & 0x3FF));
    } else {
        *o++ = TCHAR(cp);
    }
    return taken;
}

// UTF-8 to UTF-16 in one pass, ASCII runs widened sixteen bytes at a time.
// `out` has room for `length` units, which UTF-8 never exceeds. Returns the
// units written; `consumed` the bytes decoded (all of them when `final`).
size_t DecodeUtf8(const BYTE* p, size_t length, TCHAR* out, bool final, size_t* consumed, bool* lossy)
{
    const BYTE* const begin = p;
    const BYTE* const end = p + length;
    TCHAR* o = out;
    while (p < end) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int high = _mm_movemask_epi8(v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
            if (high) {
                // The ASCII bytes before the first other one are in place.
                const int ascii = __builtin_ctz(unsigned(high));
                o += ascii;
                p += ascii;
                break;
            }
            o += 16;
            p += 16;
        }
#endif
        if (p >= end) break;
        if (*p < 0x80) {
            *o++ = *p++;
            continue;
        }
        const size_t taken = DecodeUtf8Sequence(p, end, o, final, lossy);
        if (taken == 0) break;
        p += taken;
    }
    *consumed = size_t(p - begin);
    return size_t(o - out);
}

bool Allocate(DecodedText& out, size_t characters)
{
    out.text = AllocateTextBuffer(characters);
    return out.text != nullptr;
}

} // namespace

bool DecodeBytes(int codePage, const BYTE* bytes, size_t length, DecodedText& out)
{
    out = DecodedText();
    bool bigEndian = false;
    if (IsUtf16(codePage, &bigEndian)) {
        const size_t count = length / 2;
        if (count > size_t(INT_MAX) - 1 || !Allocate(out, count)) return false;
        TCHAR* text = out.text.get();
        std::memcpy(text, bytes, count * 2);
        if (bigEndian)
            for (size_t i = 0; i < count; ++i) text[i] = TCHAR((text[i] >> 8) | (text[i] << 8));
        text[count] = 0;
        out.length = static_cast<int>(count);
        // An odd last byte is no character; it cannot be written back.
        out.lossy = (length & 1) != 0;
        return true;
    }
    if (length > size_t(INT_MAX) - 1) return false;
    const UINT converter = codePage == CP_UTF8_BOM ? CP_UTF8 : UINT(codePage);
    const LPCSTR source = reinterpret_cast<LPCSTR>(bytes);
    const int byteCount = static_cast<int>(length);
    if (byteCount == 0) {
        if (!Allocate(out, 0)) return false;
        out.text[0] = 0;
        return true;
    }
    if (converter == CP_UTF8) {
        if (!Allocate(out, length + 16)) return false;
        size_t consumed = 0;
        out.length = int(DecodeUtf8(bytes, length, out.text.get(), true, &consumed, &out.lossy));
        out.text[out.length] = 0;
        return true;
    }
    // A byte count of its own, not -1, so that zero bytes are decoded like any
    // other and the text after them is kept.
    int needed = MultiByteToWideChar(converter, MB_ERR_INVALID_CHARS, source, byteCount, nullptr, 0);
    if (needed <= 0) {
        out.lossy = true;
        needed = MultiByteToWideChar(converter, 0, source, byteCount, nullptr, 0);
        if (needed <= 0) return false;
    }
    if (!Allocate(out, size_t(needed))) return false;
    const int written =
        MultiByteToWideChar(converter, out.lossy ? 0 : MB_ERR_INVALID_CHARS, source, byteCount, out.text.get(), needed);
    if (written <= 0) return false;
    out.text[written] = 0;
    out.length = written;
    return true;
}

bool WidenDecodedText(DecodedText& decoded)
{
    if (!decoded.narrow) return true;
    TextBuffer wide = AllocateTextBuffer(size_t(decoded.length));
    if (!wide) return false;
    const unsigned char* narrow = decoded.narrow.get();
    for (int i = 0; i <= decoded.length; ++i) wide[i] = narrow[i];
    decoded.narrow.reset();
    decoded.text = std::move(wide);
    return true;
}

namespace {

// A page of one byte per character, each decoded on its own: any piece of
// its bytes decodes as it would within the whole.
bool IsSingleBytePage(int codePage)
{
    if (codePage <= 0 || codePage == int(CP_UTF8) || codePage == CP_UTF8_BOM) return false;
    CPINFO info{};
    return GetCPInfo(UINT(codePage), &info) && info.MaxCharSize == 1;
}

} // namespace

bool StreamDecoder::Handles(int codePage)
{
    bool bigEndian = false;
    return IsUtf16(codePage, &bigEndian) || codePage == CP_UTF8_BOM || codePage == int(CP_UTF8) ||
           IsSingleBytePage(codePage);
}

bool StreamDecoder::Begin(int codePage, size_t byteCount, DecodedText& out, bool narrow)
{
    out = DecodedText();
    m_out = &out;
    m_written = 0;
    m_failed = false;
    m_codePage = codePage;
    if (IsUtf16(codePage, &m_bigEndian)) m_form = Form::Utf16;
    else if (codePage == CP_UTF8_BOM || codePage == int(CP_UTF8)) m_form = Form::Utf8;
    else m_form = Form::SingleByte;
    // UTF-8 never gives more units than bytes, a single-byte page exactly
    // one per byte; the pages of the room that are never written are never
    // touched either.
    m_room = m_form == Form::Utf16 ? byteCount / 2 : byteCount;
    if (m_room > size_t(INT_MAX) - 1) return false;
    if (!narrow) return Allocate(out, m_room);
    out.narrow = AllocateNarrowBuffer(m_room);
    return out.narrow != nullptr;
}

bool StreamDecoder::KeepDecoded(size_t count)
{
    const TCHAR* in = m_scratch.get();
    if (m_out->narrow) {
        // Wide characters are rare in a narrow text: one pass finds them.
        TCHAR high = 0;
        for (size_t i = 0; i < count; ++i) high |= in[i];
        if (high < 0x100) {
            unsigned char* o = m_out->narrow.get() + m_written;
            for (size_t i = 0; i < count; ++i) o[i] = static_cast<unsigned char>(in[i]);
            m_written += count;
            return true;
        }
        // The text becomes wide: what is narrow so far is widened once.
        if (!Allocate(*m_out, m_room)) {
            m_failed = true;
            return false;
        }
        TCHAR* wide = m_out->text.get();
        const unsigned char* kept = m_out->narrow.get();
        for (size_t i = 0; i < m_written; ++i) wide[i] = kept[i];
        m_out->narrow.reset();
    }
    std::memcpy(m_out->text.get() + m_written, in, count * sizeof(TCHAR));
    m_written += count;
    return true;
}

size_t StreamDecoder::FeedSingleByte(const BYTE* bytes, size_t length, TCHAR* o)
{
    if (length > m_room - m_written) length = m_room - m_written;
    if (length == 0 || m_failed) return length;
    const auto source = reinterpret_cast<LPCSTR>(bytes);
    const int count = int(length);
    // As DecodeBytes: strictly first, and a piece with bytes the page does not
    // define again with them replaced, the text then marked as not the file's.
    int written = MultiByteToWideChar(UINT(m_codePage), MB_ERR_INVALID_CHARS, source, count, o, count);
    if (written <= 0 && GetLastError() == ERROR_NO_UNICODE_TRANSLATION) {
        m_out->lossy = true;
        written = MultiByteToWideChar(UINT(m_codePage), 0, source, count, o, count);
    }
    if (written <= 0) {
        m_failed = true;
        return length;
    }
    m_written += size_t(written);
    return length;
}

size_t StreamDecoder::Feed(const BYTE* bytes, size_t length, bool final)
{
    if (!m_out->narrow) return FeedWide(bytes, length, final, m_out->text.get() + m_written);
    // Decoded into the scratch as into the text, then kept from there.
    if (m_scratchRoom < length + 1) {
        m_scratch.reset(new TCHAR[length + 1]);
        m_scratchRoom = length + 1;
    }
    const size_t before = m_written;
    const size_t used = FeedWide(bytes, length, final, m_scratch.get());
    const size_t count = m_written - before;
    m_written = before;
    if (!m_failed) KeepDecoded(count);
    return used;
}

size_t StreamDecoder::FeedWide(const BYTE* bytes, size_t length, bool final, TCHAR* o)
{
    if (m_form == Form::SingleByte) return FeedSingleByte(bytes, length, o);
    if (m_form == Form::Utf8) {
        // Never more bytes than the room was made for.
        if (length > m_room - m_written) length = m_room - m_written;
        size_t consumed = 0;
        m_written += DecodeUtf8(bytes, length, o, final, &consumed, &m_out->lossy);
        return consumed;
    }
    size_t units = length / 2;
    if (units > m_room - m_written) units = m_room - m_written;
    std::memcpy(o, bytes, units * 2);
    if (m_bigEndian)
        for (size_t i = 0; i < units; ++i) o[i] = TCHAR((o[i] >> 8) | (o[i] << 8));
    m_written += units;
    if (final && (length & 1)) {
        // An odd last byte is no character; it cannot be written back.
        m_out->lossy = true;
        return length;
    }
    return units * 2;
}

void StreamDecoder::Finish()
{
    m_scratch.reset();
    m_scratchRoom = 0;
    if (m_out->narrow) m_out->narrow[m_written] = 0;
    else m_out->text[m_written] = 0;
    m_out->length = int(m_written);
}

bool EncodeText(int codePage, const TCHAR* text, size_t length, std::string& out, bool* unrepresentable, bool withMark)
{
    out.clear();
    if (unrepresentable) *unrepresentable = false;
    bool bigEndian = false;
    if (IsUtf16(codePage, &bigEndian)) {
        const bool mark = withMark && (codePage == CP_UTF16LE || codePage == CP_UTF16BE);
        out.resize((mark ? 2 : 0) + length * 2);
        char* p = out.data();
        if (mark) {
            *p++ = bigEndian ? char(0xFE) : char(0xFF);
            *p++ = bigEndian ? char(0xFF) : char(0xFE);
        }
        if (!bigEndian) {
            std::memcpy(p, text, length * 2);
        } else {
            for (size_t i = 0; i < length; ++i) {
                *p++ = char(text[i] >> 8);
                *p++ = char(text[i] & 0xFF);
            }
        }
        return true;
    }
    if (withMark && codePage == CP_UTF8_BOM) out.assign("\xEF\xBB\xBF");
    const size_t prefix = out.size();
    if (length == 0) return true;
    if (length > size_t(INT_MAX)) return false;
    const bool utf8 = codePage == CP_UTF8_BOM || codePage == int(CP_UTF8);
    const UINT converter = utf8 ? CP_UTF8 : UINT(codePage);
    const int count = static_cast<int>(length);
    // Room for the worst case of three bytes per UTF-16 unit (four per pair)
    // in one call; the string is cut to what was written.
    const size_t room = length * 3 + 1;
    if (room > size_t(INT_MAX)) return false;
    out.resize(prefix + room);
    int written = 0;
    if (utf8) {
        written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, count, out.data() + prefix, int(room),
                                      nullptr, nullptr);
        if (written <= 0) {
            // A lone surrogate has no UTF-8 form.
            if (unrepresentable) *unrepresentable = true;
            written = WideCharToMultiByte(CP_UTF8, 0, text, count, out.data() + prefix, int(room), nullptr, nullptr);
        }
    } else {
        BOOL usedDefault = FALSE;
        written = WideCharToMultiByte(converter, 0, text, count, out.data() + prefix, int(room), nullptr,
                                      &usedDefault);
        if (unrepresentable && usedDefault) *unrepresentable = true;
    }
    if (written <= 0) {
        out.clear();
        return false;
    }
    out.resize(prefix + size_t(written));
    return true;
}
