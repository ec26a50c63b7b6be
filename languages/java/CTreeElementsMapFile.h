// A tree of path components: each key is one component, its value the
// subtree of a directory or none for a file. Archives keep their entry names
// in one to list the classes and packages of a package.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class CTreeElementsMapFile {
public:
    explicit CTreeElementsMapFile(std::u16string name = u"Embedded Member") : Name(std::move(name)) {}

    // Adds a file's components ("\" and "/" separate them); a name ending in "/" adds nothing.
    void AddPath(const std::u16string& name);
    // The tree of the last component, or null when one is missing or names a file.
    const CTreeElementsMapFile* FindNode(const std::vector<std::u16string>& components) const;
    // For each key below path: 0 for a subtree (a package), 1 for a file.
    void ListChildren(const std::u16string& path, std::map<std::u16string, int>& out) const;
    void DeleteTree() { Children.clear(); }

    static std::vector<std::u16string> Split(const std::u16string& path);

    std::u16string Name;
    std::map<std::u16string, std::unique_ptr<CTreeElementsMapFile>> Children;
};
