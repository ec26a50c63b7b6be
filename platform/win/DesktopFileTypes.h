// The shell's registration of document types on a Linux desktop: the
// program offers itself for the types' MIME types in the user's own list of
// applications, and never takes a default another program has.
#pragma once

#include <string>
#include <vector>

namespace vesk {

// The desktop's MIME type of files with this extension (".pxv" or "pxv"), as
// the shared MIME-info globs of the XDG data folders name it: a "*.pxv" glob,
// else a glob with wildcards of its own that a file of the extension matches
// ("*.*-template"); empty when no glob names it.
std::string MimeTypeOfExtension(const std::string& extension);

// Adds the desktop entry `entry` (e.g. "veskpro.desktop") to the MIME types'
// lists in [Added Associations] of $XDG_DATA_HOME/applications/mimeapps.list,
// after what is there; the other sections and entries stay as they are. When
// no data folder holds the entry, a user entry for `executable` is written
// beside the list, so that the desktop can start the program. True when
// everything is written (or already was).
bool OfferForMimeTypes(const std::vector<std::string>& types, const std::string& entry, const std::string& name,
                       const std::string& executable);
// The same for the running program: its entry "veskpro.desktop", named
// `name`, starting this process's executable.
bool OfferThisProgramForMimeTypes(const std::vector<std::string>& types, const std::string& name);

} // namespace vesk
