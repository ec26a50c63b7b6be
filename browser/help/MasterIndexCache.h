// The merged keyword order kept between runs: a file of little-endian
// words, the header word 0xFFFF0001, the entries, and a closing 0 (exactly
// 4 x (entries + 2) bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MasterIndexCache {
public:
    // Reads the order when the file holds exactly the header, one entry for
    // every keyword of the loaded files (keywordCounts[f - 1] keywords for
    // file number f), each named once, and the closing word. False for
    // anything else, `order` then empty.
    static bool Read(const std::string& path, const std::vector<uint32_t>& keywordCounts, std::vector<uint32_t>& order);
    // Writes the order into a temporary file beside the path that then
    // takes its place: a failure never leaves half a file. False on failure.
    static bool Write(const std::string& path, const std::vector<uint32_t>& order);
};
