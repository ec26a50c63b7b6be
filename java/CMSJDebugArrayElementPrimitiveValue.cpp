/*
 * Reads one element, or a run of them, from the debuggee each time it is shown and turns the raw
 * bytes into text in the chosen format. No value is cached: SetMultiple only flips the mode and
 * shows again.
 */
#include "java/CMSJDebugArrayElementPrimitiveValue.h"

#include "java/CMSJDebugPanel.h"
#include "java/msvm/MsvmDebuggee.h"

#include <algorithm>

void CMSJDebugArrayElementPrimitiveValue::Show(CMSJDebugPanel& panel)
{
    panel.SetMultipleBox(true, m_multiple);
    if (m_format == -1) m_format = MsjDebugValueFormat::DefaultFormat(m_kind, true);
    panel.EnableFormatButtons(MsjDebugValueFormat::EnabledFormats(m_kind));
    panel.CheckFormatButton(m_format);
    // Cleared first, so that each early return below leaves an empty text and not the value shown
    // before.
    panel.SetValueText(u"");
    MsvmDebuggee* vm = panel.Debuggee();
    if (!vm || m_array == 0 || m_index >= m_size) return;
    const int remaining = m_size - m_index;
    // With 10000 elements and index 100, 9900 remain and 4096 are read; List is then told that
    // more follow, since 9900 > 4096.
    const int count = m_multiple ? std::min(remaining, kMostElements) : 1;
    const auto values = vm->ArrayValues(m_array, m_index, count);
    if (!values || values->empty()) return;
    const std::size_t width = MsjDebugValueFormat::Width(m_kind);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(values->size() * width + width);
    for (const MsvmValue& value : *values) {
        const std::vector<std::uint8_t> one = value.Bytes();
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    // A text of bytes or chars ends at its first zero: one more zero element.
    bytes.resize(bytes.size() + width, 0);
    // A run that holds a single value, such as one starting at the last element, is written like a
    // plain element.
    if (values->size() >= 2)
        panel.SetValueText(MsjDebugValueFormat::List(m_kind, m_format, bytes.data(), values->size(),
                                                     remaining > int(values->size())));
    else
        panel.SetValueText(MsjDebugValueFormat::Single(m_kind, m_format, bytes.data()));
}

void CMSJDebugArrayElementPrimitiveValue::SetMultiple(bool on, CMSJDebugPanel& panel)
{
    m_multiple = on;
    Show(panel);
}
