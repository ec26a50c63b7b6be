// The JDK's own command-line debugger on two plain pipes, written to and read
// by the benchmark itself: what the program's debugger sessions are measured
// against. Also where the JDK is and how a small test program is compiled.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

// The bin folder of the installed JDK 17 (javac, java, jdb); empty when
// there is none.
inline std::filesystem::path JdkBin()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/jvm", error))
        if (entry.path().filename().string().rfind("java-17-openjdk", 0) == 0 &&
            std::filesystem::exists(entry.path() / "bin" / "jdb"))
            return entry.path() / "bin";
    return {};
}

// Compiles one class, with debugging information, into a temporary folder
// named after `name` and this process, removed when the process ends; empty
// when javac failed or is missing.
inline std::filesystem::path CompileJavaClass(const std::string& name, const std::string& className,
                                              const std::string& source)
{
    namespace fs = std::filesystem;
    if (JdkBin().empty()) return {};
    const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Folders {
        std::vector<fs::path> made;
        ~Folders()
        {
            std::error_code ignored;
            for (const fs::path& folder : made) fs::remove_all(folder, ignored);
        }
    };
    static Folders folders;
    folders.made.push_back(dir);
    const fs::path file = dir / (className + ".java");
    std::ofstream(file) << source;
    const std::string javac = (JdkBin() / "javac").string() + " -g -d '" + dir.string() + "' '" + file.string() + "'";
    if (std::system(javac.c_str()) != 0) return {};
    return dir;
}

class PlainJdb {
public:
    // Starts jdb on the class in the folder; it launches the VM itself.
    bool Start(const std::filesystem::path& classes, const std::string& mainClass = "Main")
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string jdb = (JdkBin() / "jdb").string();
        const std::string path = classes.string();
        const char* argv[] = {jdb.c_str(), "-classpath", path.c_str(), mainClass.c_str(), nullptr};
        const int failed = posix_spawn(&pid, jdb.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
        return failed == 0;
    }
    void Write(const std::string& text) { (void)!::write(input, text.data(), text.size()); }
    // Reads until what came since the call satisfies `done` (kept in `seen`);
    // false when jdb's output ended first.
    bool ReadUntil(const std::function<bool(const std::string&)>& done)
    {
        seen.clear();
        char buffer[4096];
        while (!done(seen)) {
            const ssize_t got = ::read(output, buffer, sizeof buffer);
            if (got <= 0) return false;
            seen.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }
    // Reads until the text so far ends with the prompt.
    bool ReadTo(const std::string& prompt)
    {
        return ReadUntil([&](const std::string& text) {
            return text.size() >= prompt.size() && text.compare(text.size() - prompt.size(), prompt.size(), prompt) == 0;
        });
    }
    ~PlainJdb()
    {
        // Asked to quit, jdb ends the VM it launched; killing it alone would
        // leave that VM running.
        if (input >= 0) {
            Write("quit\n");
            ::close(input);
        }
        if (output >= 0) {
            // Its output ends when it has gone (bounded, should it hang).
            char buffer[4096];
            pollfd ready{output, POLLIN, 0};
            while (::poll(&ready, 1, 10000) > 0 && ::read(output, buffer, sizeof buffer) > 0) {
            }
            ::close(output);
        }
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string seen;
};
