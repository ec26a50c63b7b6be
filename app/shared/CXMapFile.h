// A string-keyed map of values bound to a ".map" file: most of the program's
// small persistent state lives in such files in the data folder.
//
// The file is read the first time the map is used and written back when the
// last reference goes (or when the owner of the shared cache flushes it at
// shut-down). Every ".map" file has one format, little-endian throughout:
//
//   name      one archive string (the map's `name`)
//   entries   pairs of key (archive string, not empty) and value (one
//             VARIANT record as WriteVariant writes it)
//   end       an empty archive string (FF FE FF 00)
//
// There is no version and no header beyond the name. A file that is cut
// short, damaged or longer than its end mark keeps the entries read before
// the damage (the program's own data maps keep none) and is set aside as
// "<name>.bad"; a file that cannot be read is an empty map. A map file never holds another map file
// as a value.
//
// Keys compare exactly (letter case counts). Values are heap VARIANTs owned
// by the map; callers get copies.
//
// Scripts see it as "MapFile": the entries as Association objects, positions
// that stand on the key of the next entry (invalid once that entry or the
// map is gone). One object serves every thread that shares the file: each
// member holds the object's lock, and change notifications, which run
// scripts, run only after the lock is let go.
#pragma once

#include "app/shared/CXPosition.h"
#include "app/shared/ArchiveStreamPersist.h"
#include "app/shared/VariantArchive.h"

#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/afxdisp.h"

#include <functional>
#include <mutex>

class CArchive;

class CXMapFile : public CCmdTarget, public ScriptObjectLink, public PositionContainer {
    DECLARE_SERIAL(CXMapFile)
public:
    CXMapFile();
    // Frees the values; does not save (Release does).
    ~CXMapFile() override;
    CXMapFile(const CXMapFile&) = delete;
    CXMapFile& operator=(const CXMapFile&) = delete;

    // Shared ownership: the last Release saves the file and deletes the object.
    ULONG AddRef() { return ExternalAddRef(); }
    ULONG Release() { return ExternalRelease(); }

    // --- The file ----------------------------------------------------------------
    // The full path for a name: a name with ':' or a leading separator is the
    // path itself; a name containing "HelpPaths" is the help-paths file when
    // one is set; anything else lies in the data folder (created when missing).
    static CString MapFilePath(LPCTSTR name);
    // Sets the path from MapFilePath and creates an empty file there when none
    // exists; false only when that creation fails.
    bool SetFileName(LPCTSTR name);
    // Sets the path to an existing file found for the name; false, path
    // unchanged, when none exists.
    bool ResolvePath(LPCTSTR name);
    const CString& GetFileName() const { return m_path; }

    // Reads the file once (a failed read is not retried); true when it was read.
    bool Load();
    // Writes the file when it is loaded and changed. The new content replaces
    // the old file only once it is written completely: a failure leaves the
    // old file as it was and is recorded in the log file.
    void Save();
    bool IsLoaded() const { return m_loaded; }
    // The file was there but could not be read: it is never written over.
    bool IsUnreadable() const { return m_unreadable; }
    // A file that cannot be read whole leaves the map empty (its defaults)
    // instead of keeping the entries before the damage. Set before the
    // first use.
    void UseDefaultsWhenDamaged() { m_defaultsWhenDamaged = true; }
    bool IsChanged() const { return m_changed; }
    // Set before the final save: no change notifications from then on.
    void SetClosing() { m_closing = true; }

    // --- Name and entries -------------------------------------------------------------
    const CString& GetName() const { return m_name; }
    void SetName(LPCTSTR name) { m_name = name ? name : u""; }
    int GetCount();

    // A copy of the key's value; false when absent.
    bool GetValue(LPCTSTR key, VARIANT& value);
    // The key's value when it is a boolean.
    bool GetBool(LPCTSTR key, bool& flag);
    // A copy of the key's value, or of `defaultValue` (empty when null).
    void Lookup(LPCTSTR key, const VARIANT* defaultValue, VARIANT& result);
    // Like Lookup, following "$$Map" and "$$Map:key:..." references into other
    // map files (opened through the opener hook).
    void Resolve(LPCTSTR key, const VARIANT* defaultValue, VARIANT& result);

    // Entry iteration for the program's own code: start with
    // GetStartPosition(); each call gives a key and its value as text.
    POSITION GetStartPosition();
    bool GetNextString(POSITION& position, CString& key, CString& text);

    // Stores a copy of the value under the key (null: an empty value). False
    // for an empty key or a value that is a map file object.
    bool Add(LPCTSTR key, const VARIANT* value);
    // Copies the value into the key's existing value; otherwise as Add.
    bool SetValue(LPCTSTR key, const VARIANT* value);
    // Stores a copy only when the key is absent.
    bool Define(LPCTSTR key, const VARIANT* value);
    bool SetVariant(LPCTSTR key, const VARIANT& value) { return Add(key, &value); }
    bool SetBool(bool flag, LPCTSTR key);
    bool SetObject(LPCTSTR key, IDispatch* object);
    bool SetTargetConfiguration(LPCTSTR text);
    bool Remove(LPCTSTR key);
    bool RemoveAll();
    void ForceUpdate();

    // Scripts whose OnNotify runs after every change and after the load.
    void RegisterNotify(LPCTSTR scriptPath);
    void UnregisterNotify(LPCTSTR scriptPath);
    const CStringList& GetNotifyScripts() const { return m_notifyScripts; }

    // The path, then the map file format.
    void Serialize(CArchive& ar) override;

    // The map file format alone (name, entries, terminator).
    static void WriteMap(CArchive& ar, const CString& name, const CMapStringToPtr& map);
    // Reads name and entries into the map (replacing values of equal keys).
    // Raises the archive's exception at damage; what was read stays.
    static void ReadMap(CArchive& ar, CString& name, CMapStringToPtr& map);
    // Frees every value of a map of heap VARIANTs and empties it.
    static void FreeValues(CMapStringToPtr& map);
    // The value of a found key, following a "$$" reference in its text into
    // other map files (the value itself when its text has none).
    static void ResolveStored(LPCTSTR key, const VARIANT& stored, VARIANT& result);

    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }
    // Stream persistence over Serialize.
    IUnknown* GetInterfaceHook(const void* iid) override { return m_persist.Answer(iid); }
    static const CLSID& ClassId();
    bool HasPositionTarget(const CXPosition& position) const override;

    // --- Script members ---------------------------------------------------------------
    BSTR GetTypeMember();
    BSTR GetNameMember();
    void SetNameMember(LPCTSTR name);
    BSTR GetFileNameMember();
    long GetCountMember() { return GetCount(); }
    BOOL AddMember(LPCTSTR key, const VARIANT& value);
    BOOL SetValueMember(LPCTSTR key, const VARIANT& value);
    BOOL DefineMember(LPCTSTR key, const VARIANT& value);
    BOOL RemoveMember(LPCTSTR key) { return Remove(key); }
    BOOL RemoveAllMember() { return RemoveAll(); }
    VARIANT LookupMember(LPCTSTR key, const VARIANT& defaultValue);
    VARIANT ResolveMember(LPCTSTR key, const VARIANT& defaultValue);
    LPDISPATCH GetHeadPositionMember();
    VARIANT GetNextMember(const VARIANT& position);
    void ForceUpdateMember() { ForceUpdate(); }
    void RegisterNotifyMember(LPCTSTR scriptPath, const VARIANT& ignored);
    void UnregisterNotifyMember(LPCTSTR scriptPath, const VARIANT& ignored);
    DECLARE_DISPATCH_MAP()

protected:
    // The last reference went: save, then delete.
    void OnFinalRelease() override;

public:

    // --- What the map file needs of the program around it -------------------------
    struct Hooks {
        // Runs the OnNotify of a script with the map file as its argument.
        std::function<void(const CString& scriptPath, CXMapFile& map)> runNotifyScript;
        // The shared map file of a name (created when missing), with one
        // reference for the caller, or null.
        std::function<CXMapFile*(const CString& name)> openMapFile;
        // True while the program shuts down: no notifications then.
        std::function<bool()> isShuttingDown;
        // A save failed (the shut-down error flag of the main window).
        std::function<void()> reportShutdownError;
        // Saves every map file the opener above keeps and lets go of it.
        std::function<void()> flushMapFiles;
    };
    // Replaces every hook (empty members do nothing).
    static void SetHooks(Hooks hooks);
    // The help-paths map file named by the master settings (empty: none).
    static void SetHelpPathsFile(LPCTSTR path);

private:
    // Holds the lock for a member; when the outermost member ends, lets the
    // lock go and then runs the notifications its changes asked for.
    class Guard {
    public:
        explicit Guard(CXMapFile& file);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        CXMapFile& m_file;
        std::unique_lock<std::recursive_mutex> m_lock;
    };

    void EnsureLoaded()
    {
        if (!m_loaded) Load();
    }
    // Follows a "$$" reference found under the key into other map files.
    static void ResolveText(LPCTSTR key, const VARIANT& stored, VARIANT& result, int depth);
    void MarkChanged();
    void Notify();
    VARIANT* Find(LPCTSTR key) const;
    bool IsMapFileValue(const VARIANT* value) const;
    // Writes the error line for a map file value; true when refused.
    bool RefuseMapFileValue(const VARIANT* value) const;
    void StoreCopy(LPCTSTR key, const VARIANT* value);
    // Follows "$$name:piece:..." to the map file that holds the value (one
    // reference for the caller) or null.
    static CXMapFile* FollowReference(CString mapName, CStringList& pieces, int depth);
    void ResolveAt(LPCTSTR key, const VARIANT* defaultValue, VARIANT& result, int depth);

    std::recursive_mutex m_lock;
    int m_depth = 0;         // members running on the lock holder's thread
    int m_pendingNotify = 0; // notifications owed once the lock is free
    PositionOwnerRef m_positionOwner;
    bool m_unreadable = false;
    bool m_defaultsWhenDamaged = false;
    // Renames a file that could not be read whole, or marks it unreadable.
    void SetDamagedFileAside();
    bool m_changed = true;
    bool m_closing = false;
    bool m_loaded = false;
    CStringList m_notifyScripts;
    CString m_path;
    CMapStringToPtr m_map{200};
    CString m_name;
    ArchiveStreamPersist m_persist{*this, ClassId()};
};

// The shared map file of a name (".map" added when missing): one object per
// file for the whole program, so that every part that asks for a file works
// on the same map. The caller gets one reference; an empty name gives null. With `create`, a missing file is created (in the data
// folder for a plain name); without it, a missing file gives null. The
// opener hook, when installed, answers instead (the script host's cache).
CXMapFile* OpenMapFile(LPCTSTR name, bool create = true);
// OpenMapFile for a data file of the program itself: one it cannot read
// whole gives the empty map (UseDefaultsWhenDamaged).
CXMapFile* OpenDataMapFile(LPCTSTR name);
// Saves every shared map file and lets go of it (at shut-down), those the
// opener hook keeps included.
void FlushMapFiles();
