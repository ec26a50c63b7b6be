// Text out of clipboard and drag blocks, bounded by the blocks' sizes.
#include "editor/commands/ClipboardBlocks.h"

#include "app/shared/CodePages.h"
#include "platform/base/HtmlClipboardBlock.h"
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
    // A block that is null or cannot be locked leaves data_ null and size_ 0, which the readers
    // take as no text.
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

} // namespace

std::u16string WideTextFromBlock(HGLOBAL block)
{
    LockedBlock locked(block);
    if (!locked.data()) return {};
    // The division drops an odd last byte: a block of 7 bytes gives 3 units.
    const size_t units = locked.size() / sizeof(char16_t);
    std::u16string text(units, u'\0');
    if (units) std::memcpy(text.data(), locked.data(), units * sizeof(char16_t));
    // GlobalSize may report more bytes than were asked for, so whatever follows the first zero is
    // cut off.
    const size_t zero = text.find(u'\0');
    if (zero != std::u16string::npos) text.resize(zero);
    return text;
}

std::u16string AnsiTextFromBlock(HGLOBAL block)
{
    LockedBlock locked(block);
    if (!locked.data() || !locked.size()) return {};
    const size_t length = strnlen(locked.data(), locked.size());
    // MultiByteToWideChar takes its length as an int and fails on 0, so both cases end here.
    if (!length || length > INT_MAX) return {};
    // Without a buffer this call only counts. The length leaves out the terminating zero, so the
    // count has none either and the string below fits exactly.
    const int count = ::MultiByteToWideChar(CP_ACP, 0, locked.data(), static_cast<int>(length), nullptr, 0);
    if (count <= 0) return {};
    std::u16string text(static_cast<size_t>(count), u'\0');
    ::MultiByteToWideChar(CP_ACP, 0, locked.data(), static_cast<int>(length), text.data(), count);
    return text;
}

std::u16string HtmlTextFromBlock(const char* block, size_t size, bool fragment)
{
    if (!block) return {};
    const std::string_view html = HtmlClipboardBlock::Html(std::string_view(block, size), fragment);
    if (html.empty()) return {};
    const CString wide = Utf8ToNewWide(html.data(), static_cast<int>(html.size()));
    std::u16string result;
    result.reserve(static_cast<size_t>(wide.GetLength()));
    for (int i = 0; i < wide.GetLength(); ++i) {
        const char16_t ch = wide[i];
        // One character becomes six here, so the result can outgrow the length reserved above; the
        // string then grows by itself.
        if (ch == 0x00A0) result += u"&nbsp;";
        else result += ch;
    }
    return result;
}

std::u16string HtmlTextFromBlock(HGLOBAL block, bool fragment)
{
    // The lock must last until the text is copied out, since the other overload reads the block's
    // memory directly.
    LockedBlock locked(block);
    return HtmlTextFromBlock(locked.data(), locked.size(), fragment);
}

HGLOBAL SharedBlockOf(const void* data, size_t bytes)
{
    // The clipboard requires movable memory, so the block has to be locked to get an address for
    // the copy.
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes);
    if (!mem) return nullptr;
    // On success the caller owns the block; one that cannot be locked is freed below.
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
    return HtmlClipboardBlock::Wrap(vesk::Utf16ToUtf8(fragment));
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
