// Java fixtures made at run time: classes compiled by javac, and a jar of
// the runtime's java.lang and java.util classes made with jimage and jar.
// Each answers an empty path when the JDK tool it needs is missing.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class JavaFixtures {
public:
    static std::string MakeTempDir(const char* tag)
    {
        std::string pattern = std::string("/tmp/vesk-") + tag + "-XXXXXX";
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }
    static bool Has(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }
    static bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
    static void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Compiles the sources below dir into dir/<out>; extra options such as "--release 8".
    static bool Compile(const std::string& dir, const std::string& out, const std::string& options, const std::string& files)
    {
        return Has("javac") && Run("cd '" + dir + "' && javac -g " + options + " -d '" + out + "' " + files);
    }
    // dir/runtime.jar with java/lang and java/util of the runtime image; "" when it cannot be made.
    static std::string RuntimeJar(const std::string& dir)
    {
        const char* modules = "/usr/lib/jvm/java-17-openjdk-amd64/lib/modules";
        if (!std::filesystem::exists(modules) || !Has("jimage") || !Has("jar")) return {};
        const std::string jar = dir + "/runtime.jar";
        if (!Run(std::string("jimage extract --include 'regex:/java.base/java/(lang|util)/.*' --dir '") + dir + "/image' " + modules) ||
            !Run("jar cf '" + jar + "' -C '" + dir + "/image/java.base' java"))
            return {};
        return jar;
    }
};
