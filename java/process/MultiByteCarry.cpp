#include "java/process/MultiByteCarry.h"

#include "app/shared/CodePages.h"
#include "platform/base/codepage.h"

namespace {

UINT EffectiveCodePage(UINT codePage)
{
    if (codePage != 0) return codePage;
    return g_defaultCodePage != 0 ? static_cast<UINT>(g_defaultCodePage) : ::GetACP();
}

// Bytes a UTF-8 sequence has, by its first byte; 0 for a byte that cannot
// begin one.
std::size_t Utf8Length(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

std::size_t Utf8IncompleteTail(const unsigned char* p, std::size_t count)
{
    // A sequence is at most four bytes, so only the last three can start
    // one that is still incomplete.
    for (std::size_t back = 1; back <= 3 && back <= count; ++back) {
        const unsigned char c = p[count - back];
        if ((c & 0xC0) == 0x80) continue; // a continuation byte: look further back
        const std::size_t need = Utf8Length(c);
        return need > back ? back : 0;
    }
    return 0;
}

std::size_t DoubleByteIncompleteTail(const unsigned char* p, std::size_t count, UINT codePage)
{
    // Lead bytes can also be trail bytes, so the pairs are found from the
    // start: the last byte is cut off only when it is a lead byte in the
    // position of a first byte.
    std::size_t i = 0;
    while (i < count) {
        if (::IsDBCSLeadByteEx(codePage, p[i])) {
            if (i + 1 == count) return 1;
            i += 2;
        } else {
            ++i;
        }
    }
    return 0;
}

} // namespace

std::size_t MultiByteCarry::IncompleteTail(const char* bytes, std::size_t count, UINT codePage)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (!p || count == 0) return 0;
    if (codePage == CP_UTF8) return Utf8IncompleteTail(p, count);
    CPINFO info{};
    if (::GetCPInfo(codePage, &info) && info.MaxCharSize == 2) return DoubleByteIncompleteTail(p, count, codePage);
    return 0;
}

std::string MultiByteCarry::Take(const char* bytes, std::size_t count)
{
    std::string all = std::move(m_kept);
    m_kept.clear();
    if (bytes) all.append(bytes, count);
    const std::size_t tail = IncompleteTail(all.data(), all.size(), EffectiveCodePage(m_codePage));
    if (tail > 0) {
        m_kept.assign(all, all.size() - tail, tail);
        all.resize(all.size() - tail);
    }
    return all;
}

std::string MultiByteCarry::Flush()
{
    std::string kept = std::move(m_kept);
    m_kept.clear();
    return kept;
}
