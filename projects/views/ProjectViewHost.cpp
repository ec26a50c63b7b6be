/*
 * Keeps one process-wide set of callbacks, replaced as a whole; without a preference callback the
 * caller's fallback is the answer.
 */
#include "projects/views/ProjectViewHost.h"

namespace {
ProjectViewHost g_host;
}

void SetProjectViewHost(ProjectViewHost host) { g_host = std::move(host); }
const ProjectViewHost& GetProjectViewHost() { return g_host; }

bool ProjectViewPreference(LPCTSTR name, bool fallback)
{
    return g_host.preference ? g_host.preference(name, fallback) : fallback;
}
