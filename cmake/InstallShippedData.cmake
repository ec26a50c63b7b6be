# Installs the files the program ships (the Tools folder, the editor's images,
# the designer's glyphs, the Documents folder's tips) beside the installed
# executable. A file that already exists there is left alone: a user's own
# edits of handlers, keyword lists or templates survive a later install, and
# new files still arrive.
#
# Called by `cmake --install` with VESK_SHIPPED_SOURCE (the source tree's res
# folder) and VESK_SHIPPED_DESTINATION (the folder of the executable, relative
# to the install prefix unless absolute); VESK_SHIPPED_PARTS narrows the
# folders, VESK_SHIPPED_QUIET leaves out the per-file lines.
if(NOT VESK_SHIPPED_PARTS)
  set(VESK_SHIPPED_PARTS Tools Images data Documents)
endif()
if(IS_ABSOLUTE "${VESK_SHIPPED_DESTINATION}")
  set(destination "$ENV{DESTDIR}${VESK_SHIPPED_DESTINATION}")
else()
  set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VESK_SHIPPED_DESTINATION}")
endif()
foreach(part ${VESK_SHIPPED_PARTS})
  file(GLOB_RECURSE files RELATIVE "${VESK_SHIPPED_SOURCE}/${part}" "${VESK_SHIPPED_SOURCE}/${part}/*")
  foreach(file ${files})
    set(target "${destination}/${part}/${file}")
    if(EXISTS "${target}")
      if(NOT VESK_SHIPPED_QUIET)
        message(STATUS "Kept: ${target}")
      endif()
    else()
      get_filename_component(folder "${target}" DIRECTORY)
      file(MAKE_DIRECTORY "${folder}")
      file(COPY_FILE "${VESK_SHIPPED_SOURCE}/${part}/${file}" "${target}")
      if(NOT VESK_SHIPPED_QUIET)
        message(STATUS "Installing: ${target}")
      endif()
    endif()
  endforeach()
endforeach()
