// Script tokens held in memory, printed as an indented tree of
// "type 'string' line:column [attributes]".
#pragma once

#include "languages/java/IJavaTokenTree.h"
#include "platform/base/utf.h"

#include <memory>
#include <string>
#include <vector>

// Tokens are made first and linked afterwards. MakeToken stores each node in one flat list, and
// AddChild only records pointers between them, so a token without a parent still exists and can be
// printed by itself.
class MemoryTokenTree : public IJavaTokenTree {
public:
    struct Node {
        std::string string, type;
        int line = 0, column = 0;
        // Keeps attributes that were set to 0 apart from attributes that were not set: the first
        // prints " [0]", the second nothing.
        bool hasAttributes = false;
        int attributes = 0;
        // Not owned; the nodes list keeps these alive.
        std::vector<Node*> children;
    };

    Token MakeToken(LPCTSTR string, int lineIndex, int charIndex, LPCTSTR tokenType) override
    {
        auto node = std::make_unique<Node>();
        node->string = vesk::Utf16ToUtf8(string);
        node->type = vesk::Utf16ToUtf8(tokenType);
        node->line = lineIndex;
        node->column = charIndex;
        nodes.push_back(std::move(node));
        return nodes.back().get();
    }
    void SetAttributes(Token token, int attributes) override
    {
        static_cast<Node*>(token)->hasAttributes = true;
        static_cast<Node*>(token)->attributes = attributes;
    }
    void AddChild(Token parent, Token child) override { static_cast<Node*>(parent)->children.push_back(static_cast<Node*>(child)); }

    static std::string Print(const Node* node, int depth = 0)
    {
        std::string s = std::string(static_cast<size_t>(depth) * 2, ' ') + node->type + " '" + node->string + "' " + std::to_string(node->line) + ":" +
                        std::to_string(node->column) + (node->hasAttributes ? " [" + std::to_string(node->attributes) + "]" : "") + "\n";
        for (const Node* c : node->children) s += Print(c, depth + 1);
        return s;
    }

    std::vector<std::unique_ptr<Node>> nodes;
};
