/*
 * Converts between bare HTML and a clipboard block whose header gives byte offsets counted from
 * the block's own start. Wrap computes the offsets and writes them; Html reads them back through
 * HeaderNumber and cuts out the range they name. No state is kept between calls.
 */
#include "platform/base/HtmlClipboardBlock.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The decimal number after a header key; -1 when the key or its number is
// missing.
long long HeaderNumber(std::string_view text, std::string_view key)
{
    const size_t at = text.find(key);
    if (at == std::string_view::npos) return -1;
    size_t i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // A minus sign is no digit, so "StartHTML:-1" reads as missing.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Anything this large lies past every block; it is clamped later.
        if (value < LLONG_MAX / 20) value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::string HtmlClipboardBlock::Wrap(std::string_view fragment)
{
    static constexpr char kFormat[] = "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\n"
                                      "StartFragment:%010d\r\nEndFragment:%010d\r\n";
    static constexpr std::string_view kBefore = "<html><body>\r\n<!--StartFragment-->";
    static constexpr std::string_view kAfter = "<!--EndFragment-->\r\n</body>\r\n</html>";
    // Every offset has ten digits: the header's length is known before them.
    char header[160];
    // This first pass with zeros only measures the header: 105 characters. A 5-byte fragment then
    // gives StartFragment 105 + 34 = 139, EndFragment 144 and EndHTML 180.
    const int startHtml = std::snprintf(header, sizeof header, kFormat, 0, 0, 0, 0);
    const int startFragment = startHtml + static_cast<int>(kBefore.size());
    const int endFragment = startFragment + static_cast<int>(fragment.size());
    const int endHtml = endFragment + static_cast<int>(kAfter.size());
    std::snprintf(header, sizeof header, kFormat, startHtml, endHtml, startFragment, endFragment);
    std::string block = header;
    block.reserve(block.size() + static_cast<size_t>(endHtml - startHtml));
    block += kBefore;
    block += fragment;
    block += kAfter;
    return block;
}

std::string_view HtmlClipboardBlock::Html(std::string_view block, bool fragment)
{
    // The view need not end in a zero, so the search for one is bounded by its size.
    const std::string_view text = block.substr(0, strnlen(block.data(), block.size()));
    long long start = HeaderNumber(text, "StartHTML:");
    long long end = HeaderNumber(text, "EndHTML:");
    if (fragment) {
        // Each fragment offset replaces its HTML counterpart separately; a missing one leaves that
        // bound in place.
        if (const long long f = HeaderNumber(text, "StartFragment:"); f >= 0) start = f;
        if (const long long f = HeaderNumber(text, "EndFragment:"); f >= 0) end = f;
    }
    const auto length = static_cast<long long>(text.size());
    if (start < 0) start = 0;
    if (end < 0 || end > length) end = length;
    // With end at most length, this also catches a start past the text, for which substr would
    // throw.
    if (start >= end) return {};
    // The result points into the caller's block and is valid only as long as those bytes are.
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}
