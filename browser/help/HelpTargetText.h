// The label and location of a help target, built from one item of an index
// file: the item's text with its references to the file's "Labels" filled
// in, and the document it names among the file's "Files" below the file's
// help path, with its anchor.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace help {

// What target building reads of one index file. The lookups answer false
// for an index that names no string.
struct TargetSource {
    std::u16string title;
    std::u16string book;     // empty when the file has none
    std::u16string helpPath; // empty when none is known
    std::function<bool(long index, std::u16string& text)> label;
    std::function<bool(long index, std::u16string& text)> file;
};

// "Book: " (when the file names a book) and the item's text, in which each
// U+0001 digits U+0002 stands for that entry of "Labels". A reference that
// names no label gives nothing; a U+0001 with no U+0002 after it is left out
// and the rest copied.
std::u16string BuildTargetLabel(const TargetSource& source, std::u16string_view text);

// The location for the item's second cell: a file number (the anchor is the
// label) or a text "<n>#<anchor>" whose anchor form the character after '#'
// gives (U+0001 a label number, U+0002 none, U+0003 the rest, U+0004 a space
// and the rest). False when the file number names no file. A help path
// containing "undefined" gives a location that says so.
bool BuildTargetLocation(const TargetSource& source, const std::variant<long, std::u16string>& second,
                         const std::u16string& label, std::u16string& location);

} // namespace help
