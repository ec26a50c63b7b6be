/*
 * Finds the file that defines a Java type and reads the type of one of its members. Names are
 * turned into relative paths, which FindFileOnPaths tries in the source folders before the class
 * folders and archives. FindTypeFile and ResolveTypeName run that search with the imports of the
 * current text, one for a file and the other for a full name. ParseFileForField then reads the
 * file as a class file or as source, handing its paths and visited set on to the source parser.
 */
#include "languages/java/JavaTypePaths.h"

#include "languages/java/ArchiveClasses.h"
#include "languages/java/CClassFile.h"
#include "languages/java/CManageZipCache.h"
#include "languages/java/JavaParseForField.h"
#include "languages/java/Zip.h"
#include "app/shared/CodePages.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"

#include <fstream>
#include <sys/stat.h>

namespace {

bool EndsWith(const std::u16string& s, const std::u16string& end) { return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0; }

std::u16string Join(const std::u16string& folder, const std::u16string& relative)
{
    if (EndsWith(folder, u"\\") || EndsWith(folder, u"/")) return folder + relative;
    return folder + u"\\" + relative;
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Whether the file exists; unless anyCase, only when spelled on disk as in the candidate.
bool FileThere(const std::u16string& candidate, bool anyCase)
{
    std::string native;
    struct stat st;
    // The regular-file test keeps a folder of the same name from counting as a match.
    if (!vesk::ResolvePath(candidate, native) || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (anyCase) return true;
    // Both separators can occur: Join adds a backslash, while TypePath produces forward slashes.
    std::u16string name = candidate.substr(candidate.find_last_of(u"\\/") == std::u16string::npos ? 0 : candidate.find_last_of(u"\\/") + 1);
    // Compares only the file name, so "list.java" does not match "List.java" on disk, but the case
    // of the folders is not checked.
    return BaseName(native) == vesk::Utf16ToUtf8(name);
}

bool IsArchive(const std::u16string& path) { return EndsWith(path, u".jar") || EndsWith(path, u".zip"); }

std::u16string LastPart(const std::u16string& name)
{
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(dot + 1);
}

} // namespace

// "java.util.Map" becomes "java/util/Map.java". A nested type is treated alike, so "Outer.Inner"
// gives "Outer/Inner.java".
std::u16string JavaTypePaths::TypePath(const std::u16string& dottedName)
{
    std::u16string path = dottedName;
    for (char16_t& c : path)
        if (c == u'.') c = u'/';
    return path + u".java";
}

void JavaTypePaths::AddImportOnDemand(const std::u16string& package)
{
    for (const auto& p : ImportsOnDemand)
        if (p == package) return;
    ImportsOnDemand.push_back(package);
}

std::u16string JavaTypePaths::FindFileOnPaths(const std::u16string& relative) const
{
    for (const auto& folder : SourcePaths) {
        const std::u16string candidate = Join(folder, relative);
        if (FileThere(candidate, AnyCase)) return candidate;
    }
    // The dots of the name are slashes by now, so the first ".java" is the suffix: "a/X.java"
    // gives "a/X.class".
    std::u16string classPath = relative.substr(0, relative.find(u".java")) + u".class";
    for (const auto& entry : ClassPaths) {
        if (EndsWith(entry, u"jar") || EndsWith(entry, u"zip")) {
            // Returns the archive itself, not the entry; ParseFileForField rebuilds the entry name
            // from the class name.
            if (ArchiveContainsEntry(entry.c_str(), classPath.c_str())) return entry;
            continue;
        }
        const std::u16string candidate = Join(entry, classPath);
        if (FileThere(candidate, AnyCase)) return candidate;
    }
    return {};
}

std::u16string JavaTypePaths::FindTypeFile(const std::u16string& typeName) const
{
    // A dotted name is taken as complete and the imports are not consulted.
    if (typeName.find(u'.') != std::u16string::npos) return FindFileOnPaths(TypePath(typeName));
    for (const auto& import : Imports)
        if (LastPart(import) == typeName) return FindFileOnPaths(TypePath(import));
    // Reached only when no single import names the type: a matching import returns its result even
    // if no file was found.
    for (const auto& package : ImportsOnDemand) {
        std::u16string found = FindFileOnPaths(TypePath(package + u"." + typeName));
        if (!found.empty()) return found;
    }
    // Last try: a file directly at the root of a path entry.
    return FindFileOnPaths(typeName + u".java");
}

bool JavaTypePaths::ResolveTypeName(const std::u16string& text, std::u16string& fullName) const
{
    const std::u16string name = text.substr(0, text.find(u'['));
    // Set before any check, so the caller gets the bare name even when the result is false. Array
    // brackets are dropped: "String[][]" gives "String".
    fullName = name;
    if (name.empty()) return false;
    // Accepted without looking for a file.
    if (name.find(u'.') != std::u16string::npos) return true;
    if (!Package.empty()) {
        const std::u16string qualified = Package + u"." + name;
        // Classes declared in the current text count even if no file for them is on the paths.
        // FileClasses may be null.
        if (FileClasses)
            for (const auto& c : *FileClasses)
                if (c == qualified) return fullName = qualified, true;
        if (!FindFileOnPaths(TypePath(qualified)).empty()) return fullName = qualified, true;
    } else if (!FindFileOnPaths(name + u".java").empty()) {
        return true;
    }
    // An import is believed by its last part alone, while an on-demand package below must really
    // have the file.
    for (const auto& import : Imports)
        if (LastPart(import) == name) return fullName = import, true;
    for (const auto& package : ImportsOnDemand)
        if (!FindFileOnPaths(TypePath(package + u"." + name)).empty()) return fullName = package + u"." + name, true;
    return false;
}

bool ParseFileForField(const std::u16string& path, const JavaTypePaths& paths, const std::u16string& className, const std::u16string& wanted,
                       const JavaVisitedClasses& visited, std::u16string& type, int& wantedIsType, int& isMethod)
{
    if (path.empty()) return false;
    // One class once per lookup: a superclass cycle ends here.
    if (visited && !visited->insert(className).second) return false;
    if (IsArchive(path) || EndsWith(path, u".class")) {
        CClassFile file;
        if (IsArchive(path)) {
            // The archive comes from the cache and is not released here.
            Zip* zip = CManageZipCache::GetArchive(CString(path.c_str()));
            if (!zip) return false;
            // className must be the full dotted name, since entries are stored by package path:
            // "a.b.X" gives "a/b/X.class".
            std::u16string entry = className;
            for (char16_t& c : entry)
                if (c == u'.') c = u'/';
            if (!file.LoadFromArchiveEntry(*zip, (entry + u".class").c_str())) return false;
        } else if (!file.LoadFromFile(path.c_str())) {
            return false;
        }
        if (!file.FindMemberType(wanted.c_str(), type, isMethod)) return false;
        std::u16string ignored;
        // Only the yes or no matters here: whether the wanted name could also be read as a type.
        wantedIsType = paths.ResolveTypeName(wanted, ignored) ? 1 : 0;
        return true;
    }
    std::string native;
    if (!vesk::ResolvePath(path, native)) return false;
    std::ifstream in(native, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Source files are read in the program's default code page.
    const CString text = MultiByteToNewWide(bytes.data(), static_cast<int>(bytes.size()));
    JavaParseForField finder(paths, std::u16string(text.View()), wanted, className, visited);
    ParseJavaSource(finder);
    int notFound = 1;
    type = finder.GetResolvedType(wantedIsType, notFound, isMethod);
    // A non-empty type counts as success even when notFound is still set.
    return !notFound || !type.empty();
}
