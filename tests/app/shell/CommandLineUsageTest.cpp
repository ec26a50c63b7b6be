// The help text and the unknown-switch warning of the command line.
#include "app/shell/CommandLineUsage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CommandLineUsage, EverySwitchTheProgramTakesIsListed)
{
    const std::string usage = CommandLineUsage();
    // Names that take a value are searched for with their '=', and -p with its comma: a bare "-p"
    // would also be found inside "-pt" and "-param=", so its own entry could vanish unnoticed.
    for (const char* name : {"-row=", "-col=", "-noactivate", "-exec", "-method=", "-param=", "-inifile=",
                             "-noindex", "-nokerno", "-p,", "-pt", "-Embedding", "-Automation", "-Register",
                             "-Regserver", "-Unregister", "-Unregserver", "-dde", "--version", "--help", "-h"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

TEST(CommandLineUsage, OnlyDashWordsThatNameNoSwitchAreWarnedAbout)
{
    struct Case { const char* arg; bool warned; };
    // An empty warning stands for "accepted". "-Embedding" and "-embedding" are both listed
    // because that switch must be known in either letter case.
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

TEST(CommandLineUsage, MoreThanOneFileNameIsWarnedAboutWithTheCountIgnored)
{
    struct Case {
        std::vector<const char*> args;
        std::string warned; // what the warning says of the names ignored; "" for none
    };
    // The expected text covers singular and plural. In the fourth case "A.java" is the file taken,
    // so one name is left over. In the last, "tool.script" is taken although it follows -exec, and
    // "/tmp/x.txt" and "C.txt" make two. "/noindex" is a switch and does not count as a name.
    const std::vector<Case> cases = {
        {{}, ""},
        {{"A.java"}, ""},
        {{"-row=3", "A.java", "-noindex", "/noindex"}, ""},
        {{"A.java", "B.java"}, "the 1 name after it is ignored"},
        {{"-exec", "tool.script", "/tmp/x.txt", "C.txt"}, "the 2 names after it are ignored"},
    };
    for (const Case& c : cases) {
        // The program's own name goes first, as in main, so the empty case passes a count of 1 and
        // the two-file case a count of 3.
        std::vector<const char*> argv{"veskpro"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const std::string warning = ExtraFileNamesWarning(static_cast<int>(argv.size()), argv.data());
        // An expected "" needs the exact comparison, since find("") succeeds in whatever text it
        // searches.
        if (c.warned.empty()) EXPECT_EQ(warning, "") << argv.size();
        else EXPECT_NE(warning.find(c.warned), std::string::npos) << warning;
    }
    EXPECT_EQ(std::string(CommandLineUsage()).find("file ..."), std::string::npos) << "one file a start";
}
