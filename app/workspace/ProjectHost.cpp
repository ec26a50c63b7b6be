#include "app/workspace/ProjectHost.h"

namespace {
ProjectHost g_host;
}

void SetProjectHost(ProjectHost host) { g_host = std::move(host); }

const ProjectHost& GetProjectHost() { return g_host; }
