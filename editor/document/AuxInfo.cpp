/*
 * Keeps per-document state (bookmarks, folding, properties) in small files outside the documents,
 * found through a map from document path plus extension to auxiliary file name. LoadAuxInfoMap
 * must run first and SaveAuxInfoMap last: without the map, lookups fail and the readers and
 * writers do nothing. Each reader and writer gets its file name from FindAuxFile, which can
 * reserve a new name in the map. The functions taking a CSourceDoc serve open documents, while the
 * StoredBookmark ones edit a .marks file by path alone, reading all its records, changing one and
 * writing them back.
 */
#include "editor/document/AuxInfo.h"

#include "app/shell/AppFolders.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/UnreadableDataFile.h"
#include "app/shared/VariantArchive.h"
#include "editor/document/CSafeSaveFile.h"
#include "editor/document/CSourceDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LineOutlineInfo.h"
#include "platform/base/collections.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CFile.h"

#include <memory>
#include <vector>

bool g_bCodeFoldingActive = true;

namespace {

// ReadMarks refuses a file with a higher number than this and accepts lower ones.
constexpr int kMarksVersion = 1;

// Null until LoadAuxInfoMap has run and again after SaveAuxInfoMap, which is why callers test it.
std::unique_ptr<CMapStringToString>& Map()
{
    static std::unique_ptr<CMapStringToString> map;
    return map;
}

bool Exists(LPCTSTR path)
{
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// Ends in a slash because MakeAuxFileName puts the title straight after it.
CString AuxFolder() { return g_dataPath + u"/AuxInfo/"; }

// An unreadable AuxInfo.bin that could not be moved aside is never written over.
bool g_auxInfoLeftAlone = false;

// Runs `body` on the file opened with `flags`; archive and file errors are
// swallowed (a damaged auxiliary file costs only its own state). False when
// the file could not be opened or the body failed.
template <class Body> bool WithArchive(LPCTSTR path, UINT flags, UINT mode, Body&& body)
{
    CFile file;
    if (!file.Open(path, flags)) return false;
    try {
        CArchive ar(&file, mode);
        body(ar);
        // Closed inside the try because closing a storing archive writes out its buffer, and an
        // error there must also give false.
        ar.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
    }
    return false;
}

// The archive form shared by the .marks files of open and closed documents.
void WriteMarks(CArchive& ar, const std::vector<CBookmark*>& marks)
{
    ar << kMarksVersion;
    for (CBookmark* mark : marks) mark->Serialize(ar);
    // A record with an empty name marks the end of the list, and ReadMarks stops at it. A real
    // bookmark with an empty name would therefore cut off those after it.
    CBookmark terminator;
    terminator.m_strName.Empty();
    terminator.Serialize(ar);
}

// Calls `take` with each record read (a new CBookmark the callee owns).
template <class Take> void ReadMarks(CArchive& ar, Take&& take)
{
    int version = 0;
    ar >> version;
    if (version > kMarksVersion) return;
    for (;;) {
        // The smart pointer frees a record whose Serialize throws. Records handed to the callee
        // before that remain with it, so a damaged file can still yield its first bookmarks.
        auto mark = std::make_unique<CBookmark>();
        mark->Serialize(ar);
        if (mark->m_strName.IsEmpty()) return;
        take(mark.release());
    }
}

void DeleteLater(const CString& path)
{
    // A file that cannot be deleted now is handed to the hook if one is set; otherwise it stays on
    // disk.
    if (!DeleteFile(path) && g_pfnDeleteFileLater) g_pfnDeleteFileLater(path);
}

} // namespace

// The map stays owned here, and the pointer is no longer valid after a reload or SaveAuxInfoMap.
CMapStringToString* GetAuxInfoMap()
{
    return Map().get();
}

void LoadAuxInfoMap()
{
    g_auxInfoLeftAlone = false;
    // Filled as a local and put in place only at the end, so the shared map changes in one step.
    auto map = std::make_unique<CMapStringToString>(100);
    map->InitHashTable(499);
    const CString stored = g_dataPath + u"/AuxInfo.bin";
    bool whole = true;
    const bool read = WithArchive(stored, CFile::modeRead | CFile::shareDenyWrite, CArchive::load, [&](CArchive& ar) {
        map->Serialize(ar);
        // Data left over after the map also makes the file count as unreadable, even though
        // Serialize raised no error.
        whole = ArchiveReadToEnd(ar);
    });
    // A file that does not exist is the normal first start: the map is simply empty and nothing is
    // set aside.
    if ((!read || !whole) && Exists(stored)) {
        // Nothing of a file that cannot be read whole is trusted: the
        // documents keep no bookmarks or folding from it.
        map->RemoveAll();
        g_auxInfoLeftAlone =
            !SetUnreadableDataFileAside(stored, u"no bookmarks, folding or properties are taken from it");
    }
    // Entries of documents that are gone, or whose auxiliary file is gone,
    // are dropped after the walk; the files of vanished documents are kept
    // in AuxInfoTemp.
    std::vector<CString> dropped;
    for (POSITION pos = map->GetStartPosition(); pos;) {
        CString key, value;
        map->GetNextAssoc(pos, key, value);
        CString document = key;
        // A key such as "/src/a.cpp.marks" belongs to the document "/src/a.cpp". The extension of
        // "/src/a.cpp" itself is none of the three, so such a key is taken as the document's path
        // unchanged.
        if (LPCTSTR extension = FindFileExtension(key)) {
            const CString ext = extension;
            if (ext.CompareNoCase(u".lines") == 0 || ext.CompareNoCase(u".marks") == 0 ||
                ext.CompareNoCase(u".prop") == 0)
                document = key.Left(key.GetLength() - ext.GetLength());
        }
        const bool documentExists = Exists(document);
        const bool auxExists = Exists(value);
        // An entry survives only if both the document and its auxiliary file exist.
        if (documentExists) {
            if (!auxExists) dropped.push_back(key);
            continue;
        }
        dropped.push_back(key);
        if (auxExists) {
            const CString temp = g_dataPath + u"/AuxInfoTemp";
            CreateDirectoryPath(temp);
            CString name;
            GetFileNamePart(value, name);
            // A file of the same name already in AuxInfoTemp is replaced.
            MoveFileWithFlags(value, temp + u"/" + name, MOVEFILE_REPLACE_EXISTING);
        }
    }
    for (const CString& key : dropped) map->RemoveKey(key);
    Map() = std::move(map);
}

void SaveAuxInfoMap()
{
    // Taking the map out leaves the shared pointer null, even when nothing is written. Document
    // state saved after this call would be skipped, so the documents' files must be written first.
    std::unique_ptr<CMapStringToString> map = std::move(Map());
    if (!map || g_auxInfoLeftAlone) return;
    CreateDirectoryPath(g_dataPath);
    WithArchive(g_dataPath + u"/AuxInfo.bin", CFile::modeCreate | CFile::modeWrite, CArchive::store,
                [&](CArchive& ar) { map->Serialize(ar); });
}

void MakeAuxFileName(LPCTSTR documentPath, CString& out, LPCTSTR extension)
{
    CString title;
    // A path that yields no title is used whole as the base of the name.
    if (!GetFileTitlePart(documentPath, title) || title.IsEmpty()) title = documentPath;
    const CString folder = AuxFolder();
    CreateDirectoryPath(folder);
    // A name given to another document whose file is not written yet is
    // taken too: two documents must never share one auxiliary file.
    std::vector<CString> given;
    if (CMapStringToString* map = Map().get()) {
        for (POSITION pos = map->GetStartPosition(); pos;) {
            CString key, value;
            map->GetNextAssoc(pos, key, value);
            given.push_back(value);
        }
    }
    // With the title "main" and the extension ".marks" the first try is main1.marks; if that is on
    // disk or already promised in the map, main2.marks follows, and so on until one is free.
    for (int n = 1;; ++n) {
        CString candidate;
        candidate.Format(u"%s%s%d%s", static_cast<LPCTSTR>(folder), static_cast<LPCTSTR>(title), n, extension);
        if (Exists(candidate)) continue;
        bool taken = false;
        for (const CString& name : given)
            if (name.CompareNoCase(candidate) == 0) taken = true;
        if (taken) continue;
        out = candidate;
        return;
    }
}

// True means that the map has a name, not that the file exists: a reserved name may not have been
// written yet, so callers that need the file check or open it themselves. With a null extension
// the key is the bare path and a new file gets ".aux".
bool FindAuxFile(LPCTSTR extension, LPCTSTR documentPath, CString& out, bool create)
{
    CMapStringToString* map = Map().get();
    if (!map || !documentPath || !*documentPath) return false;
    CString key = documentPath;
    if (extension) key += extension;
    if (map->Lookup(key, out)) return true;
    if (!create) return false;
    MakeAuxFileName(documentPath, out, extension ? extension : u".aux");
    // Entered at once, so that the next MakeAuxFileName sees the name as taken before the file is
    // written.
    map->SetAt(key, out);
    return true;
}

void DropLinesMapEntry(LPCTSTR documentPath)
{
    // Only the map entry goes; the file itself is left to the caller.
    if (CMapStringToString* map = Map().get()) map->RemoveKey(CString(documentPath) + u".lines");
}

void WriteMarksFile(CSourceDoc* doc)
{
    if (!Map() || !doc) return;
    const CString path = doc->GetPathName();
    std::vector<CBookmark*> marks;
    doc->CollectPersistentBookmarks(marks);
    CString name;
    const bool known = FindAuxFile(u".marks", path, name, false);
    // With no bookmarks and no earlier file there is nothing to do. If an earlier file exists, an
    // empty list is written over it, or the removed bookmarks would come back at the next load.
    if (marks.empty() && !(known && Exists(name))) {
        doc->m_bBookmarksChanged = FALSE;
        return;
    }
    if (FindAuxFile(u".marks", path, name, true))
        WithArchive(name, CFile::modeCreate | CFile::modeWrite, CArchive::store,
                    [&](CArchive& ar) { WriteMarks(ar, marks); });
    doc->m_bBookmarksChanged = FALSE;
}

void ReadMarksFile(CSourceDoc* doc, LPCTSTR path)
{
    if (!Map() || !doc) return;
    CString name;
    if (!FindAuxFile(u".marks", path, name, false) || !Exists(name)) {
        doc->m_bBookmarksChanged = FALSE;
        return;
    }
    WithArchive(name, CFile::modeRead | CFile::shareDenyWrite, CArchive::load, [&](CArchive& ar) {
        // PlaceBookmark keeps the record when it returns true; otherwise it is still ours to free.
        ReadMarks(ar, [&](CBookmark* mark) {
            // A record for a line past the end, or a name the line has, is dropped.
            if (!doc->PlaceBookmark(mark)) delete mark;
        });
    });
}

void WriteLinesFile(CSourceDoc* doc, LPCTSTR path)
{
    if (!Map() || !doc) return;
    LineOutlineInfo& shape = doc->m_foldingShape;
    // The document's shape object serves as a work area here, so it is emptied before the walk and
    // again at the end.
    shape.Reset();
    const CLineData* previous = nullptr;
    for (CLineData* line = doc->GetLine(0); line; line = line->NextInDocument()) {
        // Each line is passed with the one before it; the first line gets null.
        shape.AppendLine(previous, line);
        previous = line;
    }
    CString name;
    if (shape.m_bHasOutline) {
        if (FindAuxFile(u".lines", path, name, true)) {
            // The block is written raw, with no version or archive framing, and ReadLinesFile
            // takes its size from the file length.
            std::vector<BYTE> block(size_t(shape.BlockSize()));
            shape.ToBlock(block.data());
            CFile file;
            if (file.Open(name, CFile::modeCreate | CFile::modeWrite)) {
                try {
                    file.Write(block.data(), UINT(block.size()));
                    file.Close();
                } catch (CException* e) {
                    e->Delete();
                }
            }
        }
    } else if (FindAuxFile(u".lines", path, name, false)) {
        // Without an outline the old entry and file both go, so that the next load does not
        // restore folding that no longer exists.
        DropLinesMapEntry(path);
        if (Exists(name)) DeleteLater(name);
    }
    shape.Reset();
}

void ReadLinesFile(CSourceDoc* doc, LPCTSTR path)
{
    if (!Map() || !doc || !g_bCodeFoldingActive) return;
    CString name;
    if (!FindAuxFile(u".lines", path, name, false)) return;
    LineOutlineInfo& shape = doc->m_foldingShape;
    CFile file;
    if (!file.Open(name, CFile::modeRead | CFile::shareDenyWrite)) return;
    try {
        const ULONGLONG length = file.GetLength();
        // FromBlock takes its length as an int, so a larger file is turned away before memory is
        // reserved for it.
        if (length > ULONGLONG(INT_MAX)) {
            shape.Init();
            return;
        }
        std::vector<BYTE> block(static_cast<size_t>(length));
        // A short read counts as damage and leaves an initialised shape, not a partly filled one.
        // An empty file skips the read and reaches FromBlock with length 0.
        if (!block.empty() && file.Read(block.data(), UINT(block.size())) != block.size()) {
            shape.Init();
            return;
        }
        shape.FromBlock(block.data(), int(block.size()));
        // A shape no document can take is as good as none.
        if (!shape.IsValid()) shape.Init();
    } catch (CException* e) {
        e->Delete();
        shape.Init();
    }
}

void WritePropFile(CSourceDoc* doc, LPCTSTR path)
{
    if (!Map() || !doc || doc->m_properties.IsEmpty()) return;
    CString name;
    if (!FindAuxFile(u".prop", path, name, true)) return;
    WithArchive(name, CFile::modeCreate | CFile::modeWrite, CArchive::store, [&](CArchive& ar) {
        // The layout is a version number, then pairs of name and value, then an empty name as the
        // end mark that ReadPropFile looks for.
        ar << int(1);
        for (POSITION pos = doc->m_properties.GetStartPosition(); pos;) {
            CString key;
            void* value = nullptr;
            doc->m_properties.GetNextAssoc(pos, key, value);
            // An empty name ends the list in the file: the properties after
            // it would be lost at the next load.
            if (key.IsEmpty()) continue;
            ar << key;
            WriteVariant(*static_cast<VARIANT*>(value), ar);
        }
        ar << CString();
    });
}

void ReadPropFile(CSourceDoc* doc, LPCTSTR path)
{
    if (!Map() || !doc) return;
    CString name;
    if (!FindAuxFile(u".prop", path, name, false)) return;
    WithArchive(name, CFile::modeRead | CFile::shareDenyWrite, CArchive::load, [&](CArchive& ar) {
        int version = 0;
        ar >> version;
        // One object map serves all the values of the file, so it must live outside the loop.
        ObjectsReadMap objects;
        for (;;) {
            CString key;
            ar >> key;
            if (key.IsEmpty()) break;
            // No name the program writes holds a zero character: the file
            // is damaged from here on.
            if (key.Find(u'\0') >= 0) break;
            VARIANT value;
            VariantInit(&value);
            ReadVariant(ar, value, objects);
            doc->SetPropertyValue(key, value);
            // The local value is cleared on each round, so nothing may rely on it after
            // SetPropertyValue returns. Properties set before a damaged record stay set.
            VariantClear(&value);
        }
    });
}

// Adds the file's bookmarks to the map by name. The caller owns the objects and must free them, or
// pass the map to WriteStoredBookmarks, which does so.
void ReadStoredBookmarks(CMapStringToPtr& map, LPCTSTR path)
{
    if (!Map()) return;
    CString name;
    if (!FindAuxFile(u".marks", path, name, false)) return;
    WithArchive(name, CFile::modeRead | CFile::shareDenyWrite, CArchive::load, [&](CArchive& ar) {
        ReadMarks(ar, [&](CBookmark* mark) {
            void* old = nullptr;
            // If a name occurs twice, the later record wins and the earlier one is freed.
            if (map.Lookup(mark->m_strName, old)) delete static_cast<CBookmark*>(old);
            map.SetAt(mark->m_strName, mark);
        });
    });
}

// Uses up the map: on return it is empty and its bookmarks are freed, whether or not a file was
// written.
void WriteStoredBookmarks(CMapStringToPtr& map, LPCTSTR path)
{
    std::vector<CBookmark*> marks;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        marks.push_back(static_cast<CBookmark*>(value));
    }
    // Drops only the entries; the objects live on through the vector until the loop at the end.
    map.RemoveAll();
    CString name;
    // As in WriteMarksFile, an empty list is written only over an existing file, so that removing
    // the last bookmark takes effect without creating files for nothing.
    if (Map() && (!marks.empty() || (FindAuxFile(u".marks", path, name, false) && Exists(name))) &&
        FindAuxFile(u".marks", path, name, true))
        WithArchive(name, CFile::modeCreate | CFile::modeWrite, CArchive::store,
                    [&](CArchive& ar) { WriteMarks(ar, marks); });
    for (CBookmark* mark : marks) delete mark;
}

void SetStoredBookmark(CBookmark* bookmark, LPCTSTR path)
{
    // Ownership passes to this function on every path, so a bookmark that is not persistent is
    // freed here and nothing is stored.
    std::unique_ptr<CBookmark> owned(bookmark);
    if (!bookmark || !bookmark->IsPersistent()) return;
    CMapStringToPtr map;
    ReadStoredBookmarks(map, path);
    void* old = nullptr;
    // A stored bookmark of the same name is replaced, and its object must be freed because the map
    // holds bare pointers.
    if (map.Lookup(bookmark->m_strName, old)) delete static_cast<CBookmark*>(old);
    map.SetAt(bookmark->m_strName, owned.release());
    WriteStoredBookmarks(map, path);
}

void RemoveStoredBookmark(LPCTSTR name, LPCTSTR path)
{
    CMapStringToPtr map;
    ReadStoredBookmarks(map, path);
    void* old = nullptr;
    if (map.Lookup(name, old)) {
        delete static_cast<CBookmark*>(old);
        map.RemoveKey(name);
        // Writes the remaining records and frees them, so this path needs no loop of its own.
        WriteStoredBookmarks(map, path);
        return;
    }
    // Nothing to write back: the records read are only freed.
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        delete static_cast<CBookmark*>(value);
    }
}

bool GetStoredBookmark(CBookmark& out, LPCTSTR path, LPCTSTR name)
{
    CMapStringToPtr map;
    ReadStoredBookmarks(map, path);
    bool found = false;
    // The walk goes on after a match because each record read must be freed. If the name is not
    // found, out keeps its old contents.
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        auto* mark = static_cast<CBookmark*>(value);
        if (key == name) {
            out = *mark;
            found = true;
        }
        delete mark;
    }
    return found;
}
