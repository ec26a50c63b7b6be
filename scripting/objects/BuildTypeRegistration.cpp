/*
 * Turns a script's description of a build type into a registered CBuildUnitType and, when there is
 * a package type, a settings tree kept in a map file. RegisterBuildType settles the paths, opens
 * the tree through OpenSettingsTree and compares the version stored there with the type's own. On
 * a difference it refills the tree, hands it to the script's initialiser and carries the items
 * into the default solution map; on a match the tree stays as it was. That order matters, because
 * the defaults are made from the items of the filled tree.
 */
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

// True for folders as well as files, so it serves both the handler and the scripts folder checks.
bool Exists(const CString& path) { return !path.IsEmpty() && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Size and time of a file; false when it is missing.
bool FileFacts(const CString& path, ULONGLONG& size, FILETIME& written)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.IsEmpty() || !::GetFileAttributesEx(path, GetFileExInfoStandard, &data)) return false;
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967296 + 5 = 4294967301. The
    // cast comes first because shifting a 32-bit value by 32 is undefined.
    size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    written = data.ftLastWriteTime;
    return true;
}

// A tool-level property made from the item's definition, stored under its keypath.
void StorePropertyOf(CXMapFile& map, const CXPropertyTreeItem& item)
{
    CXProperty* property = CXProperty::FromDefinition(item, CXProperty::kTool);
    // FALSE adds no reference for the pointer passed here, so the creator's reference must last
    // until the map has taken the object; it is dropped right after.
    map.SetObject(item.m_keypath, property->GetIDispatch(FALSE));
    property->ExternalRelease();
}

// The items that define options (labels define none), in the tree's order.
std::vector<CXPropertyTreeItem*> OptionItems(CXPropertyTree& tree)
{
    std::vector<CXPropertyTreeItem*> items;
    for (const CString& keypath : tree.Keypaths()) {
        // The pointers still belong to the tree, so the list is good only while the tree keeps its
        // items.
        CXPropertyTreeItem* item = tree.FindItem(keypath);
        if (item && item->m_kind != CXPropertyTreeItem::kLabel) items.push_back(item);
    }
    return items;
}

CString TextOfEntry(CXMapFile& map, const CString& key)
{
    VARIANT value;
    // Initialised first so that the clearing below works on a valid VARIANT even if the lookup
    // stores nothing.
    VariantInit(&value);
    map.GetValue(key, value);
    const CString text = CXProperty::TextOfStored(value);
    VariantClear(&value);
    return text;
}

// The tool-level defaults of a type whose settings were (re)built.
void UpdateDefaultSolution(CXPropertyTree& tree, const CBuildUnitType& type, const CString& referenceFile)
{
    CXMapFile* map = GetDefaultSolutionMap();
    if (!map) return;
    ULONGLONG mapSize = 0, referenceSize = 0;
    FILETIME mapTime{}, referenceTime{};
    // An empty file counts as absent, for the map as for the reference file.
    const bool mapThere = FileFacts(map->GetFileName(), mapSize, mapTime) && mapSize > 0;
    const bool referenceThere = FileFacts(referenceFile, referenceSize, referenceTime) && referenceSize > 0;
    const std::vector<CXPropertyTreeItem*> items = OptionItems(tree);
    // This pass only fills gaps: a property already in the map is left alone, whatever its value.
    // It is skipped only when both files have content and the map is at least as new as the
    // reference. An empty reference path therefore makes it run each time.
    if (!mapThere || !referenceThere || ::CompareFileTime(&mapTime, &referenceTime) < 0) {
        // No solution document is ever open here: the default map is the only store.
        for (CXPropertyTreeItem* item : items)
            if (!CXProperty::StoredIn(map, item->m_keypath)) StorePropertyOf(*map, *item);
    }
    // The map keeps one version entry per package type; for "java" the key is "java\version".
    const CString stored = TextOfEntry(*map, type.m_packageType + u"\\version");
    if (stored.IsEmpty() || stored != type.m_version) {
        // A new version of the type: its definitions replace every default
        // the user did not set.
        for (CXPropertyTreeItem* item : items) {
            CXProperty* property = CXProperty::StoredIn(map, item->m_keypath);
            if (!property || !property->HasOption(CXProperty::USER_SET)) StorePropertyOf(*map, *item);
        }
    }
    CString key, text;
    std::vector<CString> keys;
    // The keys are gathered first so that the walk over the map has ended before its properties
    // are fetched and registered. Entries that hold no property are skipped in the second loop.
    for (POSITION pos = map->GetStartPosition(); pos && map->GetNextString(pos, key, text);) keys.push_back(key);
    for (const CString& each : keys)
        if (CXProperty* property = CXProperty::StoredIn(map, each)) property->RegisterWithSource();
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
    // TRUE adds a reference for the argument, which the clearing at the end gives back; the
    // caller's own reference to the tree stays untouched.
    args[2].pdispVal = tree.GetIDispatch(TRUE);
    SetVariantString(args[1], std::u16string(type.m_packageType.GetString()));
    args[0].vt = VT_DISPATCH;
    args[0].pdispVal = build->GetIDispatch(FALSE); // the creator's reference goes with the argument
    DISPPARAMS params{args, nullptr, 3, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep{};
    // The HRESULT is dropped on purpose: after a failed initialiser the registration goes on with
    // whatever items the tree holds by then.
    initialiser->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &excep, nullptr);
    // The three strings belong to the caller after Invoke and are null when nothing was raised,
    // which SysFreeString accepts.
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    VariantClear(&result);
    for (VARIANT& a : args) VariantClear(&a);
}

// Only looks the name up through the script's dispatch interface and does not call the function. A
// missing file, or a script without a dispatch object, counts as not having it.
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
    // Stays empty without a scripts folder or without the file in it; ScriptHasFunction then
    // answers false for it and the system script alone decides.
    CString buildScript;
    if (!scriptsFolder.IsEmpty()) {
        CString path = scriptsFolder;
        AppendPathComponent(path, u"System/propertyHandlers.script");
        if (Exists(path)) buildScript = path;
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
        for (const auto& handler : kHandlers) {
            // Each bit stands for one handler, so options of 0x600 (0x200 + 0x400) ask for OnInit
            // and OnEdit and skip the other four.
            if (!(item->m_options & handler.bit)) continue;
            const CString function = CXProperty::HandlerFunctionFor(handler.word, keypath);
            // One of the two scripts is enough; the system script is asked only when the type's
            // own lacks the function.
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
    if (name.IsEmpty() || g_dataPath.IsEmpty()) return tree;
    CString folder = g_dataPath;
    if (inSolutionFolder) AppendPathComponent(folder, u"Solution");
    CreateDirectoryPath(folder);
    CString path = folder;
    AppendPathComponent(path, name);
    // The name "java" becomes "java.map.prop", while a name that already contains the extension is
    // used as it stands.
    if (name.Find(u".map.prop") < 0) path += u".map.prop";
    // Must be asked before the file is opened, since opening may create it and the answer would
    // then be true for a new file too.
    if (existed) *existed = Exists(path);
    if (CXMapFile* file = MapFileCache::Open(path, true, false)) {
        // When the file cannot be opened the tree is still returned, just without a file bound to
        // it.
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
    // This handler overrides the request: the type shares the "java" settings tree and has no
    // scripts folder, so the folder check below does not apply to it.
    if (advanceHandler.Find(u"asn1Configuration") >= 0) {
        scriptsFolder.Empty();
        packageType = u"java";
    }
    // The leading '@' has to be expanded before the existence check, which needs a real path.
    if (!advanceHandler.IsEmpty() && advanceHandler[0] == u'@') advanceHandler = ExpandNamedPath(advanceHandler, 0);
    // Refused before anything is written: a refused call changes nothing.
    if (!advanceHandler.IsEmpty() && !Exists(advanceHandler))
        throw DispatchException(1000, u"Invalid advanceHandler path in call to Application.addBuildType()");
    if (!scriptsFolder.IsEmpty() && !Exists(scriptsFolder))
        throw DispatchException(1000, u"Invalid scripts folder in call to Application.addBuildType()");

    bool existed = false;
    CXPropertyTree* tree = packageType.IsEmpty() ? nullptr : OpenSettingsTree(packageType, true, &existed);
    // The unique_ptr owns the type until it is added to the list, so a type whose setup raises is
    // deleted and not registered. The version is "1." plus the script's argument; the default
    // argument "1" gives "1.1".
    auto type = std::make_unique<CBuildUnitType>(request.name, request.fileTypes, request.text3, request.text4,
                                                 advanceHandler, scriptsFolder, packageType, request.description,
                                                 request.page, tree, request.flags,
                                                 u"1." + request.versionArgument, request.targets);
    if (tree) {
        CXPropertyTreeItem* version = tree->GetChildItem(packageType, u"version");
        const std::u16string stored = version ? StringFromVariant(version->m_value, u"") : std::u16string();
        // A new file has no version item and so reads as empty, which leads to the same rebuild as
        // a changed version. With an equal version neither the initialiser nor the update of the
        // defaults runs.
        if (stored.empty() || CString(stored.c_str()) != type->m_version) {
            // Old items go first, so options that the new version no longer defines do not linger.
            // The version item is added again below, which is what lets the next registration find
            // a match.
            tree->RemoveAll();
            if (request.flags & CBuildUnitType::kExtendedDefaults)
                tree->AddToolOptionItems(packageType, request.name, request.fileTypes, request.text3, request.text4,
                                         scriptsFolder, type->m_version, request.flags);
            else
                tree->AddToolVersionItem(request.name, packageType, type->m_version);
            // The initialiser gets a tree that already holds the version item; without an
            // initialiser the tree is given a placeholder item.
            if (request.initialiser)
                CallInitialiser(request.initialiser, *tree, *type);
            else
                tree->AddNoPropertiesItem(request.name);
            UpdateDefaultSolution(*tree, *type, request.referenceFile);
        }
    }
    // Handlers are checked only when the settings file was not there before, and after the
    // rebuild, so that the items to check exist. Missing handlers are reported but do not stop the
    // registration.
    if (tree && !existed) CheckPropertyHandlers(*tree, scriptsFolder);
    // The list takes over the type here.
    GetBuildUnitTypes().Add(type.release());
    return tree;
}
