// A class view held in memory: items with their image and line, printed
// as an indented outline. It can stop the "worker" after some messages.
#pragma once

#include "languages/java/IJavaClassView.h"
#include "platform/base/utf.h"

#include <memory>
#include <string>
#include <vector>

// Items handed out are plain Node pointers that the view owns through the tree under root, so they
// are valid only as long as the view itself.
class MemoryClassView : public IJavaClassView {
public:
    struct Node {
        std::string text;
        int image = -1;
        int line = 0;
        // Held by pointer so that a node keeps its address when its parent's list grows; callers
        // hold that address as an Item.
        std::vector<std::unique_ptr<Node>> children;
    };

    explicit MemoryClassView(bool packages = false) : m_packages(packages) {}

    bool ShowsPackages() override { return m_packages; }
    // An empty package name stands for the root. Otherwise the package is looked up among the
    // root's children by name and image -2, so a class of the same name is not mistaken for it.
    Item PackageItem(LPCTSTR package) override
    {
        if (!*package) return &root;
        const std::string name = vesk::Utf16ToUtf8(package);
        for (auto& c : root.children)
            if (c->text == name && c->image == -2) return c.get();
        return Add(&root, name, -2, 0);
    }
    // A child with the same name is updated in place, whatever its image was, so adding a member
    // twice leaves one item with the later image and line. AddTreeItem appends without looking.
    Item AddMemberItem(LPCTSTR name, int image, Item parent, int line) override
    {
        Node* p = static_cast<Node*>(parent);
        for (auto& c : p->children)
            if (c->text == vesk::Utf16ToUtf8(name)) {
                c->image = image;
                c->line = line;
                return c.get();
            }
        return Add(p, vesk::Utf16ToUtf8(name), image, line);
    }
    Item AddTreeItem(LPCTSTR text, int image, Item parent, int line) override { return Add(static_cast<Node*>(parent), vesk::Utf16ToUtf8(text), image, line); }
    Item AddGroupItem(LPCTSTR text, Item parent) override { return Add(static_cast<Node*>(parent), vesk::Utf16ToUtf8(text), -1, 0); }
    // With stopAfter at 3, the first three calls return true and the fourth returns false.
    bool PumpMessages() override { return ++pumped <= stopAfter; }

    // "text image line" per item, two spaces of indentation per level.
    std::string Outline() const
    {
        std::string s;
        Print(root, 0, s);
        return s;
    }

    Node root;
    int pumped = 0;
    int stopAfter = 1 << 30;

private:
    Node* Add(Node* parent, const std::string& text, int image, int line)
    {
        auto node = std::make_unique<Node>();
        node->text = text;
        node->image = image;
        node->line = line;
        parent->children.push_back(std::move(node));
        return parent->children.back().get();
    }
    // Prints the children of the node but not the node itself, so the root leaves no line and its
    // children start at depth 0.
    static void Print(const Node& node, int depth, std::string& s)
    {
        for (const auto& c : node.children) {
            s += std::string(static_cast<size_t>(depth) * 2, ' ') + c->text + " " + std::to_string(c->image) + " " + std::to_string(c->line) + "\n";
            Print(*c, depth + 1, s);
        }
    }
    bool m_packages;
};
