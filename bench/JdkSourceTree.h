// The JDK's own sources (java.base, java.desktop, java.xml) unpacked once
// from the installed JDK's source archive, for benchmarks that walk or parse
// a large real tree.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

inline std::string JavaBaseSources() { return JdkSourceTree() + "/java.base"; }

// An empty class file at the place `destinationOf` (a source path to a class
// path) gives for every java.base source but the first `outOfDate` met, so
// that exactly those are out of date; answers the number of sources.
template <class DestinationOf>
size_t PlaceJavaBaseClassFiles(int outOfDate, DestinationOf destinationOf)
{
    namespace fs = std::filesystem;
    size_t sources = 0;
    int skipped = 0;
    for (const auto& entry : fs::recursive_directory_iterator(JavaBaseSources())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".java") continue;
        ++sources;
        if (skipped < outOfDate) {
            ++skipped;
            continue;
        }
        const fs::path file = destinationOf(entry.path().string());
        fs::create_directories(file.parent_path());
        std::ofstream{file};
    }
    return sources;
}

// The floor beside a walk of java.base: find listing the same sources.
inline void FindJavaBaseSources(benchmark::State& state)
{
    if (JdkSourceTree().empty()) return state.SkipWithError("no JDK source archive");
    const std::string command = "find " + JavaBaseSources() + " -name '*.java' >/dev/null";
    std::system(command.c_str());
    for (auto _ : state) std::system(command.c_str());
}
