// Solution files written byte for byte from their layout: builds whose
// settings are their own property objects, the values (none here) and the
// target configuration. Class and object numbers run through the whole file,
// as the archive gives them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace solution_bytes {

// The start-up script that registers the "Java" build type the solutions of
// these checks use.
inline std::string JavaBuildTypeStartupScript()
{
    return "!!script\n"
           "function OnNotify() {\n"
           "  Application.addBuildType('Java', '*.java', '*.class', '', '', '', 'java', 'Compiles',\n"
           "      0x6000000);\n"
           "}\n"
           "!!/script\n";
}

using Bytes = std::string;

inline Bytes U16(int v) { return Bytes{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
inline Bytes U32(int v) { return U16(v & 0xFFFF) + U16((v >> 16) & 0xFFFF); }

// An archive string of ASCII text in its wide form.
inline Bytes Str(const std::string& text)
{
    Bytes out = "\xFF\xFE\xFF";
    if (text.size() < 255) {
        out += static_cast<char>(text.size());
    } else {
        out += "\xFF" + U16(static_cast<int>(text.size()));
    }
    for (char c : text) out += Bytes{c, '\0'};
    return out;
}

struct Build {
    std::string type;
    std::vector<std::pair<std::string, std::string>> settings; // subkey ("build\\buildName"), text
    std::vector<std::string> excluded;
};

class SolutionWriter {
public:
    Bytes File(const std::vector<Build>& builds, const std::string& configuration, int buildSchema = 1)
    {
        Bytes out = U32(static_cast<int>(builds.size()));
        for (const Build& build : builds) {
            out += Class("CXBuild", buildSchema, buildClass_);
            out += Str(build.type);
            for (const auto& path : build.excluded) out += Str(path);
            out += Str("") + Str("");
            for (const auto& [subkey, text] : build.settings) {
                const std::string keypath = build.type + "\\" + subkey;
                // A property object owned by the build: keypath, cookie,
                // inherit keypath, options, owner, value, data, format.
                out += Str(keypath) + U16(9) + U32(1) + Class("CXProperty", 2, propertyClass_);
                ++next_; // the object's own number
                out += Str(keypath) + Str("") + Str("") + U32(0) + U32(3);
                out += U16(8) + U32(static_cast<int>(text.size() * 2));
                for (char c : text) out += Bytes{c, '\0'};
                out += U16(0) + Str("%s");
            }
            out += Str("");
        }
        return out + Str("") + Str(configuration);
    }

private:
    Bytes Class(const std::string& name, int schema, int& index)
    {
        if (index) return U16(0x8000 | index);
        index = next_++;
        return U16(0xFFFF) + U16(schema) + U16(static_cast<int>(name.size())) + name;
    }
    int next_ = 1;
    int buildClass_ = 0;
    int propertyClass_ = 0;
};

} // namespace solution_bytes
