/*
 * Turns a numeric compile status into a fixed text with a single switch. The pointers lead to
 * string literals, so the caller must not free them.
 */
#include "editor/search/RegexStatusTexts.h"

const char16_t* RegexStatusText(int status)
{
    switch (status) {
    case 2: return u"Invalid regular expression";
    case 3: return u"Invalid collation character";
    case 4: return u"Invalid character class name";
    case 5: return u"Trailing backslash";
    case 6: return u"Invalid back reference";
    case 7: return u"Unmatched [ or [^";
    case 8: return u"Unmatched ( or \\(";
    case 9: return u"Unmatched \\{";
    case 10: return u"Invalid content of \\{\\}";
    case 11: return u"Invalid range end";
    case 12: return u"Memory exhausted";
    case 13: return u"Invalid preceding regular expression";
    case 14: return u"Premature end of regular expression";
    case 15: return u"Regular expression too big";
    // 17 and -1 share one text; 0, 1 and 16 have no case and get the unknown text.
    case 17:
    case -1: return u"Empty expression";
    default: return u"Unknown error";
    }
}
