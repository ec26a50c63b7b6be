# Brings the desktop's caches up to date with the installed (or removed)
# desktop entry and file types under VESK_DESKTOP_SHARE (a prefix's share
# folder). Nothing when staging into DESTDIR (a package's scripts do it on
# the target) or when the tools are missing. When none of the desktop's file
# types or entries are left, the caches made from them go too.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(mime "${VESK_DESKTOP_SHARE}/mime")
file(GLOB packages "${mime}/packages/*.xml")
if(packages)
  find_program(VESK_UPDATE_MIME update-mime-database)
  if(VESK_UPDATE_MIME)
    execute_process(COMMAND ${VESK_UPDATE_MIME} "${mime}" OUTPUT_QUIET ERROR_QUIET)
  endif()
elseif(EXISTS "${mime}/mime.cache")
  # Everything in the folder was made from the packages that are gone.
  file(REMOVE_RECURSE "${mime}")
endif()
set(apps "${VESK_DESKTOP_SHARE}/applications")
file(GLOB entries "${apps}/*.desktop")
if(entries)
  find_program(VESK_UPDATE_DESKTOP update-desktop-database)
  if(VESK_UPDATE_DESKTOP)
    execute_process(COMMAND ${VESK_UPDATE_DESKTOP} -q "${apps}" OUTPUT_QUIET ERROR_QUIET)
  endif()
elseif(EXISTS "${apps}/mimeinfo.cache")
  file(REMOVE "${apps}/mimeinfo.cache")
endif()
