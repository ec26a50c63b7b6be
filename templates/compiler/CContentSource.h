// One text the template parser reads: the template file itself, an included
// file, or a piece of template text captured by a call for a later use.
#pragma once

#include <map>
#include <memory>
#include <string>

class CContentSource {
public:
    std::u16string text;
    size_t pos = 0;       // reading position
    size_t lineStart = 0; // first character of the current line
    bool atStart = true;  // cleared by the first token read from plain text
    // Put in front of every generated text line while this source is read.
    std::u16string indentPrefix;
    // Contents handed to a called template, by name.
    std::map<std::u16string, std::shared_ptr<CContentSource>> named;
    std::shared_ptr<CContentSource> parent;
    std::u16string path; // empty for text and captured content
    int line = 1;

    char16_t At(size_t i) const { return i < text.size() ? text[i] : u'\0'; }
    char16_t Here() const { return At(pos); }
    bool StartsAt(size_t i, std::u16string_view what) const
    {
        return i <= text.size() && text.compare(i, what.size(), what) == 0 && i + what.size() <= text.size();
    }
};
