// A real ProFTPD on loopback for the FTP tests and benchmarks, started in a
// folder of its own and ended with it. The user "bob" with the password
// "pw" logs on into Site(), which the server shows as "/" (mod_vroot, so no
// privileges are needed), as whoever runs the tests. Extra configuration
// lines (a TransferRate, a TimeoutIdle) go into the server's context.
// Header only: the layer tests, the program checks and the benchmarks share it.
#pragma once

#include "tests/program/MailServers.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class FtpServer {
public:
    explicit FtpServer(std::filesystem::path folder) : folder_(std::move(folder))
    {
        std::filesystem::create_directories(Site());
        std::filesystem::create_directories(folder_ / "run");
    }
    ~FtpServer() { Stop(); }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // Waits until the server takes connections; false when it did not start.
    // The port stays the same across a Stop and a new Start.
    bool Start(const std::string& extraConfig = {})
    {
        if (!port_) port_ = MailServers::FreePort();
        const std::string f = folder_.string();
        const passwd* p = getpwuid(getuid());
        const group* g = getgrgid(getgid());
        const std::string user = p ? p->pw_name : "nobody";
        const std::string groupName = g ? g->gr_name : "nogroup";
        mailservers::WriteFileText(folder_ / "passwd", "bob:" + Hash("pw") + ":" + std::to_string(getuid()) + ":" +
                                                           std::to_string(getgid()) + "::" + Site().string() +
                                                           ":/bin/false\n");
        mailservers::WriteFileText(folder_ / "group", groupName + ":x:" + std::to_string(getgid()) + ":bob\n");
        std::filesystem::permissions(folder_ / "passwd", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
        mailservers::WriteFileText(
            folder_ / "proftpd.conf",
            "LoadModule mod_vroot.c\n"
            "ServerType standalone\n"
            "ServerName \"test\"\n"
            "DefaultAddress 127.0.0.1\n"
            "SocketBindTight on\n"
            "Port " + std::to_string(port_) + "\n"
            "PassivePorts 40000 60000\n"
            "User " + user + "\nGroup " + groupName + "\n" +
            (getuid() == 0 ? "RootLogin on\n" : "") +
            "UseIPv6 off\n"
            "UseReverseDNS off\n"
            "WtmpLog off\n"
            "DelayEngine off\n"
            "AuthOrder mod_auth_file.c\n"
            "AuthUserFile " + f + "/passwd\n"
            "AuthGroupFile " + f + "/group\n"
            "RequireValidShell off\n"
            "PidFile " + f + "/run/proftpd.pid\n"
            "ScoreboardFile " + f + "/run/proftpd.scoreboard\n"
            "SystemLog " + f + "/proftpd.log\n"
            "TransferLog none\n"
            "MaxInstances 50\n"
            "VRootEngine on\n"
            "DefaultRoot ~\n"
            "AllowOverwrite on\n"
            "ShowSymlinks on\n"
            "Umask 022\n"
            "<Limit SITE_CHMOD>\n  AllowAll\n</Limit>\n" +
            extraConfig + "\n");
        pid_ = mailservers::Spawn({"/usr/sbin/proftpd", "-n", "-q", "-c", f + "/proftpd.conf"}, folder_ / "proftpd.out");
        return pid_ > 0 && mailservers::WaitUntil([&] { return mailservers::Listens(port_); });
    }

    // Ends the server and every session it serves (its whole process group).
    void Stop()
    {
        if (pid_ <= 0) return;
        kill(-pid_, SIGCONT);
        kill(-pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }
    // Drops every session's connection (its process) while the server goes
    // on taking new ones; answers how many were dropped.
    int EndSessions() const
    {
        int ended = 0;
        if (pid_ <= 0) return 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            // "pid (comm) state ppid ...": the parent follows the last ')'.
            const std::string stat = mailservers::ReadFileText(entry.path() / "stat");
            const size_t close = stat.rfind(')');
            if (close == std::string::npos || close + 4 >= stat.size()) continue;
            if (std::atoi(stat.c_str() + close + 4) == pid_ && kill(std::atoi(name.c_str()), SIGKILL) == 0) ++ended;
        }
        return ended;
    }
    // Freezes or thaws the whole server, sessions included.
    void Pause() const { if (pid_ > 0) kill(-pid_, SIGSTOP); }
    void Resume() const { if (pid_ > 0) kill(-pid_, SIGCONT); }

    unsigned Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    std::filesystem::path Site() const { return folder_ / "site"; }
    std::string Logs() const
    {
        return mailservers::ReadFileText(folder_ / "proftpd.out") + mailservers::ReadFileText(folder_ / "proftpd.log");
    }

private:
    static std::string Hash(const std::string& password)
    {
        std::string out;
        if (FILE* f = popen(("openssl passwd -6 '" + password + "'").c_str(), "r")) {
            std::array<char, 256> buffer{};
            while (fgets(buffer.data(), int(buffer.size()), f)) out += buffer.data();
            pclose(f);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }

    std::filesystem::path folder_;
    unsigned port_ = 0;
    pid_t pid_ = 0;
};
