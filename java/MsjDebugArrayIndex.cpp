/*
 * Holds one array position in two forms, a flat number and an index per dimension, and moves both
 * together. Step asks CanStep first, then moves the flat number by the whole delta and the
 * dimensions one unit at a time. Text writes the indices out, and Label puts such a text behind a
 * tree item's name.
 */
#include "java/MsjDebugArrayIndex.h"

#include <algorithm>

bool MsjDebugArrayIndex::CanStep(int delta) const
{
    return std::any_of(m_dimensions.rbegin(), m_dimensions.rend(), [&](const Dimension& d) {
        return d.size > 0 && d.index + delta >= 0 && d.index + delta <= d.size - 1;
    });
}

int MsjDebugArrayIndex::Total() const
{
    // The clamp after each factor keeps the product inside int, and no dimensions count as no
    // elements.
    long long total = m_dimensions.empty() ? 0 : 1;
    for (const Dimension& d : m_dimensions) total = std::min<long long>(total * d.size, 0x7FFFFFFF);
    return static_cast<int>(total);
}

bool MsjDebugArrayIndex::Step(int delta)
{
    if (!CanStep(delta)) return false;
    const int total = Total();
    m_flat += delta;
    if (m_flat > total - 1) {
        m_flat = 0;
        for (Dimension& d : m_dimensions) d.index = 0;
        return true;
    }
    if (m_flat < 0) {
        m_flat = total - 1;
        for (Dimension& d : m_dimensions) d.index = std::max(d.size - 1, 0);
        return true;
    }
    const int direction = delta > 0 ? 1 : -1;
    // Sizes 2,3 at 0,2 with delta 1: the inner index is at its end, so the outer becomes 1 and the
    // inner restarts, giving 1,0.
    for (int n = 0; n < delta * direction; ++n) {
        for (std::size_t i = m_dimensions.size(); i-- > 0;) {
            Dimension& d = m_dimensions[i];
            if (d.index + direction < 0 || d.index + direction > d.size - 1) continue;
            d.index += direction;
            for (std::size_t inner = i + 1; inner < m_dimensions.size(); ++inner)
                m_dimensions[inner].index = direction > 0 ? 0 : std::max(m_dimensions[inner].size - 1, 0);
            break;
        }
    }
    return true;
}

std::u16string MsjDebugArrayIndex::Text(int dimensions) const
{
    std::u16string out;
    if (m_dimensions.empty()) {
        for (int i = 0; i < dimensions; ++i) out += i ? u",0" : u"0";
        return out;
    }
    for (std::size_t i = 0; i < m_dimensions.size(); ++i) {
        if (i) out += u',';
        for (char c : std::to_string(m_dimensions[i].index)) out += static_cast<char16_t>(c);
    }
    return out;
}

std::u16string MsjDebugArrayIndex::Label(const std::u16string& itemText, const std::u16string& indexText)
{
    // The last "@" is taken, so one inside the name survives.
    const std::size_t at = itemText.rfind(u'@');
    return (at == std::u16string::npos ? itemText + u" @" : itemText.substr(0, at + 1)) + indexText;
}
