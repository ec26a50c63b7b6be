// Text put into generated script code as the inside of a double-quoted
// string: a file name or template text can neither end the string early
// nor break the line it stands on.
#pragma once

#include <string>
#include <string_view>

// Backslash and double quote escaped, line breaks and other control
// characters written as escapes.
std::u16string ScriptStringText(std::u16string_view text);
// Only backslashes doubled and double quotes escaped (template text: line
// feeds are handled by the caller).
std::u16string EscapedTemplateText(std::u16string_view text);
