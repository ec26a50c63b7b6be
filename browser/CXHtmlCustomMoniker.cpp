/*
 * Serves UTF-16 text held in memory as a stream of ANSI bytes behind a moniker. SetContent stores
 * the address and passes the text to the embedded stream; BindToStorage hands out that same
 * stream, and Read converts the text when first needed and returns it in pieces. Since the stream
 * is a member, every binding shares one read position, and setting new text moves it back to the
 * start.
 */
#include "browser/CXHtmlCustomMoniker.h"

#include "platform/base/codepage.h"
#include "platform/com/objbase.h"

#include <algorithm>
#include <cstring>
#include <new>

const CLSID CXHtmlCustomMoniker::kClassID = {
    0x9F82C09C, 0x6F0B, 0x43D8, {0x96, 0x58, 0x30, 0x75, 0x40, 0x25, 0xAA, 0xD0}};

CXHtmlCustomMoniker::~CXHtmlCustomMoniker() { SysFreeString(m_bstrDisplayName); }

void CXHtmlCustomMoniker::SetContent(LPCOLESTR url, std::u16string text)
{
    // The same address keeps its copy. Compared by its text, not by the
    // pointer: callers pass temporary buffers, whose place a different
    // address may take later.
    if (!url || !m_bstrDisplayName || std::u16string_view(url) != std::u16string_view(m_bstrDisplayName)) {
        // The new copy is made before the old one is freed, so a failed allocation throws with the
        // previous address and the previous text still in place.
        BSTR name = nullptr;
        if (url && !(name = SysAllocString(url))) throw std::bad_alloc();
        SysFreeString(m_bstrDisplayName);
        m_bstrDisplayName = name;
    }
    SetText(std::move(text));
}

void CXHtmlCustomMoniker::SetText(std::u16string text) { m_xStream.Reset(std::move(text)); }

HRESULT CXHtmlCustomMoniker::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMoniker) {
        *ppv = static_cast<IMoniker*>(this);
        return S_OK;
    }
    if (riid == IID_IStream || riid == IID_ISequentialStream) {
        *ppv = static_cast<IStream*>(&m_xStream);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CXHtmlCustomMoniker::BindToObject(IBindCtx* context, IMoniker* left, REFIID riid, void** result)
{
    return BindToStorage(context, left, riid, result);
}

HRESULT CXHtmlCustomMoniker::BindToStorage(IBindCtx*, IMoniker* left, REFIID riid, void** result)
{
    if (!result) return E_POINTER;
    *result = nullptr;
    // The text is complete in itself, so binding relative to another moniker on the left is
    // refused.
    if (left) return E_UNEXPECTED;
    m_xStream.QueryInterface(riid, result);
    return S_OK;
}

HRESULT CXHtmlCustomMoniker::GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name)
{
    if (!name) return E_POINTER;
    // The byte length of a null BSTR is 0, so a moniker without an address yields an empty string.
    // For "ab" the length is 4 bytes, 6 are allocated, and the terminator goes to index 2.
    const UINT bytes = SysStringByteLen(m_bstrDisplayName);
    *name = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes + sizeof(OLECHAR)));
    if (!*name) return S_OK;
    if (bytes) std::memcpy(*name, m_bstrDisplayName, bytes);
    (*name)[bytes / sizeof(OLECHAR)] = 0;
    return S_OK;
}

// ---------------------------------------------------------------------------
// XStream

void CXHtmlCustomMoniker::XStream::Reset(std::u16string text)
{
    // An empty m_strNarrow is what tells Read to convert again, so the old bytes have to go
    // together with the old text.
    m_strText = std::move(text);
    m_strNarrow.clear();
    m_nPosition = 0;
}

HRESULT CXHtmlCustomMoniker::XStream::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IStream || riid == IID_ISequentialStream) {
        *ppv = static_cast<IStream*>(this);
        return S_OK;
    }
    // Interfaces the stream lacks are asked of the moniker. It answers the stream ids itself
    // without calling back here, so the two cannot recurse into each other.
    return m_pOwner->QueryInterface(riid, ppv);
}

HRESULT CXHtmlCustomMoniker::XStream::Read(void* buffer, ULONG cb, ULONG* read)
{
    if (read) *read = 0;
    if (m_strNarrow.empty() && !m_strText.empty()) {
        // The conversion takes its length as an int, hence the cap. Because an explicit length is
        // passed, no terminator is counted or written. The first call only measures; the second
        // fills the buffer.
        const int wide = static_cast<int>(std::min<size_t>(m_strText.size(), 0x7FFFFFFF));
        const int size = WideCharToMultiByte(CP_ACP, 0, m_strText.data(), wide, nullptr, 0, nullptr, nullptr);
        if (size > 0) {
            try {
                m_strNarrow.resize(static_cast<size_t>(size));
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
            WideCharToMultiByte(CP_ACP, 0, m_strText.data(), wide, m_strNarrow.data(), size, nullptr, nullptr);
        }
    }
    if (!buffer) return E_POINTER;
    if (m_nPosition >= m_strNarrow.size()) return S_FALSE;
    // With 10 bytes converted, the position at 8 and cb at 4, n is 2 and the call still succeeds;
    // the next call finds the position at 10 and returns S_FALSE.
    const ULONG n = static_cast<ULONG>(std::min<size_t>(cb, m_strNarrow.size() - m_nPosition));
    // The end of the text has already returned above, so n is 0 only when cb is 0. The rewind
    // therefore happens only while unread bytes are left.
    if (n == 0) {
        m_nPosition = 0;
        m_strNarrow.clear();
        return S_FALSE;
    }
    std::memcpy(buffer, m_strNarrow.data() + m_nPosition, n);
    m_nPosition += n;
    if (read) *read = n;
    return S_OK;
}

HRESULT CXHtmlCustomMoniker::XStream::Write(const void* buffer, ULONG cb, ULONG* written)
{
    if (written) *written = 0;
    if (!buffer && cb) return E_POINTER;
    if (cb == 0) return S_OK;
    const int size = static_cast<int>(std::min<ULONG>(cb, 0x7FFFFFFF));
    int tests = IS_TEXT_UNICODE_UNICODE_MASK;
    try {
        // On input `tests` names the checks to run, on output the ones that passed, which is how
        // the byte-order mark is recognised below. With a mark, 10 bytes make 5 units, of which
        // the last 4 are appended.
        if (IsTextUnicode(buffer, size, &tests)) {
            const auto* text = static_cast<const char16_t*>(buffer);
            size_t count = static_cast<size_t>(size) / 2;
            const bool mark = (tests & IS_TEXT_UNICODE_SIGNATURE) != 0 && count > 0;
            if (mark) {
                ++text;
                --count;
            }
            std::u16string piece(count, u'\0');
            if (count) std::memcpy(piece.data(), text, count * sizeof(char16_t));
            m_strText += piece;
            if (written) *written = mark ? cb - 2 : cb;
        } else {
            const auto* bytes = static_cast<LPCSTR>(buffer);
            const int wide = MultiByteToWideChar(CP_ACP, 0, bytes, size, nullptr, 0);
            if (wide > 0) {
                // The old length has to be taken before the resize, as it marks where the
                // converted characters go.
                const size_t at = m_strText.size();
                m_strText.resize(at + static_cast<size_t>(wide));
                MultiByteToWideChar(CP_ACP, 0, bytes, size, m_strText.data() + at, wide);
            }
            if (written) *written = cb;
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The text served has grown: the next read converts it again, from the
    // position reached.
    m_strNarrow.clear();
    return S_OK;
}
