/*
 * Keeps a sorted map from names to cell trees in memory and moves it to and from a file on disk.
 * OpenIndex finds a file and has Load fill the map; the script methods then read or change the map
 * under one recursive lock, which lets them call one another while holding it. Changing methods
 * only set m_changed, and Save acts on that mark from OnFinalRelease. Load, ReadCellAt and Save
 * share one read stream and its size, which OpenStream sets up on demand.
 */
#include "scriptobjects/data/CXIndexFile.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/SharedUtilities.h"
#include "app/shell/AppFolders.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/base/path.h"
#include "scriptobjects/data/IndexCellMap.h"
#include "scriptobjects/data/IndexCellReference.h"
#include "scriptobjects/data/IndexFileFormat.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// The dispatch map calls the methods from the types listed here, so each return type and VTS list
// must match the method's signature. SetNotSupported makes the three properties read-only for
// scripts.
IMPLEMENT_DYNAMIC(CXIndexFile, CCmdTarget)

BEGIN_DISPATCH_MAP(CXIndexFile, CCmdTarget)
    DISP_PROPERTY_EX(CXIndexFile, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXIndexFile, "fileName", GetFileName, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXIndexFile, "count", GetCount, SetNotSupported, VT_I4)
    DISP_FUNCTION(CXIndexFile, "removeAll", RemoveAll, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CXIndexFile, "readProperty", ReadProperty, VT_VARIANT, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXIndexFile, "writeProperty", WriteProperty, VT_BOOL, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXIndexFile, "removeProperty", RemoveProperty, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXIndexFile, "getHeadPosition", GetHeadPosition, VT_DISPATCH, VTS_NONE)
    DISP_FUNCTION(CXIndexFile, "readNextProperty", ReadNextProperty, VT_VARIANT, VTS_VARIANT)
END_DISPATCH_MAP()

namespace {

// True only for something that exists and is not a folder; an empty path is answered without
// asking the file system.
bool FileExists(const CString& path)
{
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsSeparator(TCHAR c) { return c == u'\\' || c == u'/'; }

FILE* OpenNative(const CString& path, const char* mode, std::string* native = nullptr)
{
    std::string resolved;
    if (!vesk::ResolvePath(std::u16string(path.View()), resolved)) return nullptr;
    if (native) *native = resolved;
    return std::fopen(resolved.c_str(), mode);
}

} // namespace

CXIndexFile::CXIndexFile() : m_positionOwner(std::make_shared<PositionOwner>(PositionOwner{this}))
{
    EnableAutomation();
}

CXIndexFile::~CXIndexFile()
{
    // Positions handed out share this owner record and may outlive the object, so the pointer back
    // to it is cleared first.
    m_positionOwner->container = nullptr;
    DestroyProperties();
    CloseStream();
}

void CXIndexFile::OnFinalRelease()
{
    // Must come before the base call, which deletes the object and with it the properties still to
    // be written.
    Save();
    CCmdTarget::OnFinalRelease();
}

// Takes no lock itself: RemoveAll holds it, and the destructor runs when no one else has a
// reference.
void CXIndexFile::DestroyProperties()
{
    for (auto& [name, cell] : m_properties) IndexCell::Destroy(cell);
    m_properties.clear();
}

// Does nothing when the stream is already open, so m_fileSize is the size at the time of opening
// until CloseStream.
bool CXIndexFile::OpenStream()
{
    if (m_file) return true;
    if (!FileExists(m_strPath)) return false;
    m_file = OpenNative(m_strPath, "rb");
    if (!m_file) return false;
    struct stat st;
    // A size of 0 after a failed fstat makes ReadCellAt refuse any range, as its end is then past
    // the file's.
    m_fileSize = ::fstat(fileno(m_file), &st) == 0 ? st.st_size : 0;
    return true;
}

void CXIndexFile::CloseStream()
{
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

bool CXIndexFile::OpenIndex(LPCTSTR given)
{
    std::lock_guard lock(m_lock);
    CString name = given ? given : u"";
    // A name with two leading separators is a network path; it is replaced only when the mapping
    // gives a non-empty drive path.
    if (name.GetLength() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
        CString mapped;
        if (MapToDriveBasedPath(name, mapped) && !mapped.IsEmpty()) name = mapped;
    }
    if (!name.IsEmpty() && !FileExists(name)) {
        CString inDocuments = g_docsPath;
        // Puts exactly one separator between the parts where neither has one: "/docs" and
        // "a.index" give "/docs/a.index", while "/docs" and "/a.index" are joined as they are.
        if (!IsSeparator(name[0]) && (inDocuments.IsEmpty() || !IsSeparator(inDocuments[inDocuments.GetLength() - 1])))
            inDocuments += u"/";
        name = inDocuments + name;
    }
    if (!FileExists(name)) return false;
    // Set only once a file is found, so a failed search leaves the former path in place.
    m_strPath = name;
    return Load();
}

bool CXIndexFile::CreateIndex(LPCTSTR given)
{
    std::lock_guard lock(m_lock);
    CString name = given ? given : u"";
    const bool network = name.GetLength() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]);
    // A name without a colon, two leading separators or a leading '/' is taken as relative:
    // "sub/a.index" becomes the documents folder plus "/sub/a.index", and the folder "sub" is made
    // before the file.
    if (name.Find(u':') < 0 && !network && !(name.GetLength() > 0 && name[0] == u'/')) {
        name = g_docsPath + u"/" + name;
        CString folder;
        if (GetParentPath(name, folder)) CreateDirectoryPath(folder);
    }
    // Stored before the checks below, so the path stays set even when the result is false.
    m_strPath = name;
    if (name.IsEmpty() || FileExists(name)) return false;
    // CREATE_NEW fails if the file has appeared since the check above, so an existing file is
    // never emptied here. The new file has no content until Save writes it.
    HANDLE file = ::CreateFile(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}

// Reads the header word, a path, a count and then that many pairs of name and cell. Properties
// already in the map stay unless the file has the same name.
bool CXIndexFile::Load()
{
    std::lock_guard lock(m_lock);
    if (!OpenStream()) return false;
    IndexStream in{m_file, m_fileSize};
    in.Seek(0);
    int header = 0;
    std::u16string ignoredPath;
    int count = 0;
    // A file of zero length, as CreateIndex leaves it, fails at this first read; the load still
    // succeeds and adds no properties.
    if (in.ReadInt(header)) {
        m_header = static_cast<unsigned>(header);
        if (ReadIndexString(in, ignoredPath) && in.ReadInt(count)) {
            std::u16string name;
            // Running out of data ends the reading; what was read stays.
            for (int i = 0; i < count && in.Remaining() > 0; ++i) {
                if (!ReadIndexString(in, name)) break;
                IndexCell* cell = ReadIndexCell(in);
                if (!cell) break;
                // A new name gets a null slot. When a name occurs twice, the later cell wins and
                // the earlier one is destroyed here.
                IndexCell*& slot = m_properties[name];
                IndexCell::Destroy(slot);
                slot = cell;
            }
        }
    }
    // The map now stands for what the file gave, so Save will not rewrite a file that was only
    // read.
    m_changed = false;
    CloseStream();
    return true;
}

// Leaves the stream open for the next value, and keeps no pointer to the cell it returns.
IndexCell* CXIndexFile::ReadCellAt(long long start, long long end)
{
    std::lock_guard lock(m_lock);
    // OpenStream has to run before the last test because it sets m_fileSize. In a file of 110
    // bytes, the range 100 to 120 is refused.
    if (start < 0 || end <= start || !OpenStream() || end > m_fileSize) return nullptr;
    IndexStream in{m_file, m_fileSize};
    if (!in.Seek(start)) return nullptr;
    IndexCell* cell = ReadIndexCell(in);
    // The value must end where its reference says.
    if (cell && in.Tell() != end) {
        // With an end of 120, a cell that stops at 116 means the reference and the data disagree,
        // so the cell is dropped.
        IndexCell::Destroy(cell);
        return nullptr;
    }
    return cell;
}

bool CXIndexFile::Save()
{
    std::lock_guard lock(m_lock);
    // A missing file is not created here and counts as nothing to save; CreateIndex has to have
    // made it.
    if (!m_changed || !FileExists(m_strPath)) return true;
    if (!OpenStream()) return false;
    WriteOutput(u"Saving Index file: " + m_strPath + u"\r\n");
    WriteOutput(u".");
    // The file is about to be rewritten: every value still in it is read first.
    for (auto& [name, cell] : m_properties)
        if (cell) cell->LoadAll(*this);
    // Closed only after the loading above, which may read through this stream; the next OpenStream
    // then opens the replaced file with its new size.
    CloseStream();

    std::string native;
    if (!vesk::ResolvePath(std::u16string(m_strPath.View()), native)) return false;
    // Lying in the same folder keeps the temporary file on the same file system, which rename
    // needs to replace the old file in one step. mkstemp overwrites the six X characters in this
    // buffer with the real name.
    std::string temporary = native + ".saveXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    bool ok = fd >= 0;
    FILE* out = ok ? ::fdopen(fd, "wb") : nullptr;
    if (ok && !out) {
        ::close(fd);
        ok = false;
    }
    if (ok) {
        IndexWriter writer;
        writer.file = out;
        writer.WriteInt(static_cast<int>(m_header));
        // Load reads this path only to get past it, and keeps the path the file was opened by.
        WriteIndexString(writer, std::u16string(m_strPath.View()));
        int count = 0;
        // The count precedes the entries, so this test must match the one in the writing loop:
        // with five properties, two of them not writable, 3 is written and three entries follow. A
        // mismatch would make Load stop early or read past the entries.
        for (auto& [name, cell] : m_properties)
            if (cell && cell->Writable()) ++count;
        writer.WriteInt(count);
        for (auto& [name, cell] : m_properties) {
            if (!cell || !cell->Writable()) continue;
            WriteOutput(u".");
            WriteIndexString(writer, name);
            cell->Write(writer);
        }
        // The data goes from the stdio buffer to the system and then to the disk before the
        // rename, so the real name never points to a half-written file.
        ok = writer.Finish() && std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
        struct stat st;
        // mkstemp gives access to the owner only, so the old file's permission bits are carried
        // over. A failure here does not fail the save.
        if (ok && ::stat(native.c_str(), &st) == 0) ::fchmod(fileno(out), st.st_mode & 07777);
        // fclose stands first so that it runs even when ok is already false; its own failure
        // counts too, as it can report a late write error.
        ok = std::fclose(out) == 0 && ok;
        ok = ok && ::rename(temporary.c_str(), native.c_str()) == 0;
        if (!ok) ::unlink(temporary.c_str());
    }
    if (!ok) {
        // The file stays as it was, and so do the changes waiting for it.
        const CString line = u"Cannot save index file " + m_strPath + u"\r\n";
        WriteOutput(line);
        AppendToLogFile(line);
        return false;
    }
    WriteOutput(u"\r\nSave completed\r\n");
    m_changed = false;
    return true;
}

// The cast gives null for a null cell and for any cell that is not a map, so callers need not test
// the kind first.
IndexCell* CXIndexFile::FindCell(IndexCell* mapCell, LPCTSTR key)
{
    auto* map = dynamic_cast<IndexCellMap*>(mapCell);
    return map && key ? map->Find(key) : nullptr;
}

// The lock ends on return, after which another thread may replace or remove the property. A caller
// that goes on using the cell should hold the lock around both, as ReadProperty does.
IndexCell* CXIndexFile::FindAndResolve(LPCTSTR name)
{
    std::lock_guard lock(m_lock);
    const auto it = m_properties.find(name ? name : u"");
    return it == m_properties.end() ? nullptr : IndexCell::ResolveCell(it->second, *this);
}

void CXIndexFile::SetProperty(const std::u16string& name, IndexCell* cell)
{
    std::lock_guard lock(m_lock);
    IndexCell*& slot = m_properties[name];
    // Storing the cell that is already there must not destroy it, since the slot would then point
    // to a dead cell.
    if (slot != cell) IndexCell::Destroy(slot);
    slot = cell;
    m_changed = true;
}

const FILETIME* CXIndexFile::GetIndexFolderTime()
{
    std::lock_guard lock(m_lock);
    // Both words zero means not fetched yet. When no file matches, they stay zero and the next
    // call searches again. The pointer returned is into this object and lives only as long as it
    // does.
    if (m_folderTime.dwLowDateTime == 0 && m_folderTime.dwHighDateTime == 0) {
        WIN32_FIND_DATA data{};
        HANDLE find = ::FindFirstFile(g_docsPath + u"/*.index", &data);
        if (find != INVALID_HANDLE_VALUE) {
            m_folderTime = data.ftLastWriteTime;
            ::FindClose(find);
        }
    }
    return &m_folderTime;
}

BSTR CXIndexFile::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"IndexFile");
}

BSTR CXIndexFile::GetFileName()
{
    std::lock_guard lock(m_lock);
    return AllocBstr(m_strPath.View());
}

long CXIndexFile::GetCount()
{
    std::lock_guard lock(m_lock);
    return static_cast<long>(m_properties.size());
}

void CXIndexFile::RemoveAll()
{
    std::lock_guard lock(m_lock);
    DestroyProperties();
    m_changed = true;
}

VARIANT CXIndexFile::ReadProperty(LPCTSTR name, const VARIANT& key)
{
    VARIANT result;
    VariantInit(&result);
    std::lock_guard lock(m_lock);
    IndexCell* cell = FindAndResolve(name);
    if (!cell) return result;
    // The key matters only for a map: a key missing from the map gives an empty result, while for
    // another kind of cell the key is ignored and the whole value is returned.
    if (cell->Kind() == IndexCell::kMap) {
        const std::u16string text = StringFromVariant(key, u"");
        if (!text.empty()) {
            if (IndexCell* entry = IndexCell::ResolveCell(FindCell(cell, text.c_str()), *this))
                entry->ToValue(result, *this);
            return result;
        }
    }
    cell->ToValue(result, *this);
    return result;
}

BOOL CXIndexFile::WriteProperty(LPCTSTR name, const VARIANT& value)
{
    if (!name || !*name) return FALSE;
    // The value is converted before SetProperty takes the lock, so no lock is held while a
    // script's object is being read.
    IndexCell* cell = nullptr;
    // A value with no cell form changes nothing.
    if (!ValueToIndexCell(value, cell)) return FALSE;
    SetProperty(name, cell);
    return TRUE;
}

BOOL CXIndexFile::RemoveProperty(LPCTSTR name)
{
    std::lock_guard lock(m_lock);
    const auto it = m_properties.find(name ? name : u"");
    if (it == m_properties.end()) return FALSE;
    IndexCell::Destroy(it->second);
    m_properties.erase(it);
    m_changed = true;
    return TRUE;
}

// Looks the name up afresh, so a position loses its target when the property is removed and
// regains it if the name is written again.
bool CXIndexFile::HasPositionTarget(const CXPosition& position) const
{
    std::lock_guard lock(m_lock);
    return position.HasKey() && m_properties.count(std::u16string(position.Key().View())) != 0;
}

LPDISPATCH CXIndexFile::GetHeadPosition()
{
    std::lock_guard lock(m_lock);
    auto* position = new CXPosition;
    position->SetOwner(m_positionOwner);
    // The map orders names by their UTF-16 units, so "B" comes before "a". With no properties the
    // position is left without a key.
    if (!m_properties.empty()) position->SetKey(m_properties.begin()->first.c_str());
    // FALSE adds no reference: the one from the creation passes to the caller.
    return position->GetIDispatch(FALSE);
}

VARIANT CXIndexFile::ReadNextProperty(const VARIANT& value)
{
    VARIANT result;
    VariantInit(&result);
    // The parameter is examined before the lock is taken, in keeping with the rule that no script
    // is called under it.
    auto* position = static_cast<CXPosition*>(
        GetObjectParam(value, u"1", u"IndexFile.readNextProperty", RUNTIME_CLASS(CXPosition)));
    std::lock_guard lock(m_lock);
    if (!position || !position->IsValidFor(this)) return result;
    const auto it = m_properties.find(std::u16string(position->Key().View()));
    if (it == m_properties.end()) return result;
    const auto next = std::next(it);
    // The position moves on before the value is read, so a cell that cannot be resolved gives an
    // empty result but does not stall the walk. With "a", "b" and "c", reading at "b" moves to
    // "c", and reading at "c" clears the key.
    if (next == m_properties.end()) position->ClearKey();
    else position->SetKey(next->first.c_str());
    IndexCell* cell = IndexCell::ResolveCell(it->second, *this);
    if (!cell) return result;
    auto* association = new CXAssociation;
    VARIANT part;
    VariantInit(&part);
    SetVariantString(part, it->first);
    association->SetKey(part);
    VariantClear(&part);
    cell->ToValue(part, *this);
    association->SetValueMember(part);
    VariantClear(&part);
    V_VT(&result) = VT_DISPATCH;
    // As with the head position, the association's creation reference becomes the caller's.
    result.pdispVal = association->GetIDispatch(FALSE);
    return result;
}
