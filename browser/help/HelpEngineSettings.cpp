/*
 * Reads and writes values of the help views by key in HelpEngine.map: string lists, whole numbers
 * and lists of label and location. Each call opens the map, does its work and releases it, so no
 * state is kept here between calls. A load that finds no usable value writes the default back
 * through the matching save, after releasing its own map. When the map cannot be opened, loads
 * return the default and saves do nothing.
 */
#include "browser/help/HelpEngineSettings.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/ScriptParams.h"
#include "platform/com/oleauto.h"

namespace help {

std::vector<std::u16string> LoadHistory(const char16_t* key)
{
    std::vector<std::u16string> items;
    CXMapFile* map = OpenDataMapFile(u"HelpEngine.map");
    if (!map) return items;
    VARIANT value;
    VariantInit(&value);
    bool present = map->GetValue(key, value);
    // A value of another kind (a damaged map) counts as no history.
    auto* list = present ? static_cast<CXList*>(VariantToObject(value, RUNTIME_CLASS(CXList))) : nullptr;
    if (list) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const VARIANT* item = list->GetAt(i);
            // Entries that are not strings, and empty ones, are left out. The length comes from
            // the BSTR itself, so a string with an embedded null is read whole.
            if (item && V_VT(item) == VT_BSTR && V_BSTR(item) && *V_BSTR(item))
                items.emplace_back(V_BSTR(item), SysStringLen(V_BSTR(item)));
        }
    }
    // The variant holds the list, so the items are copied before this, and list is just compared
    // with null afterwards.
    VariantClear(&value);
    map->Release();
    if (!list) SaveHistory(key, items);
    return items;
}

void SaveHistory(const char16_t* key, const std::vector<std::u16string>& items)
{
    CXMapFile* map = OpenDataMapFile(u"HelpEngine.map");
    if (!map) return;
    auto* list = new CXList;
    for (const auto& item : items) list->AddString(item.c_str());
    map->SetObject(key, list->GetIDispatch(FALSE));
    list->GetIDispatch(FALSE)->Release();
    map->Save();
    map->Release();
}

int LoadNumber(const char16_t* key, int otherwise)
{
    CXMapFile* map = OpenDataMapFile(u"HelpEngine.map");
    if (!map) return otherwise;
    VARIANT value;
    VariantInit(&value);
    int number = otherwise;
    // Both 16-bit and 32-bit integers are accepted, while SaveNumber writes 32-bit ones. A key
    // that holds the string 2 is not a number: with otherwise = 0 the call returns 0 and stores
    // it.
    const bool present = map->GetValue(key, value) && (V_VT(&value) == VT_I4 || V_VT(&value) == VT_I2);
    if (present) number = V_VT(&value) == VT_I4 ? V_I4(&value) : V_I2(&value);
    VariantClear(&value);
    map->Release();
    if (!present) SaveNumber(key, otherwise);
    return number;
}

void SaveNumber(const char16_t* key, int value)
{
    CXMapFile* map = OpenDataMapFile(u"HelpEngine.map");
    if (!map) return;
    VARIANT number;
    VariantInit(&number);
    V_VT(&number) = VT_I4;
    V_I4(&number) = value;
    map->Add(key, &number);
    map->Save();
    map->Release();
}

std::vector<HelpIndexCollection::Target> LoadTargets(const char16_t* key)
{
    std::vector<HelpIndexCollection::Target> targets;
    CXMapFile* map = OpenDataMapFile(u"HelpEngine.map");
    if (!map) return targets;
    VARIANT value;
    VariantInit(&value);
    const bool present = map->GetValue(key, value);
    auto* list = present ? static_cast<CXList*>(VariantToObject(value, RUNTIME_CLASS(CXList))) : nullptr;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        const VARIANT* item = list->GetAt(i);
        auto* pair = item ? static_cast<CXAssociation*>(VariantToObject(*item, RUNTIME_CLASS(CXAssociation))) : nullptr;
        // An item that is not an association with a string value is skipped. A null string is kept
        // as an empty location, which the search view lists but will not display.
        if (!pair || V_VT(&pair->Value()) != VT_BSTR) continue;
        const BSTR location = V_BSTR(&pair->Value());
        targets.push_back({std::u16string(pair->KeyText().View()),
                           location ? std::u16string(location, SysStringLen(location)) : std::u16string()});
    }
    VariantClear(&value);
    map->Release();
    if (!list) SaveTargets(key, targets);
    return targets;
}

void SaveTargets(const char16_t* key, const std::vector<HelpIndexCollection::Target>& targets)
{
    CXMapFile* map = OpenDataMapFile(u"HelpEngine.map");
    if (!map) return;
    auto* list = new CXList;
    for (const auto& target : targets) {
        auto* association = new CXAssociation;
        // The label is the key and the location the value, as LoadTargets reads them back.
        association->SetStrings(target.label.c_str(), target.location.c_str());
        list->AddObject(association->GetIDispatch(FALSE), false);
    }
    map->SetObject(key, list->GetIDispatch(FALSE));
    list->GetIDispatch(FALSE)->Release();
    map->Save();
    map->Release();
}

} // namespace help
