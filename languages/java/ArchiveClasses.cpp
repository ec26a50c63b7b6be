/*
 * Answers whether an archive or folder holds an entry, and lists an archive's classes and packages
 * for completion. Archives come from the zip cache, while folders are asked through the file
 * system. Listing either matches whole entry names by prefix or reads one level of the archive's
 * tree, and adds to the caller's map without clearing it.
 */
#include "languages/java/ArchiveClasses.h"

#include "languages/java/CManageZipCache.h"
#include "languages/java/Zip.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"

#include <sys/stat.h>

namespace {

bool EndsWith(const std::u16string& s, const std::u16string& end) { return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0; }

} // namespace

bool ArchiveContainsEntry(LPCTSTR path, LPCTSTR entryName)
{
    if (!path || !*path || !entryName) return false;
    const std::u16string p(path);
    std::u16string entry(entryName);
    const size_t dot = p.rfind(u'.');
    const std::u16string extension = dot == std::u16string::npos ? std::u16string() : p.substr(dot);
    if (extension == u".jar" || extension == u".zip") {
        Zip* zip = CManageZipCache::GetArchive(CString(path));
        if (!zip) return false;
        // One leading separator is dropped, so "/a/B.class" is looked up as "a/B.class".
        if (!entry.empty() && (entry[0] == u'\\' || entry[0] == u'/')) entry.erase(0, 1);
        return zip->ContainsEntry(entry.c_str());
    }
    std::u16string file = p;
    if (!EndsWith(file, u"\\") && !EndsWith(file, u"/")) file += u'\\';
    file += entry;
    std::string native;
    struct stat st;
    // Only a regular file counts; a folder of that name does not.
    return vesk::ResolvePath(file, native) && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void GetMatchedClasses(const Zip& archive, const std::u16string& prefix, std::map<std::u16string, int>& out, bool flat)
{
    if (flat) {
        for (const std::string& name : archive.EntriesBeginningWith(vesk::Utf16ToUtf8(prefix))) {
            std::u16string n = vesk::Utf8ToUtf16(name);
            if (!EndsWith(n, u".class")) continue;
            // "java/lang/String.class" is cut at its last dot and becomes "java.lang.String".
            n.resize(n.rfind(u'.'));
            for (char16_t& c : n)
                if (c == u'/' || c == u'\\') c = u'.';
            if (!n.empty()) out[n] = 0;
        }
        return;
    }
    std::map<std::u16string, int> children;
    archive.GetTree().ListChildren(prefix, children);
    for (const auto& [name, kind] : children) {
        (void)kind;
        // "Map$Entry.class" fails all three tests, the last because it has a dot. The children
        // come in sorted order, "Foo" before "Foo.class", so a class's 1 replaces the 0 of a
        // package with the same name.
        if (EndsWith(name, u".class") && name.find(u'$') == std::u16string::npos) out[name.substr(0, name.size() - 6)] = 1;
        else if (EndsWith(name, u".java")) out[name.substr(0, name.size() - 5)] = 1;
        else if (name.find(u'.') == std::u16string::npos) out[name] = 0;
    }
}
