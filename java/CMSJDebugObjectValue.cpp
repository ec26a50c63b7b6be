/*
 * Shows an object reference as its type name and, when its tree item is filled, lists its fields
 * with their current values. The fields are read through the debuggee at that moment, while
 * Refresh only swaps in the new reference. TypeName is static and also supplies the array node's
 * texts.
 */
#include "java/CMSJDebugObjectValue.h"

#include "java/CMSJDebugPanel.h"

#include "platform/base/utf.h"

// Turns a signature into source form: "[[Lpkg/Point;" has 2 dimensions, loses its L and semicolon
// and becomes "pkg.Point[][]". An empty signature gives an empty name, which Show treats as no
// data.
std::u16string CMSJDebugObjectValue::TypeName(const std::string& signature)
{
    std::size_t dims = 0;
    while (dims < signature.size() && signature[dims] == '[') ++dims;
    std::string element = signature.substr(dims);
    if (element.size() >= 2 && element.front() == 'L' && element.back() == ';') {
        element = element.substr(1, element.size() - 2);
        for (char& c : element)
            if (c == '/') c = '.';
    } else if (element.size() == 1) {
        static const std::pair<char, const char*> kPrimitives[] = {{'Z', "boolean"}, {'B', "byte"},  {'C', "char"},
                                                                  {'D', "double"},  {'F', "float"}, {'I', "int"},
                                                                  {'J', "long"},    {'S', "short"}};
        // The loop needs no break: the names are lower case and the tags upper case, so a replaced
        // element matches no later tag.
        for (const auto& [tag, name] : kPrimitives)
            if (element[0] == tag) element = name;
    }
    for (std::size_t i = 0; i < dims; ++i) element += "[]";
    return vesk::Utf8ToUtf16(element);
}

void CMSJDebugObjectValue::Show(CMSJDebugPanel& panel)
{
    panel.SetMultipleBox(false, false);
    panel.EnableIndex(false, u"", 0);
    panel.EnableFormatButtons(0);
    panel.CheckFormatButton(0);
    const std::u16string name = TypeName(m_signature);
    panel.SetValueText(m_value.object == 0 || name.empty() ? u"No data to display" : name + u" object");
}

void CMSJDebugObjectValue::Refresh(int generation, const MsvmValue& value, CMSJDebugPanel&, HTREEITEM)
{
    m_generation = generation;
    m_value = value;
}

void CMSJDebugObjectValue::FillChildren(CMSJDebugPanel& panel, HTREEITEM item)
{
    // A null reference has no fields, so the item simply stays without children, as it does when
    // the debuggee or its answer is missing.
    if (m_value.object == 0) return;
    MsvmDebuggee* vm = panel.Debuggee();
    if (!vm) return;
    const std::uint64_t type = vm->ObjectClass(m_value.object);
    if (!type) return;
    const std::vector<MsvmField> fields = vm->Fields(type);
    // Values are matched to fields by position, so the answer must hold one value for each field,
    // in the same order.
    const auto values = vm->ObjectValues(m_value.object, fields);
    if (!values) return;
    std::vector<CMSJDebugPanel::Entry> entries;
    for (std::size_t i = 0; i < fields.size(); ++i)
        entries.push_back({std::to_string(fields[i].id), fields[i].name, fields[i].signature, (*values)[i]});
    panel.AddFieldItems(item, entries);
}
