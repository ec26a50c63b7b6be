/*
 * Shows a primitive value as text, taken from the value Refresh last stored; Refresh draws nothing
 * itself, so a new value appears only at the next Show.
 */
#include "java/CMSJDebugPrimitiveValue.h"

#include "java/CMSJDebugPanel.h"
#include "java/MsjDebugValueFormat.h"

void CMSJDebugPrimitiveValue::Show(CMSJDebugPanel& panel)
{
    panel.SetMultipleBox(false, false);
    panel.EnableIndex(false, u"", 0);
    const MsjKind kind = m_value.Kind();
    if (kind == MsjKind::None) return;
    // -1 means no format chosen yet; once set, the format stays through each Refresh.
    if (m_format == -1) m_format = MsjDebugValueFormat::DefaultFormat(kind, false);
    panel.EnableFormatButtons(MsjDebugValueFormat::EnabledFormats(kind));
    panel.CheckFormatButton(m_format);
    const std::vector<std::uint8_t> bytes = m_value.Bytes();
    panel.SetValueText(MsjDebugValueFormat::Single(kind, m_format, bytes.data()));
}

void CMSJDebugPrimitiveValue::Refresh(int generation, const MsvmValue& value, CMSJDebugPanel&, HTREEITEM)
{
    m_generation = generation;
    m_value = value;
}
