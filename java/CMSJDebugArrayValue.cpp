/*
 * Walks a possibly nested array down to one element and shows it through a child node.
 * BuildElement follows the indexes in m_index through the debuggee and leaves m_elementNode as a
 * primitive element, an object, or null when there is no element to reach. Show and FillChildren
 * build the node if it is missing and then pass the work on to it; StepIndex and Refresh build it
 * anew. m_multiple and m_format live outside the node, so the user's choices survive each rebuild.
 */
#include "java/CMSJDebugArrayValue.h"

#include "java/CMSJDebugArrayElementPrimitiveValue.h"
#include "java/CMSJDebugObjectValue.h"
#include "java/CMSJDebugPanel.h"

#include <algorithm>

CMSJDebugArrayValue::CMSJDebugArrayValue(int generation, const MsvmValue& value, std::string signature)
    : CMSJDebugValue(generation), m_value(value), m_signature(std::move(signature))
{
    while (m_dimensions < int(m_signature.size()) && m_signature[std::size_t(m_dimensions)] == '[') ++m_dimensions;
    // For "[[I" the loop counts 2 dimensions and "I" is left; for "[Lpkg/Point;" it counts 1 and
    // "Lpkg/Point;" is left.
    m_element = m_signature.substr(std::size_t(m_dimensions));
}

CMSJDebugArrayValue::~CMSJDebugArrayValue() = default;

namespace {

// A one-letter signature such as "I" is used directly as the value's tag, and MsvmValue names the
// kind. Longer ones such as "Lpkg/Point;" give None, which the callers take to mean an object.
MsjKind KindOf(const std::string& signature)
{
    if (signature.size() != 1) return MsjKind::None;
    MsvmValue value;
    value.tag = std::uint8_t(signature[0]);
    return value.Kind();
}

} // namespace

void CMSJDebugArrayValue::BuildElement(CMSJDebugPanel& panel)
{
    if (auto* element = dynamic_cast<CMSJDebugArrayElementPrimitiveValue*>(m_elementNode.get())) {
        // The old node may have had its mode or format changed, or its default format picked in
        // Show, so both are taken from it before it is destroyed.
        m_multiple = element->Multiple();
        m_format = element->Format();
    }
    // Dropped before anything is read, so that each early return below leaves no node and not an
    // outdated one.
    m_elementNode.reset();
    MsvmDebuggee* vm = panel.Debuggee();
    if (!vm) return;
    // From the outermost dimension in: each index is kept within its array,
    // and the element at it is the array of the next dimension.
    std::vector<MsjDebugArrayIndex::Dimension>& dimensions = m_index.Dimensions();
    std::uint64_t array = m_value.object;
    for (int level = 0; level < m_dimensions; ++level) {
        if (array == 0) return;
        const auto length = vm->ArrayLength(array);
        if (!length) return;
        // A dimension reached for the first time starts at index 0; known ones keep their index,
        // so a refresh stays on the same element where it can.
        if (int(dimensions.size()) <= level) dimensions.push_back({0, 0});
        MsjDebugArrayIndex::Dimension& d = dimensions[std::size_t(level)];
        d.size = *length;
        // Inner arrays may differ in length, so a kept index can be too large: index 7 in an array
        // of 3 becomes 2. For an empty array the upper bound is held at 0, which keeps the clamp's
        // range valid.
        d.index = std::clamp(d.index, 0, std::max(d.size - 1, 0));
        // Stops with array still naming the innermost array, since its elements are read below.
        // For "[[I" at 1,2, level 0 replaces the outer array with its element 1, and level 1 stops
        // there with index 2.
        if (level + 1 == m_dimensions) break;
        const auto inner = d.size > 0 ? vm->ArrayValues(array, d.index, 1) : std::nullopt;
        array = inner && !inner->empty() ? inner->front().object : 0;
    }
    const MsjDebugArrayIndex::Dimension& innermost = dimensions[std::size_t(m_dimensions - 1)];
    const MsjKind kind = KindOf(m_element);
    if (kind != MsjKind::None) {
        auto element = std::make_unique<CMSJDebugArrayElementPrimitiveValue>(m_generation, array, innermost.index,
                                                                              innermost.size, kind, m_multiple);
        if (m_format != -1) element->SetFormat(m_format);
        m_elementNode = std::move(element);
        return;
    }
    // An object node needs a value to hold, so an empty array gets none. A primitive node is made
    // above even then, and shows an empty text.
    if (innermost.size == 0) return;
    const auto element = vm->ArrayValues(array, innermost.index, 1);
    if (element && !element->empty())
        m_elementNode = std::make_unique<CMSJDebugObjectValue>(m_generation, element->front(), m_element);
}

void CMSJDebugArrayValue::Show(CMSJDebugPanel& panel)
{
    if (!m_elementNode) BuildElement(panel);
    if (m_elementNode && m_elementNode->HasFormats()) {
        m_elementNode->Show(panel);
    } else {
        panel.SetMultipleBox(KindOf(m_element) != MsjKind::None, false);
        panel.EnableFormatButtons(0);
        panel.CheckFormatButton(0);
        const std::u16string name = CMSJDebugObjectValue::TypeName(m_element);
        // The name comes from the element type alone, so "[[I" reads "int array", without its
        // second dimension.
        panel.SetValueText(name.empty() ? u"No data to display" : name + u" array");
    }
    panel.EnableIndex(true, m_index.Text(m_dimensions), m_index.Flat() & 0xFFFF);
}

void CMSJDebugArrayValue::SetFormat(int format)
{
    m_format = format;
    if (m_elementNode) m_elementNode->SetFormat(format);
}

bool CMSJDebugArrayValue::HasFormats() const { return m_elementNode && m_elementNode->HasFormats(); }

bool CMSJDebugArrayValue::HasChildren() const { return KindOf(m_element) == MsjKind::None; }

void CMSJDebugArrayValue::SetMultiple(bool on, CMSJDebugPanel& panel)
{
    m_multiple = on;
    if (m_elementNode) m_elementNode->SetMultiple(on, panel);
}

bool CMSJDebugArrayValue::StepIndex(CMSJDebugPanel& panel, int delta, HTREEITEM item)
{
    // When the index cannot move, nothing is rebuilt and the panel stays as it is.
    if (!m_index.Step(delta)) return false;
    BuildElement(panel);
    // The node must be rebuilt before this call, because the tree's new children come from it.
    if (m_elementNode && item) panel.RebuildChildren(item, *m_elementNode);
    WriteLabel(panel, item);
    Show(panel);
    return true;
}

void CMSJDebugArrayValue::Refresh(int generation, const MsvmValue& value, CMSJDebugPanel& panel, HTREEITEM)
{
    m_generation = generation;
    m_value = value;
    BuildElement(panel);
}

void CMSJDebugArrayValue::FillChildren(CMSJDebugPanel& panel, HTREEITEM item)
{
    if (!m_elementNode) BuildElement(panel);
    if (m_elementNode) m_elementNode->FillChildren(panel, item);
}

void CMSJDebugArrayValue::WriteLabel(CMSJDebugPanel& panel, HTREEITEM item) const
{
    if (item) panel.SetItemLabel(item, m_index.Text(m_dimensions));
}
