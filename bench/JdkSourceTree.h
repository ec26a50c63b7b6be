// The JDK's own sources (java.base, java.desktop, java.xml) unpacked once
// from the installed JDK's source archive, for benchmarks that walk or parse
// a large real tree.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// The folder holding the unpacked modules; empty when the JDK's source
// archive is not installed.
inline const std::string& JdkSourceTree()
{
    static const std::string tree = [] {
        namespace fs = std::filesystem;
        const char* archive = "/usr/lib/jvm/java-17-openjdk-amd64/lib/src.zip";
        const std::string dir = "/tmp/vesk-bench-jdk-src";
        if (!fs::exists(dir + "/java.base") && fs::exists(archive))
            std::system(("mkdir -p " + dir + " && cd " + dir + " && unzip -qo " + archive +
                         " 'java.base/*' 'java.desktop/*' 'java.xml/*'")
                            .c_str());
        return fs::exists(dir + "/java.base") ? dir : std::string();
    }();
    return tree;
}
