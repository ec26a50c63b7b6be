/*
 * Converts between tabs and spaces and measures indentation. The three conversions are independent
 * of each other; CompressTabs and GetIndentLevel share the white-space test, and CompressTabs also
 * reads the entire-line switch.
 */
#include "editor/lines/TabText.h"

#include "platform/base/wstring.h"

#include <string>

bool g_bOpenConversion = false;
bool g_bConvertEntireLine = false;

// A terminating 0 does not count, so scans over white space stop at the end of the text.
bool IsLineWhitespace(TCHAR ch) { return ch != 0 && iswspace(ch); }

int ExpandTabs(LPCTSTR text, int n, int tabWidth, int column, CString& result)
{
    std::u16string out;
    if (text && n > 0) {
        out.reserve(n + n / 2 + (tabWidth > 0 ? tabWidth : 0));
        for (int i = 0; i < n && text[i]; ++i) {
            // A tab width below 1 has no stops: the tab stays a tab.
            if (text[i] == u'\t' && tabWidth > 0) {
                // At column 5 with width 4 this gives 4 - 1 = 3 spaces, up to column 8; on a stop
                // it gives a full 4.
                const int spaces = tabWidth - (column % tabWidth);
                out.append(spaces, u' ');
                column += spaces;
            } else {
                out.push_back(text[i]);
                ++column;
            }
        }
    }
    result = CString(std::u16string_view(out));
    return static_cast<int>(out.size());
}

int CompressTabs(LPTSTR destination, LPCTSTR source, int tabWidth)
{
    if (!destination || !source) return 0;
    int in = 0;
    int out = 0;
    if (tabWidth >= 2 && tabWidth <= 8) {
        int counter = 0;
        while (source[in]) {
            if (!g_bConvertEntireLine && !IsLineWhitespace(source[in])) break;
            bool fill = counter % tabWidth == 0;
            // Stops at the first non-space, so it cannot read past the 0. With width 4, six spaces
            // become a tab and two spaces.
            for (int k = 0; fill && k < tabWidth; ++k) fill = source[in + k] == u' ';
            if (fill) {
                destination[out++] = u'\t';
                in += tabWidth;
                counter += tabWidth;
            } else {
                destination[out++] = source[in++];
                ++counter;
            }
        }
    }
    while (source[in]) destination[out++] = source[in++];
    destination[out] = 0;
    return out;
}

int GetIndentLevel(LPCTSTR text, int width, bool spacesMode, bool* onStop)
{
    if (onStop) *onStop = false;
    if (!text || width <= 0) return 0;
    int columns = 0;
    int count = 0;
    for (; IsLineWhitespace(text[count]); ++count) columns += text[count] == u'\t' ? width : 1;
    // Six spaces at width 4 give 1 + 1 = 2, and onStop is false.
    const int level = columns / width + (columns % width ? 1 : 0);
    if (onStop) {
        if (columns % width) *onStop = false;
        else *onStop = spacesMode ? count == level * width : count == level;
    }
    return level;
}
