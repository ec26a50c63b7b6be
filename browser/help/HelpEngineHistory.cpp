/*
 * Stores lists of strings by key in HelpEngine.map and reads them back, where a load that finds no
 * list under the key writes an empty one in its place.
 */
#include "browser/help/HelpEngineHistory.h"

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
            if (item && V_VT(item) == VT_BSTR && V_BSTR(item) && *V_BSTR(item))
                items.emplace_back(V_BSTR(item), SysStringLen(V_BSTR(item)));
        }
    }
    VariantClear(&value);
    map->Release();
    // VariantClear may have freed the list, so it is just tested for null here and no longer read.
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
    // GetIDispatch(FALSE) adds no reference, so this Release gives up the one the list was created
    // with.
    list->GetIDispatch(FALSE)->Release();
    map->Save();
    map->Release();
}

} // namespace help
