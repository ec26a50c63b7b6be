#include "scripting/objects/BuildTypeRegistration.h"

#include "projects/CBuildUnitTypeList.h"
#include "projects/CXBuild.h"
#include "projects/DefaultSolutionMap.h"
#include "scripting/CBuildUnitType.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/MapFileCache.h"
#include "scriptobjects/data/CXProperty.h"
#include "scriptobjects/data/CXPropertyTree.h"
#include "scriptobjects/data/CXPropertyTreeItem.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/AppFolders.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wintime.h"
#include "platform/com/DispatchTable.h"

#include <memory>
#include <vector>

namespace {

CString DataFolder()
{
    CString folder = g_dataPath;
    while (!folder.IsEmpty() && (folder.Right(1) == u"/" || folder.Right(1) == u"\\"))
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

bool Exists(const CString& path) { return !path.IsEmpty() && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Size and time of a file; false when it is missing.
bool FileFacts(const CString& path, ULONGLONG& size, FILETIME& written)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.IsEmpty() || !::GetFileAttributesEx(path, GetFileExInfoStandard, &data)) return false;
    size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    written = data.ftLastWriteTime;
    return true;
}

// The Property object stored under the key, or null (no reference added:
// the map keeps its own).
CXProperty* StoredProperty(CXMapFile& map, const CString& key)
{
    VARIANT value;
    VariantInit(&value);
    CXProperty* property = nullptr;
    if (map.GetValue(key, value))
        property = dynamic_cast<CXProperty*>(VariantToObject(value, RUNTIME_CLASS(CXProperty)));
    VariantClear(&value);
    return property;
}

// A tool-level property made from the item's definition, stored under its keypath.
void StorePropertyOf(CXMapFile& map, CXPropertyTreeItem& item)
{
    auto* property = new CXProperty(item.m_keypath, item.m_value, item.m_cookie, item.m_inheritKeypath,
                                    CXProperty::kTool, item.m_options, item.m_valueFormat);
    map.SetObject(item.m_keypath, property->GetIDispatch(FALSE));
    property->ExternalRelease();
}

// The items that define options (labels define none), in the tree's order.
std::vector<CXPropertyTreeItem*> OptionItems(CXPropertyTree& tree)
{
    std::vector<CXPropertyTreeItem*> items;
    for (const CString& keypath : tree.Keypaths()) {
        CXPropertyTreeItem* item = tree.FindItem(keypath);
        if (item && item->m_kind != CXPropertyTreeItem::kLabel) items.push_back(item);
    }
    return items;
}

CString TextOfEntry(CXMapFile& map, const CString& key)
{
    if (CXProperty* property = StoredProperty(map, key)) {
        VARIANT value = property->GetValue();
        const std::u16string text = StringFromVariant(value, u"");
        VariantClear(&value);
        return CString(text.c_str());
    }
    VARIANT value;
    VariantInit(&value);
    map.GetValue(key, value);
    const std::u16string text = StringFromVariant(value, u"");
    VariantClear(&value);
    return CString(text.c_str());
}

// The tool-level defaults of a type whose settings were (re)built.
void UpdateDefaultSolution(CXPropertyTree& tree, const CBuildUnitType& type, const CString& referenceFile)
{
    CXMapFile* map = GetDefaultSolutionMap();
    if (!map) return;
    ULONGLONG mapSize = 0, referenceSize = 0;
    FILETIME mapTime{}, referenceTime{};
    const bool mapThere = FileFacts(map->GetFileName(), mapSize, mapTime) && mapSize > 0;
    const bool referenceThere = FileFacts(referenceFile, referenceSize, referenceTime) && referenceSize > 0;
    const std::vector<CXPropertyTreeItem*> items = OptionItems(tree);
    if (!mapThere || !referenceThere || ::CompareFileTime(&mapTime, &referenceTime) < 0) {
        // No solution document is ever open here: the default map is the only store.
        for (CXPropertyTreeItem* item : items)
            if (!StoredProperty(*map, item->m_keypath)) StorePropertyOf(*map, *item);
    }
    const CString stored = TextOfEntry(*map, type.m_packageType + u"\\version");
    if (stored.IsEmpty() || stored != type.m_version) {
        // A new version of the type: its definitions replace every default
        // the user did not set.
        for (CXPropertyTreeItem* item : items) {
            CXProperty* property = StoredProperty(*map, item->m_keypath);
            if (!property || !property->HasOption(CXProperty::USER_SET)) StorePropertyOf(*map, *item);
        }
    }
    CString key, text;
    std::vector<CString> keys;
    for (POSITION pos = map->GetStartPosition(); pos && map->GetNextString(pos, key, text);) keys.push_back(key);
    for (const CString& each : keys)
        if (CXProperty* property = StoredProperty(*map, each)) property->RegisterWithSource();
    map->Save();
    map->Release();
}

// Calls initialiser(tree, packageType, build); what it raises is ignored.
void CallInitialiser(IDispatch* initialiser, CXPropertyTree& tree, CBuildUnitType& type)
{
    auto* build = new CXBuild(&type);
    VARIANT args[3]; // last argument first
    for (VARIANT& a : args) VariantInit(&a);
    args[2].vt = VT_DISPATCH;
    args[2].pdispVal = tree.GetIDispatch(TRUE);
    SetVariantString(args[1], std::u16string(type.m_packageType.GetString()));
    args[0].vt = VT_DISPATCH;
    args[0].pdispVal = build->GetIDispatch(FALSE); // the creator's reference goes with the argument
    DISPPARAMS params{args, nullptr, 3, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep{};
    initialiser->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &excep, nullptr);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    VariantClear(&result);
    for (VARIANT& a : args) VariantClear(&a);
}

bool ScriptHasFunction(const CString& path, const CString& function)
{
    if (!Exists(path)) return false;
    HostScriptData* data = GetHostScriptData(std::u16string(path.GetString()));
    IDispatch* dispatch = data ? data->GetDispatch() : nullptr;
    if (!dispatch) return false;
    LPOLESTR name = const_cast<LPOLESTR>(function.GetString());
    DISPID id = DISPID_UNKNOWN;
    const bool found = SUCCEEDED(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id)) && id != DISPID_UNKNOWN;
    dispatch->Release();
    return found;
}

// Every handler an item's options name must exist in the type's handler
// script or the system one; the ones missing are reported.
void CheckPropertyHandlers(CXPropertyTree& tree, const CString& scriptsFolder)
{
    CString buildScript;
    if (!scriptsFolder.IsEmpty()) {
        CString base = scriptsFolder;
        if (base.Right(1) != u"/" && base.Right(1) != u"\\") base += u"/";
        if (Exists(base + u"System/propertyHandlers.script")) buildScript = base + u"System/propertyHandlers.script";
    }
    const CString systemScript = ExpandNamedPath(u"@Tools II/Build/System/propertyHandlers.script", 0);
    // The order in which they are reported.
    static const struct {
        DWORD bit;
        const char16_t* word;
    } kHandlers[] = {{0x200, u"OnInit"}, {0x400, u"OnEdit"},    {0x2000, u"OnDepends"},
                     {0x4000, u"OnSet"}, {0x1000, u"OnTrigger"}, {0x8000, u"OnValidate"}};
    for (const CString& keypath : tree.Keypaths()) {
        CXPropertyTreeItem* item = tree.FindItem(keypath);
        if (!item) continue;
        const int slash = keypath.ReverseFind(u'\\');
        CString last = slash < 0 ? CString() : keypath.Mid(slash + 1);
        const int bracket = last.Find(u'[');
        if (bracket >= 0) last = last.Left(bracket);
        if (!last.IsEmpty() && last[0] >= u'a' && last[0] <= u'z')
            last.SetAt(0, static_cast<char16_t>(last[0] - u'a' + u'A'));
        for (const auto& handler : kHandlers) {
            if (!(item->m_options & handler.bit)) continue;
            const CString function = CString(handler.word) + last;
            if (ScriptHasFunction(buildScript, function) || ScriptHasFunction(systemScript, function)) continue;
            CString line;
            line.Format(u"function %s(property) not found in propertyHandlers.script for keypath %s!\r\n",
                        function.GetString(), keypath.GetString());
            WriteOutput(line);
        }
    }
}

} // namespace

CXPropertyTree* OpenSettingsTree(const CString& name, bool inSolutionFolder, bool* existed)
{
    if (existed) *existed = false;
    auto* tree = new CXPropertyTree;
    // Without a data folder there is no place for the file: the tree stays in memory.
    const CString data = DataFolder();
    if (name.IsEmpty() || data.IsEmpty()) return tree;
    const CString folder = inSolutionFolder ? data + u"/Solution" : data;
    CreateDirectoryPath(folder);
    CString path = folder + u"/" + name;
    if (name.Find(u".map.prop") < 0) path += u".map.prop";
    if (existed) *existed = Exists(path);
    if (CXMapFile* file = MapFileCache::Open(path, true, false)) {
        tree->BindMapFile(file);
        file->Release();
    }
    return tree;
}

CXPropertyTree* RegisterBuildType(const BuildTypeRequest& request)
{
    CString advanceHandler = request.advanceHandler;
    CString scriptsFolder = request.scriptsFolder;
    CString packageType = request.packageType;
    if (advanceHandler.Find(u"asn1Configuration") >= 0) {
        scriptsFolder.Empty();
        packageType = u"java";
    }
    if (!advanceHandler.IsEmpty() && advanceHandler[0] == u'@') advanceHandler = ExpandNamedPath(advanceHandler, 0);
    // Refused before anything is written: a refused call changes nothing.
    if (!advanceHandler.IsEmpty() && !Exists(advanceHandler))
        throw DispatchException(1000, u"Invalid advanceHandler path in call to Application.addBuildType()");
    if (!scriptsFolder.IsEmpty() && !Exists(scriptsFolder))
        throw DispatchException(1000, u"Invalid scripts folder in call to Application.addBuildType()");

    bool existed = false;
    CXPropertyTree* tree = packageType.IsEmpty() ? nullptr : OpenSettingsTree(packageType, true, &existed);
    auto type = std::make_unique<CBuildUnitType>(request.name, request.fileTypes, request.text3, request.text4,
                                                 advanceHandler, scriptsFolder, packageType, request.description,
                                                 request.page, tree, request.flags,
                                                 u"1." + request.versionArgument, request.targets);
    if (tree) {
        CXPropertyTreeItem* version = tree->GetChildItem(packageType, u"version");
        const std::u16string stored = version ? StringFromVariant(version->m_value, u"") : std::u16string();
        if (stored.empty() || CString(stored.c_str()) != type->m_version) {
            tree->RemoveAll();
            if (request.flags & CBuildUnitType::kExtendedDefaults)
                tree->AddToolOptionItems(packageType, request.name, request.fileTypes, request.text3, request.text4,
                                         scriptsFolder, type->m_version, request.flags);
            else
                tree->AddToolVersionItem(request.name, packageType, type->m_version);
            if (request.initialiser)
                CallInitialiser(request.initialiser, *tree, *type);
            else
                tree->AddNoPropertiesItem(request.name);
            UpdateDefaultSolution(*tree, *type, request.referenceFile);
        }
    }
    if (tree && !existed) CheckPropertyHandlers(*tree, scriptsFolder);
    GetBuildUnitTypes().Add(type.release());
    return tree;
}
