// The help text and the unknown-switch warning of the command line.
#include "app/shell/CommandLineUsage.h"

#include <gtest/gtest.h>

#include <string>

TEST(CommandLineUsage, EverySwitchTheProgramTakesIsListed)
{
    const std::string usage = CommandLineUsage();
    for (const char* name : {"-row=", "-col=", "-noactivate", "-exec", "-method=", "-param=", "-inifile=",
                             "-noindex", "-nokerno", "-p,", "-pt", "-Embedding", "-Automation", "-Register",
                             "-Regserver", "-Unregister", "-Unregserver", "-dde", "--version", "--help", "-h"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

TEST(CommandLineUsage, OnlyDashWordsThatNameNoSwitchAreWarnedAbout)
{
    struct Case { const char* arg; bool warned; };
    const Case cases[] = {
        {"-row=10", false}, {"-col=3", false}, {"-exec", false}, {"-method=Run", false},
        {"-noindex", false}, {"-noactivate", false}, {"-Embedding", false}, {"-embedding", false},
        {"-Regserver", false}, {"-pt", false}, {"--version", false}, {"--help", false}, {"-h", false},
        {"-frobnicate", true}, {"--frobnicate", true}, {"-x", true},
        // A file name, a '/' word (a file unless it is a switch) and a lone dash.
        {"A.java", false}, {"/tmp/A.java", false}, {"/frobnicate", false}, {"-", false},
    };
    for (const Case& c : cases) {
        const std::string warning = UnknownSwitchWarning(c.arg);
        EXPECT_EQ(!warning.empty(), c.warned) << c.arg;
        if (c.warned) {
            EXPECT_NE(warning.find(c.arg), std::string::npos) << warning;
            EXPECT_EQ(warning.find('\n'), std::string::npos) << "one line: " << warning;
        }
    }
}
