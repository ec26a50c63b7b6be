// Every file call of the program accepts "@Name/..." paths: the named-folder
// expansion is installed as the platform layer's path redirection, which
// every file call (CreateFile, GetFileAttributes, CreateDirectory,
// FindFirstFile, GetFullPathName, ...) passes its path through.
#pragma once

// Installs the expansion; the first step of start-up, before any folder is
// looked up. Paths that do not begin with '@' pass unchanged.
void InstallNamedPathRedirection();
