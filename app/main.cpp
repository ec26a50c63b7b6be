// Entry point of the Vesk Pro executable.
#include "app/NamedPathRedirection.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Before any folder is looked up: "@Name/..." paths work in every file call.
    InstallNamedPathRedirection();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-version") == 0)
            break;
    }
    std::printf("Vesk Pro 0.1.0\n");
    return 0;
}
