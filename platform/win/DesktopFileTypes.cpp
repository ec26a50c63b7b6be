/*
 * Looks up the MIME type of a file extension and enters a program in the user's application list
 * for given types. Both jobs search the same folders, the user's data home and then the system
 * ones, and read the files afresh on each call. Registration first makes sure that a desktop entry
 * exists, then edits mimeapps.list in memory and swaps the new file in by a rename. The variant
 * for the running program only finds its own executable and hands over to the general one.
 */
#include "platform/win/DesktopFileTypes.h"

#include "platform/base/environment.h"
#include "platform/base/shellfolders.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fnmatch.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace vesk {

namespace {

namespace fs = std::filesystem;

// The data folders the desktop reads, the user's own first.
std::vector<std::string> DataFolders()
{
    std::vector<std::string> dirs{DataHome()};
    std::string list = "/usr/local/share:/usr/share";
    // An empty variable counts as unset. Relative and empty parts are dropped below, so "/a::b:/c"
    // adds /a and /c.
    if (const auto env = GetEnv("XDG_DATA_DIRS"); env && !env->empty()) list = *env;
    std::stringstream in(list);
    for (std::string d; std::getline(in, d, ':');)
        if (!d.empty() && d[0] == '/') dirs.push_back(d);
    return dirs;
}

std::string Lower(std::string s)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // of UTF-8 text can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Text of blanks alone gives an empty string. The carriage return is included so that lines with
// CRLF endings compare equal.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

} // namespace

std::string MimeTypeOfExtension(const std::string& extension)
{
    std::string ext = extension;
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (ext.empty()) return {};
    const std::string pattern = "*." + Lower(ext);
    // A file of the extension, for the globs with wildcards of their own
    // ("*.*-template"); they count only where no "*.<extension>" glob does,
    // as the desktop matches them.
    const std::string sample = "x." + Lower(ext);
    // globs2 lines: weight:type:pattern[:flags]; the heaviest match wins,
    // the first folder's among equals.
    std::string best, bestWild;
    // Starting at -1 lets a glob of weight 0 win when nothing else matches.
    int bestWeight = -1, bestWildWeight = -1;
    for (const auto& dir : DataFolders()) {
        std::ifstream in(dir + "/mime/globs2");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::stringstream fields(line);
            std::string weight, type, glob;
            if (!std::getline(fields, weight, ':') || !std::getline(fields, type, ':') || !std::getline(fields, glob, ':'))
                continue;
            const int w = std::atoi(weight.c_str());
            const std::string lower = Lower(glob);
            if (lower == pattern) {
                if (w > bestWeight) {
                    bestWeight = w;
                    best = type;
                }
                continue;
            }
            // The search starts at index 1 to pass over the leading star. "*.pxv" therefore
            // doesn't count as wild, while "*.*-template" does and matches the sample
            // "x.pxv-template".
            const bool wild = lower.find_first_of("*?[", 1) != std::string::npos;
            if (wild && w > bestWildWeight && ::fnmatch(lower.c_str(), sample.c_str(), 0) == 0) {
                bestWildWeight = w;
                bestWild = type;
            }
        }
    }
    return best.empty() ? bestWild : best;
}

bool OfferForMimeTypes(const std::vector<std::string>& types, const std::string& entry, const std::string& name,
                       const std::string& executable)
{
    const fs::path apps = fs::path(DataHome()) / "applications";
    std::error_code ec;
    fs::create_directories(apps, ec);
    if (ec) return false;
    bool ok = true;

    // The desktop must know the entry to start the program with.
    bool known = false;
    // Errors go into ec and count as not found. An entry present in any folder is left as it is,
    // even if it names another executable.
    for (const auto& dir : DataFolders())
        if (fs::exists(fs::path(dir) / "applications" / entry, ec)) known = true;
    if (!known) {
        std::ofstream out(apps / entry);
        // The quotes keep a path with spaces together as one argument, and NoDisplay hides the
        // entry from menus while it can still open files.
        out << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=\"" << executable
            << "\" %f\nIcon=veskpro\nTerminal=false\nCategories=Development;IDE;TextEditor;\nNoDisplay=true\nMimeType=";
        for (const auto& t : types) out << t << ';';
        out << '\n';
        ok = ok && out.good();
    }

    // The user's list: every line kept in its place; the entry joins the
    // end of each type's list in [Added Associations], once.
    const fs::path listPath = apps / "mimeapps.list";
    std::vector<std::string> lines;
    {
        std::ifstream in(listPath);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    auto section = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return Trim(l) == "[Added Associations]"; });
    if (section == lines.end()) {
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.emplace_back("[Added Associations]");
        // Adding lines may reallocate the vector, so the iterator has to be taken anew.
        section = lines.end() - 1;
    }
    // Positions are kept as indexes because the inserts below would invalidate iterators.
    size_t start = static_cast<size_t>(section - lines.begin()) + 1;
    size_t end = start;
    while (end < lines.size() && !(Trim(lines[end]).size() > 1 && Trim(lines[end])[0] == '[')) ++end;
    bool changed = false;
    for (const auto& type : types) {
        bool found = false;
        for (size_t i = start; i < end; ++i) {
            const auto eq = lines[i].find('=');
            if (eq == std::string::npos || Trim(lines[i].substr(0, eq)) != type) continue;
            found = true;
            std::string value = Trim(lines[i].substr(eq + 1));
            std::stringstream items(value);
            bool listed = false;
            for (std::string item; std::getline(items, item, ';');)
                if (Trim(item) == entry) listed = true;
            if (!listed) {
                // A missing final semicolon is added first: "text/x=a.desktop" becomes
                // "text/x=a.desktop;veskpro.desktop;".
                if (!value.empty() && value.back() != ';') value += ';';
                lines[i] = type + "=" + value + entry + ";";
                changed = true;
            }
            break;
        }
        if (!found) {
            // After the section's last entry, before any blank lines closing it.
            size_t at = end;
            while (at > start && Trim(lines[at - 1]).empty()) --at;
            lines.insert(lines.begin() + static_cast<long>(at), type + "=" + entry + ";");
            // The section has grown by one line. Keeping end in step lets a type that occurs twice
            // in types find the line just added.
            ++end;
            changed = true;
        }
    }
    if (!changed) return ok;
    // The new list is written beside the old one, so the rename replaces it within one folder and
    // readers never see it half written. The inner scope closes the stream before the rename.
    const fs::path temp = listPath.string() + ".new";
    {
        std::ofstream out(temp);
        for (const auto& l : lines) out << l << '\n';
        if (!out.good()) return false;
    }
    fs::rename(temp, listPath, ec);
    return ok && !ec;
}

bool OfferThisProgramForMimeTypes(const std::vector<std::string>& types, const std::string& name)
{
    char exe[4096];
    // readlink adds no terminator, so the string is built from the returned length. On failure the
    // bare name is used and left to the search path.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    return OfferForMimeTypes(types, "veskpro.desktop", name,
                             n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("veskpro"));
}

} // namespace vesk
