/*
 * Routes "@Name" paths of the platform layer's file calls through ExpandNamedPath, with ask 0 so
 * that none of them prompts.
 */
#include "app/shared/NamedPathRedirection.h"

#include "app/shared/NamedFolders.h"
#include "platform/base/path.h"

void InstallNamedPathRedirection()
{
    vesk::SetPathRedirectionHook([](const std::u16string& in, std::u16string& out) {
        if (in.empty() || in[0] != u'@') return false;
        out = std::u16string(ExpandNamedPath(in.c_str(), 0).View());
        return true;
    });
}
