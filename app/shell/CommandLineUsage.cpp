/*
 * Supplies the texts for the command line: the help text and two warnings, which are returned as
 * strings for the caller to print. One check judges a single word, the other walks the whole
 * argument list. The switch check leaves help words to the help test and asks a fresh command-line
 * object about the rest, so the set of known switches is not repeated here.
 */
#include "app/shell/CommandLineUsage.h"

#include "app/shell/CEditorsCommandLineInfo.h"
#include "platform/base/utf.h"

#include <cstring>
#include <sys/stat.h>

const char* CommandLineUsage()
{
    // A string literal: the caller must not free it, and it stays valid for the whole run.
    return "Usage: veskpro [switches] [file]\n"
           "\n"
           "Opens the file in Vesk Pro. When Vesk Pro is already running, the file is\n"
           "handed to the running instance and this start ends. One file a start: names\n"
           "after the first are ignored.\n"
           "\n"
           "Switches begin with '-'; a word beginning with '/' is taken as a switch only\n"
           "when no file of that name exists.\n"
           "  -row=N             put the caret on line N of the file\n"
           "  -col=N             put the caret in column N of that line\n"
           "  -noactivate        leave the running window where it is\n"
           "  -exec              run the named script file instead of opening it\n"
           "  -method=NAME       the script function that -exec calls (default DoCommand)\n"
           "  -param=TEXT        the argument -exec passes to that function\n"
           "  -inifile=PATH      read the folder settings from PATH instead of master.ini\n"
           "  -noindex           start without the help index (also -nokerno)\n"
           "  -p, -pt            print the file (to the named printer with -pt)\n"
           "  -Embedding         start as an automation server for another program\n"
           "  -Automation        start for automation, without the splash window\n"
           "  -Register          record the automation classes (also -Regserver,\n"
           "                     -RegisterPerUser, -RegserverPerUser) and end\n"
           "  -Unregister        remove them again (also -Unregserver,\n"
           "                     -UnregisterPerUser, -UnregserverPerUser) and end\n"
           "  -dde               take the file requests of the desktop's open command\n"
           "  --version          print the version and end\n"
           "  --help, -h         print this text and end\n";
}

bool IsHelpSwitch(const char* arg)
{
    // Exact comparison, so case counts: "-h" is help and "-H" is not.
    for (const char* name : {"--help", "-help", "-h", "-?"})
        if (std::strcmp(arg, name) == 0) return true;
    return false;
}

std::string UnknownSwitchWarning(const char* arg)
{
    // A lone "-" gets no warning. The argument must not be null, since its first character is read
    // at once.
    if (arg[0] != '-' || arg[1] == '\0') return {};
    if (IsHelpSwitch(arg) || std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-version") == 0) return {};
    const CEditorsCommandLineInfo info;
    // Just one dash is dropped before the lookup: "-row=5" is asked about as "row=5", and
    // "--row=5" as "-row=5".
    if (info.IsKnownSwitch(vesk::Utf8ToUtf16(arg + 1).c_str())) return {};
    return std::string("veskpro: unknown switch ") + arg + " is ignored (veskpro --help lists the switches)";
}

std::string ExtraFileNamesWarning(int argc, const char* const* argv)
{
    int names = 0;
    // Starts at 1 because argv[0] is the program itself.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || !*arg || arg[0] == '-') continue;
        struct stat info{};
        // With no such files, "/noindex" is skipped as a switch, but "/tmp/new.txt" counts as a
        // name because of its second '/'.
        if (arg[0] == '/' && ::stat(arg, &info) != 0 && std::strchr(arg + 1, '/') == nullptr) continue;
        ++names;
    }
    // Three names give "the 2 names after it are ignored"; two give the singular wording.
    if (names <= 1) return {};
    return "veskpro: one file a start: only the first file is opened, the " + std::to_string(names - 1) +
           (names == 2 ? " name after it is ignored" : " names after it are ignored");
}
