// What the debugger's tests against a real VM share: a transcript of what a
// connection writes and raises, a session whose socket thread runs until
// the test ends it, and a fixture that compiles a small program and runs it
// under the JDK's debugging agent.
#pragma once

#include "java/jdwp/CJPDAResumeVMCommand.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPIDSizes.h"
#include "java/jdwp/JDWPSocketThread.h"
#include "controlpack/tree/COXTreeItem.h"
#include "scriptobjects/ui/CXTreeNode.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <string>

namespace jdwptest {

namespace fs = std::filesystem;

inline std::string Narrow(const CString& s) { return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(s)); }

// What the connection writes and raises, with waits for a text to appear.
class Transcript {
public:
    void Add(const std::string& text)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_text += text;
        m_changed.notify_all();
    }
    // Waits until `part` occurs `times` times.
    bool WaitFor(const std::string& part, int seconds = 20, int times = 1)
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_changed.wait_for(g, std::chrono::seconds(seconds), [&] { return Count(part) >= times; });
    }
    std::string Text()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_text;
    }

private:
    int Count(const std::string& part) const
    {
        int n = 0;
        for (auto at = m_text.find(part); at != std::string::npos; at = m_text.find(part, at + 1)) ++n;
        return n;
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_text;
};

// The shown rows of a tree as "name:type=value|...", the children of a row
// whose children were made after it in braces.
inline std::string RowsText(COXTreeItem* item)
{
    std::string text;
    for (COXTreeItem* c = item ? item->firstChild : nullptr; c; c = c->next) {
        CXTreeNode* row = CXTreeNode::FromItem(c);
        if (!row || !c->IsVisible()) continue;
        text += Narrow(row->GetText(0)) + ":" + Narrow(row->GetText(2)) + "=" + Narrow(row->GetText(1));
        if (row->m_bPopulated) text += "{" + RowsText(c) + "}";
        text += "|";
    }
    return text;
}

// A locals tree as "<locals>" and its rows.
inline std::string LocalsText(CXTreeNode* root)
{
    if (!root) return "<locals>none\n";
    return "<locals>" + RowsText(root->LiveItem(false)) + "\n";
}

// The row of that name below a node, or null.
inline CXTreeNode* ChildNamed(CXTreeNode* parent, const std::string& name)
{
    COXTreeItem* item = parent ? parent->LiveItem(false) : nullptr;
    for (COXTreeItem* c = item ? item->firstChild : nullptr; c; c = c->next)
        if (CXTreeNode* row = CXTreeNode::FromItem(c); row && Narrow(row->GetText(0)) == name) return row;
    return nullptr;
}

// A session whose output, named events, stops and frame lists go to a
// transcript (a stop as "<hit>Class:line\n", frames as "<frames>a|b|\n"),
// its socket thread running until the test ends it.
struct Connection {
    Transcript transcript;
    CJPDASession* session = new CJPDASession;
    HANDLE quit = nullptr;
    std::future<DWORD> thread;
    // The locals tree last handed over (it lives as long as the connection).
    std::atomic<CXTreeNode*> lastLocals{nullptr};

    Connection()
    {
        session->m_output = [this](const CString& t) { transcript.Add(Narrow(t)); };
        session->m_namedHandler = [this](const CString& name, const CString& t) {
            transcript.Add("<" + Narrow(name) + ">" + Narrow(t));
        };
        session->m_breakpointHit = [this](const CString& cls, int line) {
            transcript.Add("<hit>" + Narrow(cls) + ":" + std::to_string(line) + "\n");
        };
        session->m_context = [this](const std::vector<CString>& frames, CXTreeNode* locals) {
            std::string text = "<frames>";
            for (const CString& f : frames) text += Narrow(f) + "|";
            lastLocals = locals;
            transcript.Add(text + "\n" + LocalsText(locals));
        };
        // The thread frees the session: keep the quit event usable after that.
        DuplicateHandle(GetCurrentProcess(), session->m_quitEvent, GetCurrentProcess(), &quit, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
    }
    void Start()
    {
        CJPDASession* s = session;
        thread = std::async(std::launch::async, [s] { return JDWPSocketThread(s); });
    }
    // The thread's result, after it ended by itself within the time.
    DWORD Ended(int seconds = 20)
    {
        if (thread.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
            SetEvent(quit);
            ADD_FAILURE() << "the socket thread did not end; transcript:\n" << transcript.Text();
        }
        return thread.get();
    }
    ~Connection()
    {
        if (thread.valid()) {
            SetEvent(quit);
            thread.wait();
        }
        CloseHandle(quit);
        JDWPIDSizes::Reset();
    }
};

inline void Queue(CJPDACommand* command, bool checkDuplicate = false)
{
    command->AddRef();
    if (CJPDASession* session = CJPDASession::Active()) session->QueueCommand(command, checkDuplicate);
    command->Release();
}

inline void Resume(CJPDASession* session)
{
    auto* resume = new CJPDAResumeVMCommand(0);
    resume->AddRef();
    session->QueueCommand(resume, true);
    resume->Release();
}

// Compiles Java sources (file name to text) into a folder of its own;
// empty when javac failed or is not there.
inline fs::path CompileProgram(const std::string& name, const std::map<std::string, std::string>& sources,
                               bool debugInfo = true)
{
    const fs::path dir = fs::temp_directory_path() / ("jdwp-" + name + "-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string cmd = std::string("javac ") + (debugInfo ? "-g" : "-g:none") + " -d '" + dir.string() + "'";
    for (const auto& [file, text] : sources) {
        std::ofstream(dir / file) << text;
        cmd += " '" + (dir / file).string() + "'";
    }
    cmd += " 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        fs::remove_all(dir);
        return {};
    }
    return dir;
}

// A VM running a compiled program under the agent; killed at the end.
class RealVM : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out) fclose(out);
    }

    // Starts java with the agent option; returns the port it listens on when
    // it is the server (0 otherwise).
    int StartVM(const fs::path& classes, const std::string& agent, const std::string& mainClass = "Main")
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            const std::string option = "-agentlib:jdwp=" + agent;
            execlp("java", "java", option.c_str(), "-cp", classes.c_str(), mainClass.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        out = fdopen(fds[0], "r");
        if (agent.find("server=y") == std::string::npos) return 0;
        char line[512];
        const std::string marker = "Listening for transport dt_socket at address: ";
        while (fgets(line, sizeof line, out)) {
            std::string text(line);
            auto at = text.find(marker);
            if (at != std::string::npos) return std::atoi(text.c_str() + at + marker.size());
        }
        return 0;
    }
    // Starts the program as the agent's server and attaches a connection.
    void Attach(Connection& c, const fs::path& classes, const std::string& mainClass = "Main")
    {
        const int port = StartVM(classes, "transport=dt_socket,server=y,suspend=y,address=127.0.0.1:0", mainClass);
        ASSERT_GT(port, 0);
        c.session->m_port = port;
        c.session->m_host = u"127.0.0.1";
        c.Start();
    }
    std::string RestOfOutput()
    {
        std::string text;
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
        return text;
    }

    pid_t pid = -1;
    FILE* out = nullptr;
};

} // namespace jdwptest
