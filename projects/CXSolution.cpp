/*
 * Answers script calls about the solution in g_currentSolution and, for properties, targets and
 * file look-ups, falls back on defaults when none is open. Builds obtained from the solution
 * arrive with a reference, which the code here either releases or passes on to a list or script
 * value. A walk with getHeadPosition and getNext leaves its latest build in m_currentBuild, and
 * getConfiguration reads that build's properties before the wider ones. The chosen target decides
 * which builds the walk, the file look-up and getTargetBuildList accept. Builds made without a
 * solution are kept in a locked cache shared by all objects of this class.
 */
#include "projects/CXSolution.h"

#include "projects/CBuildUnitTypeList.h"
#include "projects/CSolutionDoc.h"
#include "projects/CXBuild.h"
#include "projects/DefaultSolutionMap.h"
#include "projects/SolutionValues.h"

#include "app/shared/CPropertyValue.h"
#include "app/shared/CXList.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "mainframe/MainFrameMessages.h"
#include "scripting/CBuildUnitType.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/data/CXFile.h"
#include "scriptobjects/data/CXProperty.h"

#include "platform/com/oleauto.h"
#include "platform/mfc/CWinApp.h"

#include <map>
#include <mutex>
#include <string>

// An optional VARIANT argument that a script leaves out arrives as VT_ERROR, which is why members
// test for that type before copying. The codes must agree with the C++ signatures, as the
// framework converts arguments by them.
IMPLEMENT_DYNCREATE(CXSolution, CCmdTarget)

BEGIN_DISPATCH_MAP(CXSolution, CCmdTarget)
    DISP_PROPERTY_EX(CXSolution, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXSolution, "name", GetName, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXSolution, "solutionPath", GetSolutionPath, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXSolution, "readOnly", GetReadOnly, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXSolution, "sourceControl", GetSourceControl, SetSourceControl, VT_BSTR)
    DISP_PROPERTY_EX(CXSolution, "buildCount", GetBuildCount, SetNotSupported, VT_I4)
    DISP_FUNCTION(CXSolution, "getBuildList", GetBuildList, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXSolution, "setBuildList", SetBuildList, VT_EMPTY, VTS_VARIANT)
    DISP_FUNCTION(CXSolution, "addBuild", AddBuild, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXSolution, "removeBuild", RemoveBuild, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXSolution, "getDestinationPathFor", GetDestinationPathFor, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXSolution, "getBuild", GetBuild, VT_VARIANT, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXSolution, "setProperty", SetProperty, VT_BOOL, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXSolution, "getProperty", GetProperty, VT_VARIANT, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXSolution, "removeProperty", RemoveProperty, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXSolution, "forceUpdate", ForceUpdate, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CXSolution, "getHeadPosition", GetHeadPosition, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXSolution, "getNext", GetNext, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXSolution, "getConfiguration", GetConfiguration, VT_VARIANT, VTS_BSTR VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXSolution, "setConfiguration", SetConfiguration, VT_VARIANT, VTS_BSTR VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXSolution, "isBuildable", IsBuildable, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXSolution, "getTargetList", GetTargetList, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXSolution, "setTarget", SetTarget, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXSolution, "getTarget", GetTarget, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXSolution, "getTargetMode", GetTargetMode, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXSolution, "getTargetBuildList", GetTargetBuildList, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXSolution, "saveAll", SaveAll, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXSolution, "newBuild", NewBuild, VT_VARIANT, VTS_BSTR)
END_DISPATCH_MAP()

namespace {

VARIANT EmptyVariant() { return solution_values::Empty(); }
// The flag decides ownership: FALSE gives the caller's reference away to the VARIANT, TRUE adds
// one so that the caller or another holder keeps its own.
VARIANT DispatchVariant(CCmdTarget* object, BOOL addRef) { return solution_values::Dispatch(object, addRef); }
CString VariantText(const VARIANT& value) { return solution_values::Text(value); }


// Runs the registration during static initialisation, before scripts can ask for the object.
const bool kRegistered = (RegisterHostTarget(u"Solution"), true);

constexpr const char16_t* kSeveralDefaults =
    u"More than one build type matches your file type. Please open Solution/Edit Tool Properties menu and set the "
    u"*\\tool\\default property to true for the build type you want as default and false for all the others with "
    u"the same source file types.";
// Used both as the property's key and for finding it again, so getter and setter must share it.
constexpr const char16_t* kSourceControlKey = u"solution\\sourceControl";
constexpr const char16_t* kSourceControlCookie = u"@Tools II\\Solution\\ChooseSourceControl.script";
constexpr DWORD kSourceControlOptions = 0x40100100;

// The builds getBuild made per file extension while no solution was open.
std::mutex g_defaultBuildsLock;
// Holds one reference per build. The key is the extension as written in the path, with no case
// folding here, so "a.txt" and "a.TXT" can have separate entries.
std::map<std::u16string, CXBuild*> g_defaultBuildsByExtension;

CSolutionDoc* WritableSolution()
{
    // One copy of the global serves both the test and the result; null stands for "none open" as
    // well as "read-only".
    CSolutionDoc* solution = g_currentSolution;
    return solution && !solution->IsReadOnly() ? solution : nullptr;
}

CXBuild* BuildArgument(const VARIANT& build, const char16_t* member)
{
    return static_cast<CXBuild*>(GetObjectParam(build, u"1", member, RUNTIME_CLASS(CXBuild)));
}

// The path a file argument names: a File object's path, else the value as text.
CString FileText(const VARIANT& file)
{
    // The value's own text is tried first, and the File object only when that is empty. Neither
    // case raises an error; a value that gives no path ends up as an empty string, which GetBuild
    // checks for.
    std::u16string text = StringFromVariant(file, u"");
    if (text.empty())
        if (const CXFile* object = CXFile::FromVariant(file)) return object->m_strPath;
    return CString(text.c_str());
}

CXList* BuildList(const std::vector<CXBuild*>& builds)
{
    // After this call the references in the vector belong to the list, so the caller must not
    // release them again.
    auto* list = new CXList;
    // The list takes over the reference each build came with.
    for (CXBuild* build : builds) list->AddObject(build->GetIDispatch(FALSE), false);
    return list;
}

} // namespace

void ClearDefaultBuildCache()
{
    // The entries are swapped out under the lock and released after it. A release can destroy a
    // build and run its clean-up, which should not happen while the non-recursive mutex is held.
    std::map<std::u16string, CXBuild*> builds;
    {
        std::lock_guard<std::mutex> g(g_defaultBuildsLock);
        builds.swap(g_defaultBuildsByExtension);
    }
    for (auto& [extension, build] : builds) build->Release();
}

// Positions given to scripts share this small owner record instead of pointing at the object
// itself, because a script may keep a position longer than the solution object.
CXSolution::CXSolution() : m_positionOwner(std::make_shared<PositionOwner>(PositionOwner{this}))
{
    EnableAutomation();
    // The map is held with a reference that the destructor gives back; it can be null, so its
    // users test it.
    m_defaultMap = GetDefaultSolutionMap();
}

CXSolution::~CXSolution()
{
    // Tells positions still held by scripts that their container is gone.
    m_positionOwner->container = nullptr;
    SetCurrentBuild(nullptr);
    if (m_defaultMap) m_defaultMap->Release();
}

void CXSolution::OnFinalRelease()
{
    // The current build is let go before the base class disposes of the object. The destructor
    // repeats the call for objects destroyed another way, and then finds null.
    SetCurrentBuild(nullptr);
    CCmdTarget::OnFinalRelease();
}

void CXSolution::SetCurrentBuild(CXBuild* build)
{
    // The new build is held before the old one is released; in the other order, setting the same
    // build again could destroy it.
    if (build) build->AddRef();
    if (m_currentBuild) m_currentBuild->Release();
    m_currentBuild = build;
}

// --- Property look-ups -------------------------------------------------------------------------------

CXProperty* CXSolution::FindProperty(bool defaultMapOnly, const CString& key)
{
    // The open solution's value hides one of the same key in the default map. The result is
    // borrowed: callers here do not release it.
    if (!defaultMapOnly)
        if (CSolutionDoc* solution = g_currentSolution)
            if (CXProperty* found = solution->FindProperty(key)) return found;
    return CXProperty::StoredIn(m_defaultMap, key);
}

CXProperty* CXSolution::FindScopedProperty(int scope, const CString& key)
{
    // Scope 0 looks in the default map alone. Any other scope goes from the narrowest to the
    // widest: current build, open solution, default map, with the first hit winning.
    if (scope == 0) return FindProperty(true, key);
    if (m_currentBuild)
        if (CXProperty* found = m_currentBuild->FindProperty(key)) return found;
    return FindProperty(false, key);
}

void CXSolution::StoreProperty(CXProperty* property, const CString& key)
{
    if (!property) return;
    // Such keys bear on which build type is the default, so the cached builds are dropped and the
    // next getBuild without a solution chooses again.
    if (key.Find(u"tool\\default") >= 0) ClearDefaultBuildCache();
    const long owner = property->GetOwnerMember();
    if (g_currentSolution && owner == CXProperty::kSolution) {
        // This VARIANT borrows the property without adding a reference, so it must not be cleared.
        // SetProperty makes its own counted copy.
        VARIANT value = DispatchVariant(property, FALSE);
        SetProperty(key, value);
        return;
    }
    // Tool properties go to the default map even while a solution is open. A solution property
    // without an open solution is not stored.
    if (owner == CXProperty::kTool && m_defaultMap) m_defaultMap->SetObject(key, property->GetIDispatch(FALSE));
}

CXBuild* CXSolution::FindBuildForFile(const CString& path)
{
    CSolutionDoc* solution = g_currentSolution;
    if (!solution) return nullptr;
    // The target is read once before the loop, so every build is measured against the same choice.
    CString target, mode;
    GetTargetConfiguration(target, mode);
    CXBuild* found = nullptr;
    for (CXBuild* build : solution->GetBuilds()) {
        if (build->IsIncludedInBuild() && build->HasTarget(target) && build->IsInBuild(path)) {
            // The last match wins. If builds 1 and 3 both hold the file, build 1 is released here
            // and build 3 is returned, with a reference the caller must release or pass on.
            if (found) found->Release();
            found = build;
        } else {
            build->Release();
        }
    }
    return found;
}

// --- Script members ------------------------------------------------------------------------------------

BSTR CXSolution::GetType() { return AllocBstr(u"Project"); }

BSTR CXSolution::GetName()
{
    CSolutionDoc* solution = g_currentSolution;
    // Without a solution the name is this fixed text, while the path is empty, so a script can
    // tell the two states apart by the path.
    return AllocBstr(solution ? solution->GetTitle().GetString() : u"DefaultProject");
}

BSTR CXSolution::GetSolutionPath()
{
    CSolutionDoc* solution = g_currentSolution;
    return AllocBstr(solution ? solution->GetPathName().GetString() : u"");
}

BOOL CXSolution::GetReadOnly()
{
    CSolutionDoc* solution = g_currentSolution;
    // The || binds tighter than the ?:, so a missing solution reports TRUE as well.
    return !solution || solution->IsReadOnly() ? TRUE : FALSE;
}

BSTR CXSolution::GetSourceControl()
{
    CSolutionDoc* solution = g_currentSolution;
    CXProperty* property = solution ? solution->FindProperty(kSourceControlKey) : nullptr;
    if (!property) return AllocBstr(u"");
    VARIANT value = property->GetValue();
    const CString text = VariantText(value);
    // The VARIANT from GetValue is owned here and cleared once its text has been copied out.
    VariantClear(&value);
    return AllocBstr(text.GetString());
}

void CXSolution::SetSourceControl(LPCTSTR name)
{
    CSolutionDoc* solution = g_currentSolution;
    if (!solution) return;
    VARIANT value = EmptyVariant();
    SetVariantString(value, name ? name : u"");
    // An existing property object is changed in place and keeps its other settings; a new one is
    // built only the first time.
    if (CXProperty* property = solution->FindProperty(kSourceControlKey)) {
        property->SetValue(value);
    } else {
        auto* created = new CXProperty(kSourceControlKey, value, kSourceControlCookie, kSourceControlKey,
                                       CXProperty::kSolution, kSourceControlOptions, u"");
        solution->StoreProperty(created, kSourceControlKey);
        // Drops the creator's reference, which has to come after the property was handed to the
        // solution.
        created->ExternalRelease();
    }
    VariantClear(&value);
}

long CXSolution::GetBuildCount()
{
    CSolutionDoc* solution = g_currentSolution;
    return solution ? solution->GetBuildCount() : 0;
}

VARIANT CXSolution::GetBuildList()
{
    CSolutionDoc* solution = g_currentSolution;
    // Without a solution the script still gets a list, an empty one, and can walk it without a
    // test.
    return DispatchVariant(BuildList(solution ? solution->GetBuilds() : std::vector<CXBuild*>()), FALSE);
}

void CXSolution::SetBuildList(const VARIANT& listArg)
{
    // The argument is checked before the solution, so a wrong argument is reported even when the
    // solution could not be changed.
    auto* list = static_cast<CXList*>(GetObjectParam(listArg, u"1", u"Project.setBuildList()", RUNTIME_CLASS(CXList)));
    CSolutionDoc* solution = WritableSolution();
    if (!solution || !list) return;
    // The list may hold builds of the solution itself: keep them alive across the release.
    std::vector<CXBuild*> builds;
    for (POSITION position = list->GetHeadPosition(); position;) {
        const VARIANT* item = list->GetNext(position);
        if (!item) continue;
        // Entries that are not builds are skipped. The whole list is read before the solution lets
        // go of anything.
        if (auto* build = dynamic_cast<CXBuild*>(VariantToObject(*item, RUNTIME_CLASS(CXBuild)))) {
            build->AddRef();
            builds.push_back(build);
        }
    }
    solution->ReleaseBuilds();
    for (CXBuild* build : builds) {
        solution->AddBuild(build, -1);
        // Gives back the temporary hold, after the solution has been offered the build.
        build->Release();
    }
}

BOOL CXSolution::AddBuild(const VARIANT& buildArg)
{
    CSolutionDoc* solution = WritableSolution();
    // With no writable solution the call ends here and the argument is not looked at.
    if (!solution) return FALSE;
    CXBuild* build = BuildArgument(buildArg, u"Project.addBuild()");
    solution->AddBuild(build, -1);
    return TRUE;
}

BOOL CXSolution::RemoveBuild(const VARIANT& buildArg)
{
    CSolutionDoc* solution = WritableSolution();
    if (!solution) return FALSE;
    CXBuild* build = BuildArgument(buildArg, u"Project.removeBuild()");
    // RemoveBuild reports failure with a negative number, and 0 is a success, so the result cannot
    // be returned as a BOOL directly.
    return solution->RemoveBuild(build) >= 0 ? TRUE : FALSE;
}

VARIANT CXSolution::GetDestinationPathFor(const VARIANT& file)
{
    VARIANT out = EmptyVariant();
    if (!g_currentSolution) return out;
    CString path;
    // The File object is tried first here; other values go through GetStringParam, which is given
    // the argument and member name to report.
    if (const CXFile* object = CXFile::FromVariant(file))
        path = object->m_strPath;
    else
        path = GetStringParam(file, u"1", u"Project.getDestinationPathFor()").c_str();
    CXBuild* build = FindBuildForFile(path);
    if (!build) return out;
    const CString destination = build->GetDestinationFile(path);
    // Released only after the destination has been computed, since the look-up returned a held
    // build.
    build->Release();
    // An empty destination leaves the result an empty VARIANT, the same answer as for a file that
    // no build holds.
    if (!destination.IsEmpty()) SetVariantString(out, destination.GetString());
    return out;
}

VARIANT CXSolution::GetBuild(const VARIANT& file, const VARIANT& typeFilter)
{
    const CString path = FileText(file);
    if (path.IsEmpty()) return EmptyVariant();
    if (g_currentSolution) {
        // With a solution open, its builds alone decide; the default tools below are not
        // consulted.
        CXBuild* build = FindBuildForFile(path);
        if (!build) return EmptyVariant();
        // The reference that came with the look-up passes to the script, hence FALSE.
        return DispatchVariant(build, FALSE);
    }
    // A path without an extension gives an empty key, so such files share one cache entry.
    const CString extension = FindFileExtension(path) ? CString(FindFileExtension(path)) : CString();
    {
        std::lock_guard<std::mutex> g(g_defaultBuildsLock);
        const auto cached = g_defaultBuildsByExtension.find(std::u16string(extension.GetString()));
        // The cache keeps its reference and the script gets another. It is added while the lock is
        // still held, so a clearing on another thread cannot release the build in between.
        if (cached != g_defaultBuildsByExtension.end()) return DispatchVariant(cached->second, TRUE);
    }
    const CString filter(StringFromVariant(typeFilter, u"").c_str());
    std::vector<CBuildUnitType*> candidates;
    // Each build unit type can name a default tool in the default map, under its package type: for
    // a package type "Abc" the key is "Abc\defaultTool". The tool becomes a candidate when its
    // source types match the path.
    for (CBuildUnitType* type : GetBuildUnitTypes().Types()) {
        if (type->m_packageType.IsEmpty()) continue;
        // The filter is matched as a substring, so part of a package type is enough.
        if (!filter.IsEmpty() && type->m_packageType.Find(filter) < 0) continue;
        CXProperty* property = CXProperty::StoredIn(m_defaultMap, type->m_packageType + u"\\defaultTool");
        if (!property) continue;
        VARIANT value = property->GetValue();
        const CString toolName = VariantText(value);
        VariantClear(&value);
        CBuildUnitType* tool = GetBuildUnitTypes().Find(toolName);
        if (!tool) continue;
        // The tool's source types as its builds see them.
        auto* probe = new CXBuild(tool);
        // The temporary build serves only to ask for the source types and is released at once.
        const bool matches = MatchesAnyFileType(path, ParseFileTypeList(probe->GetSourceFileTypes()));
        probe->Release();
        if (matches) candidates.push_back(tool);
    }
    // An ambiguous choice is put to the user and nothing is cached, so the next call for such a
    // file asks again. The lock is not held while the message box waits.
    if (candidates.size() > 1) {
        AfxMessageBox(kSeveralDefaults, MB_OK);
        return EmptyVariant();
    }
    if (candidates.empty()) return EmptyVariant();
    auto* build = new CXBuild(candidates.front());
    {
        std::lock_guard<std::mutex> g(g_defaultBuildsLock);
        CXBuild*& slot = g_defaultBuildsByExtension[std::u16string(extension.GetString())];
        // The lock was let go during the search, so another thread may have filled the slot
        // meanwhile. That build loses the cache's reference; a script holding it keeps its own.
        // For a new key the map creates the slot as null.
        if (slot) slot->Release();
        slot = build;
    }
    // The creator's reference stayed with the cache, so the script needs one of its own.
    return DispatchVariant(build, TRUE);
}

BOOL CXSolution::SetProperty(LPCTSTR keyText, const VARIANT& value)
{
    const CString key = keyText ? keyText : u"";
    if (CSolutionDoc* solution = g_currentSolution) {
        if (solution->IsReadOnly() || key.IsEmpty()) return FALSE;
        // The solution is marked modified before the main frame is asked, whatever the message
        // returns.
        solution->SetModifiedFlag();
        CPropertyValue request(key);
        // A left-out value is not copied, so the property is set to an empty one.
        if (value.vt != VT_ERROR) VariantCopyInd(&request.m_value, &value);
        SendToMainFrame(UM_SET_PROJECT_PROPERTY, reinterpret_cast<WPARAM>(solution), reinterpret_cast<LPARAM>(&request));
        return TRUE;
    }
    if (!m_defaultMap) return FALSE;
    // Without a solution the value goes to the default map. The copy resolves by-reference
    // arguments, and an empty key is not refused on this path.
    VARIANT copy = EmptyVariant();
    if (value.vt != VT_ERROR) VariantCopyInd(&copy, &value);
    m_defaultMap->Add(key, &copy);
    VariantClear(&copy);
    return TRUE;
}

VARIANT CXSolution::GetProperty(LPCTSTR keyText, const VARIANT& defaultValue)
{
    VARIANT out = EmptyVariant();
    const CString key = keyText ? keyText : u"";
    if (CSolutionDoc* solution = g_currentSolution; solution && !key.IsEmpty()) {
        CPropertyValue request(key);
        if (defaultValue.vt != VT_ERROR) VariantCopyInd(&request.m_value, &defaultValue);
        // A nonzero reply means the main frame has answered. On zero the search goes on in the
        // default map, then to the caller's default: a key missing in the solution, 7 in the map
        // and 3 as default gives 7.
        if (SendToMainFrame(UM_GET_PROJECT_PROPERTY, reinterpret_cast<WPARAM>(solution),
                            reinterpret_cast<LPARAM>(&request))) {
            VariantCopy(&out, &request.m_value);
            return out;
        }
    }
    if (m_defaultMap && m_defaultMap->GetValue(key, out)) return out;
    // A failed look-up may have left something in the result, so it is cleared before the default
    // is considered.
    VariantClear(&out);
    if (defaultValue.vt != VT_ERROR) VariantCopy(&out, &defaultValue);
    return out;
}

VARIANT CXSolution::RemoveProperty(LPCTSTR keyText)
{
    VARIANT out = EmptyVariant();
    const CString key = keyText ? keyText : u"";
    if (CSolutionDoc* solution = g_currentSolution) {
        if (solution->IsReadOnly() || key.IsEmpty()) return out;
        solution->SetModifiedFlag();
        CPropertyValue request(key);
        SendToMainFrame(UM_REMOVE_PROJECT_PROPERTY, reinterpret_cast<WPARAM>(solution),
                        reinterpret_cast<LPARAM>(&request));
        // The answer travels back in the request, so a script can see what the removal returned.
        VariantCopy(&out, &request.m_value);
        return out;
    }
    // The old value is fetched before the removal because it is the return value. The default map
    // is reached only without a solution.
    if (m_defaultMap && m_defaultMap->GetValue(key, out)) m_defaultMap->Remove(key);
    return out;
}

void CXSolution::ForceUpdate()
{
    if (CSolutionDoc* solution = g_currentSolution) {
        if (!solution->IsReadOnly()) solution->SetModifiedFlag();
        // An open solution ends the call even when it is read-only; the default map is updated
        // only when none is open.
        return;
    }
    if (m_defaultMap) m_defaultMap->ForceUpdate();
}

VARIANT CXSolution::GetHeadPosition()
{
    // A new walk starts without a current build, so getConfiguration does not answer for the build
    // the last walk stopped at.
    SetCurrentBuild(nullptr);
    auto* position = new CXPosition;
    position->SetOwner(m_positionOwner);
    // Indexes count from 1, because 0 marks a finished walk or a missing solution.
    position->SetIndex(g_currentSolution ? 1 : 0);
    return DispatchVariant(position, FALSE);
}

VARIANT CXSolution::GetNext(const VARIANT& positionArg)
{
    auto* position =
        static_cast<CXPosition*>(GetObjectParam(positionArg, u"1", u"Project.getNext()", RUNTIME_CLASS(CXPosition)));
    // Dropped before anything is searched, so a walk that finds nothing more leaves no current
    // build behind.
    SetCurrentBuild(nullptr);
    VARIANT out = EmptyVariant();
    CSolutionDoc* solution = g_currentSolution;
    if (!solution || !position) {
        if (position) position->SetIndex(0);
        return out;
    }
    CString target, mode;
    GetTargetConfiguration(target, mode);
    // A position made by another object is not followed; it is set to 0 and the result is empty.
    const bool ours = position->IsValidFor(this);
    std::uint64_t index = position->Index();
    // Builds outside the current target are stepped over. With three builds of which the second
    // does not match, index 1 returns the first and moves to 2; the next call skips the second,
    // returns the third, passes the count and ends at 0.
    while (ours && index >= 1 && index <= static_cast<std::uint64_t>(solution->GetBuildCount())) {
        CXBuild* build = solution->GetBuildAt(static_cast<int>(index - 1));
        ++index;
        if (!build) break;
        if (build->IsIncludedInBuild() && build->HasTarget(target)) {
            SetCurrentBuild(build);
            out = DispatchVariant(build, TRUE);
            // m_currentBuild and the script value each have their own reference by now, so the one
            // from GetBuildAt is given back.
            build->Release();
            break;
        }
        build->Release();
    }
    // The reset happens together with returning the last build. If only unsuitable builds remain,
    // the position is not yet 0 and the next call returns an empty value, so scripts must expect
    // one.
    if (!ours || index > static_cast<std::uint64_t>(solution->GetBuildCount())) index = 0;
    position->SetIndex(index);
    return out;
}

VARIANT CXSolution::GetConfiguration(LPCTSTR keyText, const VARIANT& defaultValue, const VARIANT& scopeArg)
{
    VARIANT out = EmptyVariant();
    // The fallback is prepared first and returned by each early exit: the caller's default, or an
    // empty string rather than an empty VARIANT.
    if (defaultValue.vt != VT_ERROR && defaultValue.vt != VT_EMPTY)
        VariantCopy(&out, &defaultValue);
    else
        SetVariantString(out, u"");
    const CString key = keyText ? keyText : u"";
    // An omitted scope becomes 2, which searches the current build, the solution and the default
    // map.
    const int scope = (scopeArg.vt == VT_ERROR || scopeArg.vt == VT_EMPTY) ? 2 : VariantToInt(scopeArg, 2);
    // Without a current build only keys containing "\tool\" are looked up; the others get the
    // fallback at once.
    if (!m_currentBuild && key.Find(u"\\tool\\") < 0) return out;
    CString target, mode;
    GetTargetConfiguration(target, mode);
    // A value for the current mode takes precedence over the general one. With mode "[debug]", a
    // key "a\tool\b" is tried as "a\tool\b[debug]" and then as itself. An empty mode makes both
    // keys equal, so the second search is skipped.
    CXProperty* property = FindScopedProperty(scope, key + mode);
    if (!property && !mode.IsEmpty()) property = FindScopedProperty(scope, key);
    if (!property) return out;
    VARIANT typed = property->GetTypedValue();
    // A property that exists but has no value counts as missing.
    if (typed.vt == VT_EMPTY || typed.vt == VT_ERROR) {
        VariantClear(&typed);
        return out;
    }
    // The prepared fallback is freed because the typed value is returned in its place.
    VariantClear(&out);
    return typed;
}

VARIANT CXSolution::SetConfiguration(LPCTSTR, const VARIANT&, const VARIANT&) { return EmptyVariant(); }

BOOL CXSolution::IsBuildable() { return g_currentSolution ? TRUE : FALSE; }

VARIANT CXSolution::GetTargetList()
{
    auto* list = new CXList;
    if (CSolutionDoc* solution = g_currentSolution) {
        for (CXBuild* build : solution->GetBuilds()) {
            CStringList targets;
            build->GetTargets(targets);
            // Walking from the tail while inserting at the head keeps each build's targets in
            // order. Targets A and B, both new, give A[release], A[debug], B[release], B[debug].
            // Later builds end up ahead of earlier ones.
            for (POSITION position = targets.GetTailPosition(); position;) {
                const CString target = targets.GetPrev(position);
                list->AddStringHeadUnique(target + u"[debug]", false);
                list->AddStringHeadUnique(target + u"[release]", false);
            }
            build->Release();
        }
    }
    // Reached without a solution or when no build names a target, so scripts are offered at least
    // these two choices.
    if (list->GetCount() == 0) {
        list->AddString(u"default[debug]");
        list->AddString(u"default[release]");
    }
    return DispatchVariant(list, FALSE);
}

BOOL CXSolution::SetTarget(LPCTSTR text)
{
    if (CSolutionDoc* solution = g_currentSolution) {
        // A choice of the moment: the solution is not marked modified.
        solution->SetTargetConfiguration(text ? text : u"");
        return TRUE;
    }
    if (!m_defaultMap) return FALSE;
    m_defaultMap->SetTargetConfiguration(text ? text : u"");
    // The default map is saved at once, unlike the choice made in an open solution.
    m_defaultMap->Save();
    return TRUE;
}

BSTR CXSolution::GetTarget()
{
    CString target, mode;
    GetTargetConfiguration(target, mode);
    // Joined in the form that getTargetList offers, such as "default" and "[debug]" giving
    // "default[debug]".
    return AllocBstr((target + mode).GetString());
}

BSTR CXSolution::GetTargetMode()
{
    CString target, mode;
    GetTargetConfiguration(target, mode);
    return AllocBstr(mode.GetString());
}

VARIANT CXSolution::GetTargetBuildList()
{
    CSolutionDoc* solution = g_currentSolution;
    // Unlike getBuildList, this gives an empty value rather than an empty list when no solution is
    // open.
    if (!solution) return EmptyVariant();
    CString target, mode;
    GetTargetConfiguration(target, mode);
    std::vector<CXBuild*> matching;
    for (CXBuild* build : solution->GetBuilds()) {
        // Accepted builds keep their reference for the list to take over; the rest are released
        // here.
        if (build->IsIncludedInBuild() && build->HasTarget(target))
            matching.push_back(build);
        else
            build->Release();
    }
    return DispatchVariant(BuildList(matching), FALSE);
}

BOOL CXSolution::SaveAll()
{
    CSolutionDoc* solution = g_currentSolution;
    if (!solution) return FALSE;
    // Goes through all builds, including those outside the current target or left out of the
    // build.
    for (CXBuild* build : solution->GetBuilds()) {
        build->SaveOpenFiles();
        build->Release();
    }
    return TRUE;
}

VARIANT CXSolution::NewBuild(LPCTSTR typeName)
{
    CBuildUnitType* type = GetBuildUnitTypes().Find(typeName ? typeName : u"");
    if (!type) return EmptyVariant();
    // The new build belongs to the script alone; it joins the solution only when passed to
    // addBuild. An unknown type name gives an empty value.
    return DispatchVariant(new CXBuild(type), FALSE);
}
