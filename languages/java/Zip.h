// A reader of one .zip or .jar archive: its entries by name, opened one at
// a time. The archive's directory is read once when the reader is made;
// opening an entry positions the reader on it and holds the reader's lock
// until the handle is closed, so threads that share a reader take turns.
#pragma once

#include "languages/java/CTreeElementsMapFile.h"
#include "platform/base/CString.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Zip;

// An open entry: the archive positioned on it. Closing (destroying) the
// handle lets the next caller use the reader.
class ZipEntryHandle {
public:
    ZipEntryHandle(const ZipEntryHandle&) = delete;
    ZipEntryHandle& operator=(const ZipEntryHandle&) = delete;
    ~ZipEntryHandle() = default;
    // The reader's minizip handle (an unzFile), on the entry.
    void* File() const { return m_file; }

private:
    friend class Zip;
    ZipEntryHandle(std::unique_lock<std::mutex> lock, void* file) : m_lock(std::move(lock)), m_file(file) {}
    std::unique_lock<std::mutex> m_lock;
    void* m_file;
};

class Zip {
public:
    ~Zip();
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // Reads the archive's directory; null when the file is missing or is
    // not an archive.
    static std::unique_ptr<Zip> Open(const CString& path);

    // The entry of that name ('\' read as '/'), or null when the archive has none.
    std::unique_ptr<ZipEntryHandle> OpenEntry(LPCTSTR name);
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // Whether an entry has exactly this name (no separator is turned).
    bool ContainsEntry(LPCTSTR name) const;
    // Entry names (UTF-8, as stored) that begin with the prefix.
    std::vector<std::string> EntriesBeginningWith(const std::string& prefix) const;
    // Every entry name split into its components.
    const CTreeElementsMapFile& GetTree() const { return m_tree; }
    const CString& GetPath() const { return m_path; }

private:
    struct Position {
        unsigned long long directoryOffset;
        unsigned long long entryNumber;
    };
    Zip() = default;
    CString m_path;
    void* m_file = nullptr; // unzFile
    std::mutex m_lock;
    std::map<std::string, Position> m_entries; // by UTF-8 name
    CTreeElementsMapFile m_tree;
};
