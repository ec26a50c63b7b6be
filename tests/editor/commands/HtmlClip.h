// "HTML Format" text as browsers put it on the clipboard: the standard
// header whose offsets point at the document and at the fragment in it.
#pragma once

#include <cstdio>
#include <string>

inline std::string HtmlClip(const std::string& before, const std::string& fragment, const std::string& after)
{
    const char* format = "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\n"
                         "StartFragment:%010d\r\nEndFragment:%010d\r\n";
    char header[200];
    // Every number has ten digits, so the header's length is known first.
    const int startHtml = std::snprintf(header, sizeof header, format, 0, 0, 0, 0);
    const int startFragment = startHtml + static_cast<int>(before.size());
    const int endFragment = startFragment + static_cast<int>(fragment.size());
    const int endHtml = endFragment + static_cast<int>(after.size());
    std::snprintf(header, sizeof header, format, startHtml, endHtml, startFragment, endFragment);
    return header + before + fragment + after;
}
