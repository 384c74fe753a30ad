# The project version as an ELF note in our own programs and libraries, read
# back by platform::ReadFileVersion. The version comes from project(VERSION).
set(QUORVEL_VERSION_NOTE_SOURCE ${CMAKE_BINARY_DIR}/generated/VersionNote.c)
set(QUORVEL_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(QUORVEL_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(QUORVEL_VERSION_PATCH ${PROJECT_VERSION_PATCH})
set(QUORVEL_VERSION_TWEAK ${PROJECT_VERSION_TWEAK})
foreach(part MINOR PATCH TWEAK)
  if("${QUORVEL_VERSION_${part}}" STREQUAL "")
    set(QUORVEL_VERSION_${part} 0)
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/VersionNote.c.in ${QUORVEL_VERSION_NOTE_SOURCE} @ONLY)

# quorvel_embed_version(<target>): the target carries the version note.
function(quorvel_embed_version target)
  target_sources(${target} PRIVATE ${QUORVEL_VERSION_NOTE_SOURCE})
endfunction()
