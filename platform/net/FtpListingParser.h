// Reads the lines of an FTP folder listing: the machine format of MLSD and
// the LIST formats servers send in practice (Unix "ls -l" lines and DOS
// lines). A line that describes no entry (a "total" line, garbage) gives
// nothing; a listing never fails as a whole.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FtpListEntry {
    std::string name; // UTF-8, as the server sent it
    bool directory = false;
    bool link = false;        // a symbolic link (its target is unknown)
    uint64_t size = 0;
    std::time_t modified = 0; // UTC; 0 when the server gave no time
    int unixMode = -1;        // permission bits, -1 when the server gave none
};

class FtpListingParser {
public:
    // One MLSD line: "fact=value;fact=value; name".
    static std::optional<FtpListEntry> ParseMlsdLine(std::string_view line);
    // One LIST line, Unix or DOS. 'now' places a Unix date without a year
    // within the last year.
    static std::optional<FtpListEntry> ParseListLine(std::string_view line, std::time_t now);
    // A whole listing, lines ended by CR LF or LF; "." and ".." are left out.
    static std::vector<FtpListEntry> Parse(std::string_view listing, bool mlsd, std::time_t now);
    // Whether a name matches a pattern of '*' and '?' (with case).
    static bool Matches(std::string_view pattern, std::string_view name);
};
