// The name of a tag as scripts see it, read from the tag's text: "%" with
// the '=', '?', '@' after "<%"; "?" with letters and digits after "<?"; "!"
// with letters, digits, '!' and '-' after "<!"; otherwise an optional "/"
// and a name of letters, digits and - . : ; _. Empty unless the text begins
// with '<'.
#pragma once

#include <string>

std::u16string MarkupTagName(const std::u16string& tagText);
