/*
 * Walks an archive's directory with minizip, stores every entry name it reads with its position,
 * and later jumps to an entry by that position. The name map and the tree are filled only while
 * Open runs, so lookups read them without the lock; the lock guards minizip's single current
 * position.
 */
#include "languages/java/Zip.h"

#include "platform/base/path.h"
#include "platform/base/utf.h"

#include <minizip/unzip.h>

Zip::~Zip()
{
    if (m_file) unzClose(static_cast<unzFile>(m_file));
}

std::unique_ptr<Zip> Zip::Open(const CString& path)
{
    std::string native;
    if (!vesk::ResolvePath(std::u16string(path.View()), native)) return nullptr;
    unzFile file = unzOpen64(native.c_str());
    if (!file) return nullptr;
    std::unique_ptr<Zip> zip(new Zip);
    zip->m_path = path;
    zip->m_file = file;
    // A zip name's length is a 16-bit number, so the longest name still leaves room for the
    // terminator, which minizip writes only when the name is shorter than the buffer.
    char name[65536];
    // An error part way ends the walk but not the open: the reader keeps the entries gathered so
    // far.
    for (int status = unzGoToFirstFile(file); status == UNZ_OK; status = unzGoToNextFile(file)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(file, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        unz64_file_pos position{};
        if (unzGetFilePos64(file, &position) != UNZ_OK) break;
        // The first of two entries of one name is the one a lookup finds.
        if (zip->m_entries.emplace(name, Position{position.pos_in_zip_directory, position.num_of_file}).second)
            zip->m_tree.AddPath(vesk::Utf8ToUtf16(name));
    }
    return zip;
}

std::unique_ptr<ZipEntryHandle> Zip::OpenEntry(LPCTSTR name)
{
    if (!name) return nullptr;
    std::u16string wanted(name);
    for (char16_t& c : wanted)
        if (c == u'\\') c = u'/';
    const auto it = m_entries.find(vesk::Utf16ToUtf8(wanted));
    if (it == m_entries.end()) return nullptr;
    // Taken before the archive is positioned and then moved into the handle; a failed jump
    // releases it on return. The mutex is not recursive, so a thread must drop its handle before
    // opening another entry.
    std::unique_lock lock(m_lock);
    unz64_file_pos position{it->second.directoryOffset, it->second.entryNumber};
    if (unzGoToFilePos64(static_cast<unzFile>(m_file), &position) != UNZ_OK) return nullptr;
    return std::unique_ptr<ZipEntryHandle>(new ZipEntryHandle(std::move(lock), m_file));
}

bool Zip::ContainsEntry(LPCTSTR name) const
{
    return name && m_entries.count(vesk::Utf16ToUtf8(name)) > 0;
}

std::vector<std::string> Zip::EntriesBeginningWith(const std::string& prefix) const
{
    std::vector<std::string> names;
    // The map is sorted by name, so the matches stand side by side from lower_bound on; an empty
    // prefix yields all names.
    for (auto it = m_entries.lower_bound(prefix); it != m_entries.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        names.push_back(it->first);
    return names;
}
