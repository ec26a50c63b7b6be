// Where Java classes and their files lie, for the Java script object: the
// package a source file declares, the root of a source tree, a class's class
// file on a class path (folders and .jar/.zip archives) and its source file
// on source folders. Paths may use '\' or '/'; what is built uses '/'.
#pragma once

#include <string>
#include <vector>

class CClassFile;

using JavaFolderList = std::vector<std::u16string>;

// A class file found on a class path: a file, or an entry of an archive.
struct FoundClassFile {
    std::u16string path;  // the file, or the archive
    std::u16string entry; // the archive's entry ("com/acme/Tool.class"); empty for a file
    bool InArchive() const { return !entry.empty(); }
    // Reads the class; false when it does not load.
    bool Load(CClassFile& file) const;
};

// The package a ".java" file declares before its first class or interface
// (comments skipped); false when it declares none or cannot be read.
bool ReadJavaPackageName(const std::u16string& path, std::u16string& package);
// The root of the source tree whose folder `folder` holds the class: the
// folder without the longest package path it ends in (whole names only,
// without case). The folder itself when it ends in none; false when empty.
bool SourceRootFromPackage(const std::u16string& className, const std::u16string& folder, std::u16string& root);
// The class-file name of a class relative to a class path entry in it.
bool TryClassPathEntry(const std::u16string& entry, const std::u16string& relativeName, FoundClassFile& found);
// The folders of the open project's packages, in project order (none
// without a project).
struct ProjectPackagePaths {
    std::u16string subdirectory, source, destination;
};
std::vector<ProjectPackagePaths> OpenProjectPackagePaths();
// The class file of a dotted class name: the first entry (when given), the
// current folder, the destination folder of each package of the open
// project, then the class path in order.
bool FindClassFile(const std::u16string& className, const JavaFolderList& classPath, const std::u16string& firstEntry,
                   FoundClassFile& found);
// "com/acme/Tool.class" gives "com.acme.Tool".
std::u16string ClassNameFromPath(const std::u16string& path);
bool IsAllWhiteSpace(const std::u16string& text);
// folder + separator + relative when that file exists (empty folders never match).
bool IsFileUnder(const std::u16string& folder, const std::u16string& relative, std::u16string* full = nullptr);
// Whether the file named by path is the class `title` or one of its inner
// classes (Tool.class and Tool$Part.class for Tool, not Tools.class).
bool IsClassOrInnerClassFile(const std::u16string& path, const std::u16string& title);
// The source-relative path of a dotted class name ("com/acme/Tool.java"),
// cut at its first '$' when asked.
std::u16string ClassSourcePath(const std::u16string& className, bool cutAtDollar);
// The default source folders of a file: the root of its source tree (from
// the package it declares), its own folder, then the class root and the
// source folder of each package of the open project.
JavaFolderList BuildSourcePathList(const std::u16string& file);
// The source file of a class: the current folder, the source root the class
// name gives there, the class root and source folder of each package of
// the open project, then each folder of both lists; false when none holds it.
bool FindSourceFile(const std::u16string& className, const JavaFolderList& sources, const JavaFolderList& more,
                    std::u16string& path);
// A file's bytes in the program's default code page; false when unreadable.
bool ReadSourceText(const std::u16string& path, std::u16string& text);
bool FileExists(const std::u16string& path);
std::u16string CurrentFolder();
