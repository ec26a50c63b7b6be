/*
 * Finds compiled classes and Java sources by class name, and works back from a source file to the
 * folder its package starts in. Class searches turn a dotted name into a relative path and try it
 * in one place after another through TryClassPathEntry; a hit fills a FoundClassFile, whose Load
 * then opens the loose file or the archive entry. Source searches test folders with IsFileUnder,
 * among them a root that SourceRootFromPackage derives. In both the first hit ends the search, so
 * the order of places decides between duplicates.
 */
#include "scriptobjects/data/JavaClassLookup.h"

#include "app/shared/CodePages.h"
#include "languages/java/CClassFile.h"
#include "languages/java/CManageZipCache.h"
#include "languages/java/Zip.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/path.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "projects/IPackage.h"

#include <cwctype>
#include <fstream>
#include <iterator>

namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool EndsWith(const std::u16string& s, const std::u16string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

char16_t Fold(char16_t c)
{
    if (IsSeparator(c)) return u'/';
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
}

// Equal without case, '\' and '/' counting as one.
bool SamePathText(const std::u16string& a, size_t at, const std::u16string& b)
{
    if (at + b.size() > a.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (Fold(a[at + i]) != Fold(b[i])) return false;
    return true;
}

std::u16string Join(const std::u16string& folder, const std::u16string& relative)
{
    if (folder.empty() || IsSeparator(folder.back())) return folder + relative;
    return folder + u"/" + relative;
}

std::u16string Extension(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    const size_t dot = path.rfind(u'.');
    // A dot before the last separator belongs to a folder: "src.old/Main" has no extension. The
    // dot itself is part of the result.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
    return path.substr(dot);
}

bool IsArchive(const std::u16string& entry) { return EndsWith(entry, u".jar") || EndsWith(entry, u".zip"); }

bool ReadBytes(const std::u16string& path, std::string& bytes)
{
    std::string native;
    if (!vesk::ResolvePath(path, native)) return false;
    std::ifstream in(native, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The first `limit` bytes of a file; `whole` tells whether they are all of it.
bool ReadHead(const std::u16string& path, std::string& bytes, size_t limit, bool& whole)
{
    std::string native;
    if (!vesk::ResolvePath(path, native)) return false;
    std::ifstream in(native, std::ios::binary);
    if (!in) return false;
    bytes.resize(limit);
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // A file of exactly the limit counts as not whole, as nothing shows that it ended there; the
    // cost is one more read.
    whole = bytes.size() < limit;
    return true;
}

} // namespace

bool FileExists(const std::u16string& path)
{
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string CurrentFolder()
{
    char16_t buffer[4096];
    const DWORD length = ::GetCurrentDirectory(4096, buffer);
    // Zero means failure, and 4096 or more that the buffer was too small; both give an empty name,
    // which the searches skip.
    return length && length < 4096 ? std::u16string(buffer, length) : std::u16string();
}

bool FoundClassFile::Load(CClassFile& file) const
{
    if (!InArchive()) return EndsWith(path, u".class") && file.LoadFromFile(path.c_str());
    Zip* archive = CManageZipCache::GetArchive(CString(path.c_str()));
    return archive && file.LoadFromArchiveEntry(*archive, entry.c_str());
}

namespace {

// Scans for the package declaration before the first class or interface;
// false when the bytes ended before the scan could tell (a longer file
// must then be read whole).
bool ScanPackageDeclaration(const std::string& bytes, bool whole, std::u16string& package)
{
    package.clear();
    // Bytes count as characters; those of 0x80 and above are never white
    // space nor name characters.
    const size_t n = bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0');
    auto space = [&](size_t i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        return c < 0x80 && std::iswspace(c);
    };
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < n && space(i)) ++i;
    };
    skipSpace();
    // Each round takes one comment or one word up to white space. "package a.b;" gives "a.b", as
    // the semicolon ends the name.
    while (i < n) {
        if (bytes[i] == '/') {
            if (i + 1 < n && bytes[i + 1] == '/') {
                while (i < n && bytes[i] != '\r' && bytes[i] != '\n') ++i;
            } else if (i + 1 < n && bytes[i + 1] == '*') {
                const size_t end = bytes.find("*/", i + 2);
                i = end == std::string::npos || end >= n ? n : end + 2;
            } else {
                i += 2;
            }
            skipSpace();
            continue;
        }
        const size_t start = i;
        while (i < n && !space(i)) ++i;
        const std::string word = bytes.substr(start, i - start);
        // A word touching the end of a cut head may be only part of a longer one; the final test
        // then reports the scan as undecided, whatever was matched here.
        if (word == "class" || word == "interface") break;
        skipSpace();
        if (word == "package") {
            while (i < n) {
                const auto c = static_cast<unsigned char>(bytes[i]);
                if (c >= 0x80 || !(std::isalnum(c) || c == '$' || c == '.' || c == '_')) break;
                package += static_cast<char16_t>(c);
                ++i;
            }
            break;
        }
    }
    // Stopped by the text itself (a keyword, a name's end, a NUL), not by the end of what was read.
    return whole || i < bytes.size();
}

} // namespace

// An ending of .JAVA counts too, since the extension is folded first. False covers a wrong ending,
// an unreadable file and a source with no package alike.
bool ReadJavaPackageName(const std::u16string& path, std::u16string& package)
{
    package.clear();
    std::u16string extension = Extension(path);
    for (char16_t& c : extension) c = Fold(c);
    if (extension != u".java") return false;
    // The declaration stands near the top: the head decides for nearly every
    // file, and build scripts ask this of every source of a tree.
    constexpr size_t kHead = 8192;
    std::string bytes;
    bool whole = false;
    if (!ReadHead(path, bytes, kHead, whole)) return false;
    if (!ScanPackageDeclaration(bytes, whole, package)) {
        if (!ReadBytes(path, bytes)) return false;
        // The scan clears the name first, so a part taken from the cut head, such as "com.sam" of
        // "com.sample", does not survive.
        ScanPackageDeclaration(bytes, true, package);
    }
    return !package.empty();
}

// Strips from the folder the longest leading part of the package that it ends with. For
// com.sample.Tool in "/src/com/sample" the tail "com/sample" starts at 5, leaving "/src/" and then
// "/src". In "/src/com" the full package does not fit, so it is cut to "com" and gives "/src"
// again. With no match the root is the folder as given; a folder that is all package, as "com"
// alone, leaves an empty root and false.
bool SourceRootFromPackage(const std::u16string& className, const std::u16string& folderText, std::u16string& root)
{
    root = folderText;
    std::u16string packagePath = className;
    for (char16_t& c : packagePath)
        if (c == u'.') c = u'/';
    const size_t last = packagePath.find_last_of(u"\\/");
    if (last == std::u16string::npos) return !root.empty();
    packagePath.resize(last);
    // Trailing separators would shift the comparison of the tail, so they go first; a lone "/" is
    // kept.
    std::u16string folder = folderText;
    while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
    for (;;) {
        const size_t at = folder.size() >= packagePath.size() ? folder.size() - packagePath.size() : std::u16string::npos;
        // Only whole folder names match: "xcom" does not end in "com".
        if (!packagePath.empty() && at != std::u16string::npos && (at == 0 || IsSeparator(folder[at - 1])) &&
            SamePathText(folder, at, packagePath)) {
            root = folder.substr(0, at);
            if (root.size() > 1 && IsSeparator(root.back())) root.pop_back();
            break;
        }
        const size_t cut = packagePath.find_last_of(u"\\/");
        if (cut == std::u16string::npos) break;
        packagePath.resize(cut);
    }
    return !root.empty();
}

// An entry is an archive or a folder, by its ending. The found record is written only on a hit, so
// a search can go on to the next entry with the same record.
bool TryClassPathEntry(const std::u16string& entry, const std::u16string& relativeName, FoundClassFile& found)
{
    if (entry.empty()) return false;
    if (IsArchive(entry)) {
        Zip* archive = CManageZipCache::GetArchive(CString(entry.c_str()));
        if (!archive || !archive->ContainsEntry(relativeName.c_str())) return false;
        found.path = entry;
        found.entry = relativeName;
        return true;
    }
    const std::u16string candidate = Join(entry, relativeName);
    if (!FileExists(candidate)) return false;
    found.path = candidate;
    // Emptied so that an archive entry from an earlier hit does not stay beside the loose file's
    // path.
    found.entry.clear();
    return true;
}

std::vector<ProjectPackagePaths> OpenProjectPackagePaths()
{
    std::vector<ProjectPackagePaths> paths;
    CWorkspaceDoc* project = g_currentProject;
    if (!project) return paths;
    for (int i = 0; i < project->GetPackageCount(); ++i)
        if (auto* package = dynamic_cast<IPackage*>(project->GetPackage(i)))
            paths.push_back({std::u16string(package->GetSubdirectoryPath().View()),
                             std::u16string(package->GetSourcePath().View()),
                             std::u16string(package->GetDestinationPath().View())});
    return paths;
}

// Tries the caller's first entry, the current folder, the project's destination folders and then
// the class path. "a.Outer$Inner" is sought as "a/Outer$Inner.class", since only dots become
// separators.
bool FindClassFile(const std::u16string& className, const JavaFolderList& classPath, const std::u16string& firstEntry,
                   FoundClassFile& found)
{
    std::u16string relative = className;
    for (char16_t& c : relative)
        if (c == u'.') c = u'/';
    relative += u".class";
    if (TryClassPathEntry(firstEntry, relative, found)) return true;
    if (TryClassPathEntry(CurrentFolder(), relative, found)) return true;
    for (const ProjectPackagePaths& package : OpenProjectPackagePaths())
        if (TryClassPathEntry(package.destination, relative, found)) return true;
    for (const std::u16string& entry : classPath)
        if (TryClassPathEntry(entry, relative, found)) return true;
    return false;
}

// Turns "com/sample/Tool.class" into "com.sample.Tool". The path has to be relative to the root of
// the packages, as a leading separator would become a leading dot.
std::u16string ClassNameFromPath(const std::u16string& path)
{
    std::u16string name = path.substr(0, path.rfind(u'.'));
    for (char16_t& c : name)
        if (IsSeparator(c)) c = u'.';
    return name;
}

bool IsAllWhiteSpace(const std::u16string& text)
{
    for (char16_t c : text)
        if (!std::iswspace(static_cast<wint_t>(c))) return false;
    return true;
}

bool IsFileUnder(const std::u16string& folder, const std::u16string& relative, std::u16string* full)
{
    if (folder.empty()) return false;
    const std::u16string candidate = Join(folder, relative);
    if (!FileExists(candidate)) return false;
    if (full) *full = candidate;
    return true;
}

// The title is a top-level class name and must end where the name's first "$" or, failing that,
// its last dot stands. For "Tool", "Tool.class" and "Tool$1.class" match at 4, while
// "Toolbox.class" has its dot at 7 and does not. The extension itself is not checked.
bool IsClassOrInnerClassFile(const std::u16string& path, const std::u16string& title)
{
    const size_t slash = path.find_last_of(u"\\/");
    const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    if (name.compare(0, title.size(), title) != 0) return false;
    const size_t dollar = name.find(u'$');
    if (dollar != std::u16string::npos) return dollar == title.size();
    const size_t dot = name.rfind(u'.');
    return dot == title.size();
}

// With the cut, "a.Outer$Inner" gives "a/Outer.java", the file that holds the inner class; without
// it the "$" stays in the name.
std::u16string ClassSourcePath(const std::u16string& className, bool cutAtDollar)
{
    std::u16string path = cutAtDollar ? className.substr(0, className.find(u'$')) : className;
    for (char16_t& c : path)
        if (c == u'.') c = u'/';
    return path + u".java";
}

// Puts the package root before the file's own folder: "/src/a/b/T.java" declaring a.b gives "/src"
// and then "/src/a/b". A file with no package found adds only its folder.
JavaFolderList BuildSourcePathList(const std::u16string& file)
{
    JavaFolderList list;
    const size_t slash = file.find_last_of(u"\\/");
    const std::u16string folder = slash == std::u16string::npos ? file : file.substr(0, slash);
    std::u16string package, root;
    // The package stands for a class in it: its whole path is the package path.
    if (!file.empty() && ReadJavaPackageName(file, package) && SourceRootFromPackage(package + u".X", folder, root) &&
        root != folder)
        list.push_back(root);
    if (!folder.empty()) list.push_back(folder);
    for (const ProjectPackagePaths& package : OpenProjectPackagePaths()) {
        list.push_back(package.subdirectory);
        list.push_back(package.source);
    }
    return list;
}

// Looks in the current folder, the root derived from it, the project's folders, then the two given
// lists. For a.T with "/src/a" current, "/src/a/a/T.java" is tried first and then "/src/a/T.java"
// from the root "/src".
bool FindSourceFile(const std::u16string& className, const JavaFolderList& sources, const JavaFolderList& more,
                    std::u16string& path)
{
    path.clear();
    const std::u16string relative = ClassSourcePath(className, true);
    const std::u16string current = CurrentFolder();
    std::u16string root;
    // The result can be ignored: a root left empty is refused by IsFileUnder.
    SourceRootFromPackage(className, current, root);
    JavaFolderList folders{current, root};
    for (const ProjectPackagePaths& package : OpenProjectPackagePaths()) {
        folders.push_back(package.subdirectory);
        folders.push_back(package.source);
    }
    folders.insert(folders.end(), sources.begin(), sources.end());
    folders.insert(folders.end(), more.begin(), more.end());
    for (const std::u16string& folder : folders)
        if (IsFileUnder(folder, relative, &path)) return true;
    return false;
}

// The file is read whole before it is converted, and the text keeps its old content when the file
// cannot be read.
bool ReadSourceText(const std::u16string& path, std::u16string& text)
{
    std::string bytes;
    if (!ReadBytes(path, bytes)) return false;
    text = std::u16string(MultiByteToNewWide(bytes.data(), static_cast<int>(bytes.size())).View());
    return true;
}
