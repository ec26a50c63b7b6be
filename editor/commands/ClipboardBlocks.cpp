// Text out of clipboard and drag blocks, bounded by the blocks' sizes.
#include "editor/commands/ClipboardBlocks.h"

#include "app/shared/CodePages.h"
#include "platform/base/codepage.h"
#include "platform/base/globalmem.h"
#include "platform/base/utf.h"
#include "platform/win/winuser.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Locks a block for reading and unlocks it when done.
class LockedBlock {
public:
    explicit LockedBlock(HGLOBAL block) : block_(block)
    {
        if (block_) {
            data_ = static_cast<const char*>(::GlobalLock(block_));
            size_ = data_ ? ::GlobalSize(block_) : 0;
        }
    }
    ~LockedBlock()
    {
        if (data_) ::GlobalUnlock(block_);
    }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    const char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    HGLOBAL block_ = nullptr;
    const char* data_ = nullptr;
    size_t size_ = 0;
};

// The decimal number after a header key; -1 when the key or its number is
// missing.
long long HeaderNumber(std::string_view text, std::string_view key)
{
    const size_t at = text.find(key);
    if (at == std::string_view::npos) return -1;
    size_t i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Anything this large lies past every block; it is clamped later.
        if (value < LLONG_MAX / 20) value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::u16string WideTextFromBlock(HGLOBAL block)
{
    LockedBlock locked(block);
    if (!locked.data()) return {};
    const size_t units = locked.size() / sizeof(char16_t);
    std::u16string text(units, u'\0');
    if (units) std::memcpy(text.data(), locked.data(), units * sizeof(char16_t));
    const size_t zero = text.find(u'\0');
    if (zero != std::u16string::npos) text.resize(zero);
    return text;
}

std::u16string AnsiTextFromBlock(HGLOBAL block)
{
    LockedBlock locked(block);
    if (!locked.data() || !locked.size()) return {};
    const size_t length = strnlen(locked.data(), locked.size());
    if (!length || length > INT_MAX) return {};
    const int count = ::MultiByteToWideChar(CP_ACP, 0, locked.data(), static_cast<int>(length), nullptr, 0);
    if (count <= 0) return {};
    std::u16string text(static_cast<size_t>(count), u'\0');
    ::MultiByteToWideChar(CP_ACP, 0, locked.data(), static_cast<int>(length), text.data(), count);
    return text;
}

std::u16string HtmlTextFromBlock(const char* block, size_t size, bool fragment)
{
    if (!block) return {};
    // The text ends at its terminating zero, or with the block.
    const std::string_view text(block, strnlen(block, size));
    const long long startHtml = HeaderNumber(text, "StartHTML:");
    long long end = HeaderNumber(text, "EndHTML:");
    long long start = startHtml;
    if (fragment) {
        const long long startFragment = HeaderNumber(text, "StartFragment:");
        if (startFragment >= 0) start = startFragment;
        const long long endFragment = HeaderNumber(text, "EndFragment:");
        if (endFragment >= 0) end = endFragment;
    }
    const auto length = static_cast<long long>(text.size());
    if (start < 0) start = 0;
    if (end < 0 || end > length) end = length;
    if (start >= end) return {};
    const CString wide = Utf8ToNewWide(text.data() + start, static_cast<int>(end - start));
    std::u16string result;
    result.reserve(static_cast<size_t>(wide.GetLength()));
    for (int i = 0; i < wide.GetLength(); ++i) {
        const char16_t ch = wide[i];
        if (ch == 0x00A0) result += u"&nbsp;";
        else result += ch;
    }
    return result;
}

std::u16string HtmlTextFromBlock(HGLOBAL block, bool fragment)
{
    LockedBlock locked(block);
    return HtmlTextFromBlock(locked.data(), locked.size(), fragment);
}

HGLOBAL SharedBlockOf(const void* data, size_t bytes)
{
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes);
    if (!mem) return nullptr;
    if (void* p = ::GlobalLock(mem)) {
        std::memcpy(p, data, bytes);
        ::GlobalUnlock(mem);
        return mem;
    }
    ::GlobalFree(mem);
    return nullptr;
}

std::string HtmlBlockOf(std::u16string_view fragment)
{
    static constexpr char kFormat[] = "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\n"
                                      "StartFragment:%010d\r\nEndFragment:%010d\r\n";
    static constexpr std::string_view kBefore = "<html><body>\r\n<!--StartFragment-->";
    static constexpr std::string_view kAfter = "<!--EndFragment-->\r\n</body>\r\n</html>";
    const std::string utf8 = vesk::Utf16ToUtf8(fragment);
    // Every offset has ten digits: the header's length is known before them.
    char header[160];
    const int startHtml = std::snprintf(header, sizeof header, kFormat, 0, 0, 0, 0);
    const int startFragment = startHtml + static_cast<int>(kBefore.size());
    const int endFragment = startFragment + static_cast<int>(utf8.size());
    const int endHtml = endFragment + static_cast<int>(kAfter.size());
    std::snprintf(header, sizeof header, kFormat, startHtml, endHtml, startFragment, endFragment);
    return header + std::string(kBefore) + utf8 + std::string(kAfter);
}

UINT LineStateClipboardFormat()
{
    static const UINT format = ::RegisterClipboardFormat(u"ZV_LineState");
    return format;
}

UINT HtmlClipboardFormat()
{
    static const UINT format = ::RegisterClipboardFormat(u"HTML Format");
    return format;
}
