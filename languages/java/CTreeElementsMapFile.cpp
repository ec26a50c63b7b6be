/*
 * Builds a tree from entry names and looks up directories in it. A null child marks a file and a
 * non-null child a directory, and both adding and listing rest on that difference.
 */
#include "languages/java/CTreeElementsMapFile.h"

// Empty components are dropped, so "/a//b" gives "a" and "b".
std::vector<std::u16string> CTreeElementsMapFile::Split(const std::u16string& path)
{
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : path) {
        if (c == u'/' || c == u'\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            // A moved-from string has no specified content, so it is emptied before reuse.
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

void CTreeElementsMapFile::AddPath(const std::u16string& name)
{
    if (name.empty() || name.back() == u'/') return;
    const std::vector<std::u16string> parts = Split(name);
    if (parts.empty()) return;
    CTreeElementsMapFile* node = this;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto& child = node->Children[parts[i]];
        // Also turns a name first added as a file into a directory when a later path leads through
        // it.
        if (!child) child = std::make_unique<CTreeElementsMapFile>(parts[i]);
        node = child.get();
    }
    // emplace leaves an existing key alone, so a directory of that name keeps its subtree.
    node->Children.emplace(parts.back(), nullptr);
}

const CTreeElementsMapFile* CTreeElementsMapFile::FindNode(const std::vector<std::u16string>& components) const
{
    const CTreeElementsMapFile* node = this;
    for (const std::u16string& c : components) {
        auto it = node->Children.find(c);
        if (it == node->Children.end() || !it->second) return nullptr;
        node = it->second.get();
    }
    // With no components this is the tree itself.
    return node;
}

// An empty path lists the top level. Entries are added to out without clearing it, so the results
// of several trees can be merged; for a shared key the last call wins.
void CTreeElementsMapFile::ListChildren(const std::u16string& path, std::map<std::u16string, int>& out) const
{
    const CTreeElementsMapFile* node = FindNode(Split(path));
    if (!node) return;
    for (const auto& [key, child] : node->Children) out[key] = child ? 0 : 1;
}
