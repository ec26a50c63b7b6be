// What the Java type resolvers share: the source and class paths, the
// package and imports of the text being parsed, and the lookups of type
// names and type files on those paths. The classes a lookup has already
// passed through are kept, so superclass cycles end.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

using JavaPathList = std::vector<std::u16string>;

class JavaTypePaths {
public:
    JavaTypePaths(JavaPathList sourcePaths, JavaPathList classPaths) : SourcePaths(std::move(sourcePaths)), ClassPaths(std::move(classPaths)) {}

    // A file of the relative path ("p/q/C.java") on the source paths, else its
    // class on the class paths; the archive's path for an archive; "" when none.
    std::u16string FindFileOnPaths(const std::u16string& relative) const;
    // The file of a type name through the imports.
    std::u16string FindTypeFile(const std::u16string& typeName) const;
    // The full name of a type text (cut at "["); false, with the cut name, when nothing resolves it.
    bool ResolveTypeName(const std::u16string& text, std::u16string& fullName) const;

    void SetPackage(const std::u16string& name) { Package = name; }
    void AddImport(const std::u16string& name) { Imports.push_back(name); }
    void AddImportOnDemand(const std::u16string& package);

    static std::u16string TypePath(const std::u16string& dottedName);

    JavaPathList SourcePaths, ClassPaths;
    JavaPathList ImportsOnDemand{u"java.lang"};
    JavaPathList Imports;
    std::u16string Package;
    // Source files whose name differs from the wanted one in case are accepted.
    bool AnyCase = false;
    // The classes declared in the text (the variable resolver's), tried first.
    const JavaPathList* FileClasses = nullptr;
};

// The classes one lookup has passed through (shared by the sinks it makes).
using JavaVisitedClasses = std::shared_ptr<std::set<std::u16string>>;

// The type of member `wanted` of class className, from the file at path (a
// source file, a class file, or an archive holding the class). Answers
// whether the member was found.
bool ParseFileForField(const std::u16string& path, const JavaTypePaths& paths, const std::u16string& className, const std::u16string& wanted,
                       const JavaVisitedClasses& visited, std::u16string& type, int& wantedIsType, int& isMethod);
