/*
 * Keeps a map of string keys to VARIANTs together with the file it is stored in, shared between
 * callers and open to scripts. OpenMapFile finds the file and returns one cached object per path;
 * entries are read on first use and written back by Save, which runs on the final release and from
 * FlushMapFiles. Operations on the entries hold a Guard, a recursive lock; changes made under it
 * are counted, and the registered scripts run once the outermost Guard has let go. Values that
 * begin with $$ refer to other map files and are followed by Resolve. WriteMap and ReadMap define
 * the stored form, which CXMap uses too.
 */
#include "app/shared/CXMapFile.h"

#include "app/shared/UnreadableDataFile.h"

#include "app/shell/AppFolders.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/SharedUtilities.h"
#include "app/shared/VariantArchive.h"
#include "app/shared/CXMap.h"
#include "app/shared/ObjectsReadScope.h"
#include "app/shared/ScriptMemberTables.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CFileException.h"

#include <map>
#include <mutex>
#include <string>

IMPLEMENT_SERIAL(CXMapFile, CCmdTarget, 1)

const CLSID& CXMapFile::ClassId()
{
    static const CLSID id = {0x197FA863, 0x3629, 0x11D0, {0xA7, 0x74, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    return id;
}

// Unlike the Map object, add and setValue have separate handlers here: add removes and stores
// again, setValue exchanges the value inside the existing entry.
BEGIN_DISPATCH_MAP(CXMapFile, CCmdTarget)
    DISP_PROPERTY_EX(CXMapFile, "type", GetTypeMember, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXMapFile, "name", GetNameMember, SetNameMember, VT_BSTR)
    DISP_PROPERTY_EX(CXMapFile, "fileName", GetFileNameMember, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXMapFile, "count", GetCountMember, SetNotSupported, VT_I4)
    DISP_FUNCTION_OPTIONAL(CXMapFile, "add", AddMember, VT_BOOL, VTS_BSTR VTS_VARIANT, 1)
    DISP_FUNCTION_OPTIONAL(CXMapFile, "setValue", SetValueMember, VT_BOOL, VTS_BSTR VTS_VARIANT, 1)
    DISP_FUNCTION_OPTIONAL(CXMapFile, "define", DefineMember, VT_BOOL, VTS_BSTR VTS_VARIANT, 1)
    DISP_FUNCTION(CXMapFile, "remove", RemoveMember, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXMapFile, "removeAll", RemoveAllMember, VT_BOOL, VTS_NONE)
    DISP_FUNCTION_OPTIONAL(CXMapFile, "lookup", LookupMember, VT_VARIANT, VTS_BSTR VTS_VARIANT, 1)
    DISP_FUNCTION_OPTIONAL(CXMapFile, "resolve", ResolveMember, VT_VARIANT, VTS_BSTR VTS_VARIANT, 1)
    DISP_FUNCTION(CXMapFile, "getHeadPosition", GetHeadPositionMember, VT_DISPATCH, VTS_NONE)
    DISP_FUNCTION(CXMapFile, "getNext", GetNextMember, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXMapFile, "forceUpdate", ForceUpdateMember, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_OPTIONAL(CXMapFile, "registerNotify", RegisterNotifyMember, VT_EMPTY, VTS_BSTR VTS_VARIANT, 1)
    DISP_FUNCTION_OPTIONAL(CXMapFile, "unregisterNotify", UnregisterNotifyMember, VT_EMPTY, VTS_BSTR VTS_VARIANT, 1)
END_DISPATCH_MAP()

namespace {

std::mutex g_hooksLock;
CXMapFile::Hooks g_hooks;
CString g_helpPathsFile;

std::mutex g_cacheLock;
// Full path (separators unified) -> the one object of that file.
std::map<std::u16string, CXMapFile*>& SharedMapFiles()
{
    // Allocated once and never deleted, so the table stays usable while other static objects are
    // destroyed at exit.
    static auto* files = new std::map<std::u16string, CXMapFile*>;
    return *files;
}

// Returns a copy, so hooks are called with g_hooksLock free and may themselves reach code that
// takes it.
CXMapFile::Hooks CurrentHooks()
{
    std::lock_guard<std::mutex> lock(g_hooksLock);
    return g_hooks;
}

// A map file inside a VARIANT inside a map file ... : hostile data could nest
// them until the stack runs out.
constexpr int kMaxNesting = 32;
// Counted per thread, so maps being read on different threads do not use up each other's
// allowance.
thread_local int t_nesting = 0;

// "$$A:x" whose value is "$$A:x" again would follow itself for ever.
constexpr int kMaxReferenceDepth = 16;

bool FileExists(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsSeparator(TCHAR c) { return c == u'/' || c == u'\\'; }

bool BeginsWithTwoSlashes(const CString& name)
{
    return name.GetLength() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]);
}

// A colon anywhere in the name counts, and so does one leading separator: C:/a.map and /a.map are
// absolute, sub/a.map is not.
bool IsAbsoluteName(LPCTSTR nameText)
{
    const CString name = nameText ? nameText : u"";
    return name.Find(u':') >= 0 || (!name.IsEmpty() && IsSeparator(name[0]));
}

CString HelpPathsFile()
{
    std::lock_guard<std::mutex> lock(g_hooksLock);
    return g_helpPathsFile;
}

CString DataFolderPath(const CString& name)
{
    CString path = g_dataPath;
    RemoveTrailingSeparator(path);
    if (name.IsEmpty() || !IsSeparator(name[0])) path += u'/';
    path += name;
    return path;
}

// Turns tools into tools.map and leaves tools.map alone. A second call changes nothing, which
// matters because reference names pass through here and then again in OpenMapFile.
CString WithMapExtension(CString name)
{
    if (name.GetLength() < 4 || name.Right(4) != u".map") name += u".map";
    return name;
}

template <class... Args>
CString Text(LPCTSTR format, Args... args)
{
    CString text;
    text.Format(format, args...);
    return text;
}

// The VARIANT must already be initialised, since clearing reads its type. VariantInit afterwards
// makes it empty even when VariantClear fails.
void EmptyVariant(VARIANT& v)
{
    VariantClear(&v);
    VariantInit(&v);
}

} // namespace

CXMapFile::CXMapFile() : m_positionOwner(std::make_shared<PositionOwner>(PositionOwner{this})) { EnableAutomation(); }

CXMapFile::~CXMapFile()
{
    m_positionOwner->container = nullptr;
    FreeValues(m_map);
}

// The lock is taken in the initialiser list, before the body touches m_depth, so the count needs
// no protection of its own.
CXMapFile::Guard::Guard(CXMapFile& file) : m_file(file), m_lock(file.m_lock) { ++m_file.m_depth; }

// Only the outermost Guard collects the owed notifications, and it resets the count while still
// locked, so no other thread pays them again. When Add replaces an entry, Remove owes one and
// StoreCopy another; the Guard inside Remove pays nothing, and the one in Add, if outermost, calls
// Notify twice.
CXMapFile::Guard::~Guard()
{
    const bool outermost = --m_file.m_depth == 0;
    const int owed = outermost ? std::exchange(m_file.m_pendingNotify, 0) : 0;
    m_lock.unlock();
    // Scripts run with the lock free: one may use this map from another thread.
    for (int i = 0; i < owed; ++i) m_file.Notify();
}

void CXMapFile::SetHooks(Hooks hooks)
{
    std::lock_guard<std::mutex> lock(g_hooksLock);
    g_hooks = std::move(hooks);
}

void CXMapFile::SetHelpPathsFile(LPCTSTR path)
{
    std::lock_guard<std::mutex> lock(g_hooksLock);
    g_helpPathsFile = path ? path : u"";
}

// m_closing is set first so that the Guard inside Save ends without running scripts on an object
// about to be deleted. The destructor only frees the values, so Save has to come before it.
void CXMapFile::OnFinalRelease()
{
    m_closing = true;
    Save();
    delete this;
}

// --- The file ------------------------------------------------------------------------

CString CXMapFile::MapFilePath(LPCTSTR nameText)
{
    const CString name = nameText ? nameText : u"";
    // A drive path, a network path, or (here) any absolute path.
    if (IsAbsoluteName(name)) return name;
    // A relative name with HelpPaths anywhere in it goes to the file given to SetHelpPathsFile.
    // When none was given, it is placed in the data folder like other relative names.
    if (name.Find(u"HelpPaths") >= 0) {
        const CString helpPaths = HelpPathsFile();
        if (!helpPaths.IsEmpty()) return helpPaths;
    }
    if (::GetFileAttributes(g_dataPath) == INVALID_FILE_ATTRIBUTES) CreateDirectoryPath(g_dataPath);
    CString path = g_dataPath;
    RemoveTrailingSeparator(path);
    path += u'/';
    path += name;
    return path;
}

bool CXMapFile::SetFileName(LPCTSTR name)
{
    // Without a data folder a plain name has no place: never the root folder.
    if (g_dataPath.IsEmpty() && !IsAbsoluteName(name)) return false;
    m_path = MapFilePath(name);
    if (FileExists(m_path)) return true;
    // The new file is left with zero length, which Load takes as a map without entries.
    HANDLE file = ::CreateFile(m_path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW also fails when the file appeared after the check above; the second look counts
    // that as success.
    if (file == INVALID_HANDLE_VALUE) return FileExists(m_path);
    ::CloseHandle(file);
    return true;
}

// Accepts only a file that exists and creates nothing, in contrast to SetFileName. The name is
// tried as given first, then in the data folder or as the help paths file. m_path changes only on
// success.
bool CXMapFile::ResolvePath(LPCTSTR nameText)
{
    CString name = nameText ? nameText : u"";
    if (BeginsWithTwoSlashes(name)) {
        CString mapped;
        if (MapToDriveBasedPath(name, mapped) && !mapped.IsEmpty()) name = mapped;
    }
    CString candidate = name;
    if (!name.IsEmpty() && !FileExists(name)) {
        const CString helpPaths = name.Find(u"HelpPaths") >= 0 ? HelpPathsFile() : CString();
        if (!helpPaths.IsEmpty()) candidate = helpPaths;
        else candidate = g_dataPath.IsEmpty() ? CString() : DataFolderPath(name);
    }
    if (candidate.IsEmpty() || !FileExists(candidate)) return false;
    m_path = candidate;
    return true;
}

// False means nothing was read: no path, a failed open or a file of zero length. A damaged file
// still gives true, with the map holding either the entries read before the damage or none.
bool CXMapFile::Load()
{
    Guard guard(*this);
    m_loaded = true; // a failed load is not retried
    CFile file;
    if (m_path.IsEmpty()) return false;
    if (!file.Open(m_path, CFile::modeRead | CFile::shareDenyNone)) {
        // Saving the empty map would cost the user the file's entries.
        m_unreadable = ::GetFileAttributes(m_path) != INVALID_FILE_ATTRIBUTES;
        return false;
    }
    if (file.GetLength() == 0) return false;
    bool damaged = false;
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
        ReadMap(ar, m_name, m_map);
        // Bytes after the end mark are not a map this program wrote.
        damaged = !ArchiveReadToEnd(ar);
        ar.Close();
    } catch (CException* e) {
        // A damaged file keeps what was read before the damage.
        e->Delete();
        damaged = true;
    }
    if (damaged) {
        // Abort closes the file without throwing, so this method no longer holds it open when it
        // is set aside.
        file.Abort();
        // The program's own data maps take nothing from a file they cannot
        // read whole: what came before the damage may be junk as well.
        if (m_defaultsWhenDamaged) FreeValues(m_map);
        SetDamagedFileAside();
    }
    // Reading goes through the map directly and is no edit, so a map that was only looked at is
    // not written back.
    m_changed = false;
    // The notification is only owed here; it runs when the outermost Guard ends, by which time the
    // entries are complete.
    ++m_pendingNotify;
    return true;
}

void CXMapFile::SetDamagedFileAside()
{
    // The user keeps the damaged file under a name of its own, and the next
    // save writes a sound one in its place; kept where it is, it is never
    // written over.
    if (!SetUnreadableDataFileAside(m_path, m_defaultsWhenDamaged ? u"its defaults are used"
                                                                   : u"its readable entries are used"))
        m_unreadable = true;
}

void CXMapFile::Save()
{
    Guard guard(*this);
    // A map that never had a file (only stored inside another archive) has nothing to write.
    if (!m_loaded || !m_changed || m_path.IsEmpty()) return;
    if (m_unreadable) {
        m_changed = false;
        AppendToLogFile(Text(u"Warning: Cannot read map file %s; it was not updated.\n", m_path.GetString()));
        return;
    }
    // Cleared before the write is tried, so a failed save is not repeated until the map is marked
    // changed again.
    m_changed = false;
    // The old file stays until the new one is complete: a failure midway
    // must not cost the user the state that was stored before.
    CString temp = m_path;
    // For tools.map this gives tools.map.~save in the same folder, so the final move stays on one
    // volume and is a rename, not a copy.
    temp += u".~save";
    CFile file;
    const Hooks hooks = CurrentHooks();
    if (!file.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
        AppendToLogFile(Text(u"Warning: Cannot open map file %s for updating.\n", m_path.GetString()));
        if (hooks.reportShutdownError) hooks.reportShutdownError();
        return;
    }
    bool written = false;
    try {
        // With bNoFlushOnDelete the archive's destructor does not flush, so it cannot throw while
        // another exception is passing through. The price is that only the explicit Close below
        // writes out the last buffer.
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 4096);
        WriteMap(ar, m_name, m_map);
        ar.Close();
        // Closed inside the try block so that an error reported on closing also counts as a failed
        // write and the old file is kept.
        file.Close();
        written = true;
    } catch (CException* e) {
        e->Delete();
    }
    if (written && ::MoveFileEx(temp, m_path, MOVEFILE_REPLACE_EXISTING)) return;
    // Reached after a failed write or a failed move. The handle has to be closed before the
    // temporary file can be deleted.
    file.Abort();
    ::DeleteFile(temp);
    AppendToLogFile(Text(u"Warning: An error occurred when updating %s. The file was left as it was.\n",
                                 m_path.GetString()));
    if (hooks.reportShutdownError) hooks.reportShutdownError();
}

// --- The format ------------------------------------------------------------------------

void CXMapFile::WriteMap(CArchive& ar, const CString& name, const CMapStringToPtr& map)
{
    ar << name;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* item = nullptr;
        map.GetNextAssoc(pos, key, item);
        if (key.IsEmpty()) continue; // an empty key would end the list early
        ar << key;
        if (item) {
            WriteVariant(*static_cast<VARIANT*>(item), ar);
        } else {
            // The reader expects a record after each key, so an entry without an item is written
            // as an empty value.
            VARIANT empty;
            VariantInit(&empty);
            WriteVariant(empty, ar);
        }
    }
    ar << CString();
}

void CXMapFile::ReadMap(CArchive& ar, CString& name, CMapStringToPtr& map)
{
    // Tested before the count goes up, so a refused level leaves the count untouched. Thirty-two
    // nested maps are read, with t_nesting going from 0 to 31 at this test; the next one throws.
    if (t_nesting >= kMaxNesting) AfxThrowArchiveException(CArchiveException::badIndex);
    ++t_nesting;
    // The destructor lowers the count on every way out, including an exception from the archive;
    // otherwise the thread would lose a level with each damaged file.
    struct Unnest {
        ~Unnest() { --t_nesting; }
    } unnest;
    ObjectsReadMap own;
    ObjectsReadScope scope(ar, &own);
    ObjectsReadMap& objectsRead = scope.Table();
    ar >> name;
    ReadNamedVariants(ar, objectsRead, [&](const CString& key, VARIANT* value) {
        // A map file never holds a map file: such a value reads as empty.
        if (CObject* object = DispatchToObject(VariantToDispatch(*value));
            object && object->IsKindOf(RUNTIME_CLASS(CXMapFile)))
            VariantClear(value);
        // The map takes over the value it is handed and SetAt overwrites the pointer, so an
        // earlier item under the same key is freed first. With duplicate keys the last one wins,
        // and entries already in the map under other keys stay.
        void* old = nullptr;
        if (map.Lookup(key, old) && old) {
            VariantClear(static_cast<VARIANT*>(old));
            delete static_cast<VARIANT*>(old);
        }
        map.SetAt(key, value);
    });
}

void CXMapFile::FreeValues(CMapStringToPtr& map)
{
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* item = nullptr;
        map.GetNextAssoc(pos, key, item);
        if (item) {
            VariantClear(static_cast<VARIANT*>(item));
            delete static_cast<VARIANT*>(item);
        }
    }
    map.RemoveAll();
}

// Inside another archive the map file is stored as its path followed by the ordinary map format.
// EnsureLoaded comes before writing, or a map not yet used would be stored without its entries.
void CXMapFile::Serialize(CArchive& ar)
{
    Guard guard(*this);
    if (ar.IsStoring()) {
        ar << m_path;
        EnsureLoaded();
        WriteMap(ar, m_name, m_map);
    } else {
        ar >> m_path;
        ReadMap(ar, m_name, m_map);
    }
}

// --- Entries ------------------------------------------------------------------------------

VARIANT* CXMapFile::Find(LPCTSTR key) const
{
    // A null result means either no such entry or an entry without an item; callers that must tell
    // these apart ask m_map themselves.
    void* item = nullptr;
    if (!key || !m_map.Lookup(key, item)) return nullptr;
    return static_cast<VARIANT*>(item);
}

int CXMapFile::GetCount()
{
    Guard guard(*this);
    EnsureLoaded();
    return static_cast<int>(m_map.GetCount());
}

// On failure the caller's value is left untouched, whereas Lookup empties its result first.
bool CXMapFile::GetValue(LPCTSTR key, VARIANT& value)
{
    Guard guard(*this);
    EnsureLoaded();
    const VARIANT* stored = Find(key);
    if (!stored) return false;
    EmptyVariant(value);
    VariantCopy(&value, stored);
    return true;
}

// Converts nothing: a stored integer 1 gives false as the return value and leaves flag as it was,
// so a caller can set its default beforehand.
bool CXMapFile::GetBool(LPCTSTR key, bool& flag)
{
    Guard guard(*this);
    EnsureLoaded();
    const VARIANT* stored = Find(key);
    if (!stored || V_VT(stored) != VT_BOOL) return false;
    flag = stored->boolVal != VARIANT_FALSE;
    return true;
}

// The default is used only when the key is absent or null. An entry without an item counts as
// present and gives empty.
void CXMapFile::Lookup(LPCTSTR key, const VARIANT* defaultValue, VARIANT& result)
{
    Guard guard(*this);
    EnsureLoaded();
    EmptyVariant(result);
    void* item = nullptr;
    if (key && m_map.Lookup(key, item)) {
        if (item) VariantCopy(&result, static_cast<VARIANT*>(item));
    } else if (defaultValue) {
        VariantCopyInd(&result, defaultValue);
    }
}

void CXMapFile::Resolve(LPCTSTR key, const VARIANT* defaultValue, VARIANT& result)
{
    ResolveAt(key, defaultValue, result, 0);
}

// The default covers only a key absent from this map; a reference that leads nowhere gives an
// empty result instead.
void CXMapFile::ResolveAt(LPCTSTR key, const VARIANT* defaultValue, VARIANT& result, int depth)
{
    EmptyVariant(result);
    VARIANT stored;
    VariantInit(&stored);
    {
        // A copy, so that no lock is held while other map files are opened.
        Guard guard(*this);
        EnsureLoaded();
        void* item = nullptr;
        if (!key || !m_map.Lookup(key, item)) {
            if (defaultValue) VariantCopyInd(&result, defaultValue);
            return;
        }
        if (!item) return;
        VariantCopy(&stored, static_cast<VARIANT*>(item));
    }
    ResolveText(key, stored, result, depth);
    VariantClear(&stored);
}

void CXMapFile::ResolveStored(LPCTSTR key, const VARIANT& stored, VARIANT& result)
{
    EmptyVariant(result);
    ResolveText(key, stored, result, 0);
}

// Text without a leading $$ is returned with its stored type. Under key k, $$A gives the value of
// k in A.map and $$A:x the value of x there: the colon is at 3, so Mid(2, 1) is A and the pieces
// are [x]. The form without a colon takes a single step, so a further $$ value found there is
// returned as it stands.
void CXMapFile::ResolveText(LPCTSTR key, const VARIANT& stored, VARIANT& result, int depth)
{
    const CString text(StringFromVariant(stored, u"").c_str());
    if (text.Left(2) != u"$$") {
        VariantCopy(&result, &stored);
        return;
    }
    const int colon = text.Find(u':');
    if (colon >= 0) {
        CStringList pieces;
        SplitToStringList(text.Mid(colon + 1), u':', pieces);
        CXMapFile* target = FollowReference(text.Mid(2, colon - 2), pieces, depth + 1);
        if (target) {
            if (!pieces.IsEmpty()) {
                const CString piece = pieces.RemoveHead();
                target->Lookup(piece, nullptr, result);
            }
            target->Release();
        }
        return;
    }
    if (CXMapFile* target = OpenMapFile(WithMapExtension(text.Mid(2)))) {
        target->Lookup(key, nullptr, result);
        target->Release();
    }
}

// Uses up one piece per step. Starting with A and [x, y], if x in A.map is $$B:z, the pieces
// become [z, y] and the walk goes on in B.map. If z is plain there, it is put back and B.map is
// returned for the caller to read z, leaving y unused. The returned file carries a reference that
// the caller must release.
CXMapFile* CXMapFile::FollowReference(CString mapName, CStringList& pieces, int depth)
{
    // If x in A.map is $$A:x, resolving it calls this with depth 1, 2 and so on up to 16; the call
    // with 17 returns null and the result stays empty.
    if (depth > kMaxReferenceDepth) return nullptr;
    CXMapFile* file = OpenMapFile(WithMapExtension(mapName));
    if (!file || pieces.IsEmpty()) return file;
    const CString piece = pieces.RemoveHead();
    VARIANT stored;
    VariantInit(&stored);
    if (!file->GetValue(piece, stored)) return file; // the piece stays consumed
    const CString text(StringFromVariant(stored, u"").c_str());
    VariantClear(&stored);
    if (text.Left(2) != u"$$") {
        pieces.AddHead(piece);
        return file;
    }
    file->Release();
    const int colon = text.Find(u':');
    if (colon >= 0) {
        // The reference's own pieces come before those still to be used.
        CStringList own;
        SplitToStringList(text.Mid(colon + 1), u':', own);
        // Going from the tail and adding at the head keeps the order: own pieces [a, b] before [c]
        // give [b, c] and then [a, b, c].
        for (POSITION pos = own.GetTailPosition(); pos;) pieces.AddHead(own.GetPrev(pos));
        return FollowReference(text.Mid(2, colon - 2), pieces, depth + 1);
    }
    return OpenMapFile(WithMapExtension(text.Mid(2)));
}

POSITION CXMapFile::GetStartPosition()
{
    Guard guard(*this);
    EnsureLoaded();
    return m_map.GetStartPosition();
}

// Returns false only for a null position, the sign that the walk is over. The lock is held for one
// call at a time, so the caller must not remove the entry its position stands on between calls.
bool CXMapFile::GetNextString(POSITION& position, CString& key, CString& text)
{
    Guard guard(*this);
    EnsureLoaded();
    if (!position) return false;
    void* item = nullptr;
    m_map.GetNextAssoc(position, key, item);
    text = item ? CString(StringFromVariant(*static_cast<VARIANT*>(item), u"").c_str()) : CString();
    return true;
}

// Looks through nested by-reference VARIANTs and by-reference object pointers, the forms in which
// script variables can arrive, so that a map file is recognised behind them as well.
bool CXMapFile::IsMapFileValue(const VARIANT* value) const
{
    if (!value) return false;
    while (V_VT(value) == (VT_VARIANT | VT_BYREF) && value->pvarVal) value = value->pvarVal;
    IDispatch* dispatch = nullptr;
    if (V_VT(value) == VT_DISPATCH) dispatch = value->pdispVal;
    else if (V_VT(value) == (VT_DISPATCH | VT_BYREF) && value->ppdispVal) dispatch = *value->ppdispVal;
    CObject* object = dispatch ? DispatchToObject(dispatch) : nullptr;
    return object && object->IsKindOf(RUNTIME_CLASS(CXMapFile));
}

bool CXMapFile::RefuseMapFileValue(const VARIANT* value) const
{
    if (!IsMapFileValue(value)) return false;
    WriteOutput(u"Error: Cannot add a MapFile object to a MapFile\n");
    return true;
}

// SetAt overwrites the pointer without freeing it, so the key must not have an item yet: Add
// removes it first and Define checks for it. A null value, or one that cannot be copied, is stored
// as empty.
void CXMapFile::StoreCopy(LPCTSTR key, const VARIANT* value)
{
    auto* item = new VARIANT;
    VariantInit(item);
    if (value && FAILED(VariantCopyInd(item, value))) VariantInit(item);
    m_map.SetAt(key, item);
    MarkChanged();
}

bool CXMapFile::Add(LPCTSTR key, const VARIANT* value)
{
    Guard guard(*this);
    EnsureLoaded();
    // Refused before Remove runs, so a rejected value leaves the existing entry in place.
    if (RefuseMapFileValue(value)) return false;
    if (!key || !*key) return false;
    if (!value && g_bTraceScripts)
        WriteTrace(Text(u"MapFile setting %s to null in %s", key, m_path.GetString()));
    Remove(key);
    StoreCopy(key, value);
    return true;
}

// Replaces the value inside the existing item, which owes one notification where Add would owe
// two. Without a stored item or without a value it falls back to Add.
bool CXMapFile::SetValue(LPCTSTR key, const VARIANT* value)
{
    Guard guard(*this);
    EnsureLoaded();
    VARIANT* stored = Find(key);
    if (!stored || !value) return Add(key, value);
    if (RefuseMapFileValue(value)) return false;
    // The new value is copied before the old one is cleared, so a failed copy loses nothing. The
    // structure assignment below then hands the contents over, which is why copy is not cleared.
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantCopyInd(&copy, value))) return false;
    VariantClear(stored);
    *stored = copy;
    MarkChanged();
    return true;
}

bool CXMapFile::Define(LPCTSTR key, const VARIANT* value)
{
    Guard guard(*this);
    EnsureLoaded();
    if (RefuseMapFileValue(value)) return false;
    if (!key || !*key || m_map.PLookup(key)) return false;
    StoreCopy(key, value);
    return true;
}

bool CXMapFile::SetBool(bool flag, LPCTSTR key)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    v.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return Add(key, &v);
}

bool CXMapFile::SetObject(LPCTSTR key, IDispatch* object)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    v.pdispVal = object;
    return Add(key, &v); // Add copies, which takes its own reference
}

// The key itself begins with $$, but only values are examined for references, so it is stored and
// found like other keys.
bool CXMapFile::SetTargetConfiguration(LPCTSTR text)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    v.bstrVal = SysAllocString(text ? text : u"");
    const bool stored = Add(u"$$TargetConfiguration", &v);
    // Add has made its own copy, so the string allocated here is freed whether or not it was
    // stored.
    VariantClear(&v);
    return stored;
}

bool CXMapFile::Remove(LPCTSTR key)
{
    Guard guard(*this);
    EnsureLoaded();
    void* item = nullptr;
    if (!key || !m_map.Lookup(key, item)) return false;
    m_map.RemoveKey(key);
    if (item) {
        VariantClear(static_cast<VARIANT*>(item));
        delete static_cast<VARIANT*>(item);
    }
    MarkChanged();
    return true;
}

bool CXMapFile::RemoveAll()
{
    Guard guard(*this);
    EnsureLoaded();
    FreeValues(m_map);
    // Marked even when the map was empty already, so the file is written again and the scripts
    // still run.
    MarkChanged();
    return true;
}

// The map does not notice changes made inside an object it stores; this call gets them written by
// the next Save.
void CXMapFile::ForceUpdate()
{
    Guard guard(*this);
    EnsureLoaded();
    MarkChanged();
}

// Call this with a Guard held: the Guard protects the count and, when the outermost one ends,
// turns it into calls of Notify.
void CXMapFile::MarkChanged()
{
    m_changed = true;
    ++m_pendingNotify;
}

// Called with this thread's lock already released. It takes the lock only to copy the script list
// and lets go before the first script starts.
void CXMapFile::Notify()
{
    if (m_closing) return;
    const Hooks hooks = CurrentHooks();
    if (!hooks.runNotifyScript) return;
    if (hooks.isShuttingDown && hooks.isShuttingDown()) return;
    // A script may register or unregister while it runs: walk a copy.
    CStringList scripts;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        scripts.AddTail(&m_notifyScripts);
    }
    for (POSITION pos = scripts.GetHeadPosition(); pos;) hooks.runNotifyScript(scripts.GetNext(pos), *this);
}

// A path that cannot be found, even after ResolveExistingPath, is dropped without an error.
// Nothing checks for duplicates, so a script registered twice runs twice per notification.
void CXMapFile::RegisterNotify(LPCTSTR scriptPath)
{
    CString path = scriptPath ? scriptPath : u"";
    if (!FileExists(path)) {
        ResolveExistingPath(path);
        if (!FileExists(path)) return;
    }
    Guard guard(*this);
    m_notifyScripts.AddTail(path);
}

// A script that is gone from disk is still looked for in the list, so it can be unregistered. One
// call removes one registration.
void CXMapFile::UnregisterNotify(LPCTSTR scriptPath)
{
    CString path = scriptPath ? scriptPath : u"";
    if (!FileExists(path)) ResolveExistingPath(path);
    Guard guard(*this);
    if (POSITION pos = m_notifyScripts.Find(path)) m_notifyScripts.RemoveAt(pos);
}

// --- The shared map files ------------------------------------------------------------------

CXMapFile* OpenMapFile(LPCTSTR name, bool create)
{
    if (!name || !*name) return nullptr;
    const CString fullName = WithMapExtension(name);
    const CXMapFile::Hooks hooks = CurrentHooks();
    // When this hook is set it does the whole job, and neither the path search nor the table below
    // is used.
    if (hooks.openMapFile) return hooks.openMapFile(fullName);
    CXMapFile* file = new CXMapFile;
    const bool exists = file->ResolvePath(fullName);
    if (!exists && (!create || !file->SetFileName(fullName))) {
        file->Release(); // never loaded: nothing is written
        return nullptr;
    }
    // One object per file, however the name was spelled.
    CString onDisk;
    if (!GetFullLongPath(onDisk, file->GetFileName())) onDisk = file->GetFileName();
    std::u16string key(onDisk.GetString());
    for (auto& c : key)
        if (c == u'\\') c = u'/';
    // The table keeps the reference the object was created with, and the caller gets one more. A
    // first open leaves the count at 2; a second open releases its own new object, never loaded
    // and so not written, and raises the shared one to 3. While the table holds its reference, a
    // caller's Release does not trigger the save.
    std::lock_guard<std::mutex> lock(g_cacheLock);
    auto [it, added] = SharedMapFiles().emplace(key, file);
    if (!added) file->Release();
    it->second->AddRef();
    return it->second;
}

CXMapFile* OpenDataMapFile(LPCTSTR name)
{
    // The setting is read while loading, and OpenMapFile itself does not load, so it takes effect
    // on a file not used before. It has no influence on one that is already loaded.
    CXMapFile* file = OpenMapFile(name);
    if (file) file->UseDefaultsWhenDamaged();
    return file;
}

void FlushMapFiles()
{
    std::map<std::u16string, CXMapFile*> files;
    {
        std::lock_guard<std::mutex> lock(g_cacheLock);
        // Swapping empties the shared table under the lock, and the saving is done without it. A
        // file opened from now on gets a new object.
        files.swap(SharedMapFiles());
    }
    for (auto& [path, file] : files) {
        file->SetClosing();
        // Saved explicitly because other holders may keep the object alive, in which case the
        // Release below would not be the final one.
        file->Save();
        file->Release();
    }
    // The maps opened through the hook live in its cache, not above.
    if (const CXMapFile::Hooks hooks = CurrentHooks(); hooks.flushMapFiles) hooks.flushMapFiles();
}

// --- Script members ---------------------------------------------------------------------

namespace {
// An omitted script argument becomes a null pointer in the members below, which means an empty
// value when storing and no default when looking up.
bool IsMissingArg(const VARIANT& v) { return V_VT(&v) == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }
} // namespace

BSTR CXMapFile::GetTypeMember()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"MapFile");
}

BSTR CXMapFile::GetNameMember()
{
    Guard guard(*this);
    return AllocBstr(m_name.View());
}

void CXMapFile::SetNameMember(LPCTSTR name)
{
    Guard guard(*this);
    SetName(name);
}

BSTR CXMapFile::GetFileNameMember()
{
    Guard guard(*this);
    return AllocBstr(m_path.View());
}

BOOL CXMapFile::AddMember(LPCTSTR key, const VARIANT& value) { return Add(key, IsMissingArg(value) ? nullptr : &value); }

BOOL CXMapFile::SetValueMember(LPCTSTR key, const VARIANT& value)
{
    return SetValue(key, IsMissingArg(value) ? nullptr : &value);
}

BOOL CXMapFile::DefineMember(LPCTSTR key, const VARIANT& value)
{
    return Define(key, IsMissingArg(value) ? nullptr : &value);
}

VARIANT CXMapFile::LookupMember(LPCTSTR key, const VARIANT& defaultValue)
{
    VARIANT out;
    VariantInit(&out);
    Lookup(key, IsMissingArg(defaultValue) ? nullptr : &defaultValue, out);
    return out;
}

VARIANT CXMapFile::ResolveMember(LPCTSTR key, const VARIANT& defaultValue)
{
    VARIANT out;
    VariantInit(&out);
    Resolve(key, IsMissingArg(defaultValue) ? nullptr : &defaultValue, out);
    return out;
}

// Takes the plain lock and not a Guard, whose end could run notification scripts in the middle of
// a query. The lock is recursive, so a caller already holding it does not block itself.
bool CXMapFile::HasPositionTarget(const CXPosition& position) const
{
    auto* self = const_cast<CXMapFile*>(this);
    std::lock_guard<std::recursive_mutex> lock(self->m_lock);
    return position.HasKey() && m_map.PLookup(position.Key()) != nullptr;
}

LPDISPATCH CXMapFile::GetHeadPositionMember()
{
    Guard guard(*this);
    EnsureLoaded();
    return CXMap::HeadPosition(m_map, m_positionOwner);
}

VARIANT CXMapFile::GetNextMember(const VARIANT& value)
{
    auto* position =
        static_cast<CXPosition*>(GetObjectParam(value, u"1", u"MapFile.getNext", RUNTIME_CLASS(CXPosition)));
    // Held from the validity check to the end of the step, so no other thread can remove the entry
    // in between.
    Guard guard(*this);
    EnsureLoaded();
    if (!position || !position->IsValidFor(this)) {
        VARIANT out;
        VariantInit(&out);
        return out;
    }
    return CXMap::NextAssociation(m_map, *position);
}

// The optional second argument is accepted from scripts and ignored, here and in the member below.
void CXMapFile::RegisterNotifyMember(LPCTSTR scriptPath, const VARIANT&) { RegisterNotify(scriptPath); }

void CXMapFile::UnregisterNotifyMember(LPCTSTR scriptPath, const VARIANT&) { UnregisterNotify(scriptPath); }
