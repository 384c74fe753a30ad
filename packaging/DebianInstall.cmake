# Install helpers for the Debian packages.

# quorvel_install_stripped(<target> <destination> <component>): installs the
# target; when the install strips (cpack, cmake --install --strip) the file is
# stripped as dh_strip does: without the .comment and .note sections, and a
# library without the symbols it does not export.
function(quorvel_install_stripped target destination component)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL SHARED_LIBRARY)
    install(TARGETS ${target} LIBRARY DESTINATION ${destination} COMPONENT ${component})
    set(unneeded --strip-unneeded)
  else()
    install(TARGETS ${target} RUNTIME DESTINATION ${destination} COMPONENT ${component})
    set(unneeded "")
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note ${unneeded}
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()"
    COMPONENT ${component})
endfunction()

# quorvel_gzip(<output variable> <file> <output file>): a rule that compresses
# the file with gzip -9n (no name and time stamp, so the result is reproducible).
function(quorvel_gzip out_var file output)
  get_filename_component(dir ${output} DIRECTORY)
  string(REGEX REPLACE "\\.gz$" "" plain ${output})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${plain}
    COMMAND gzip -9nf ${plain}
    DEPENDS ${file}
    VERBATIM)
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()

# quorvel_install_docs(<package> <component>): the machine-readable copyright,
# changelog.Debian.gz and the lintian overrides of one package.
function(quorvel_install_docs package component)
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/debian)
  quorvel_gzip(changelog ${src}/changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/${package}/changelog.Debian.gz)
  set_property(DIRECTORY APPEND PROPERTY QUORVEL_PACKAGE_FILES ${changelog})
  install(FILES ${src}/copyright ${changelog} DESTINATION usr/share/doc/${package} COMPONENT ${component})
  install(FILES ${src}/${package}.lintian-overrides DESTINATION usr/share/lintian/overrides
          RENAME ${package} COMPONENT ${component})
endfunction()

# quorvel_install_manual_page(<page file> <component>): the page, compressed,
# into its section's folder.
function(quorvel_install_manual_page page component)
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[0-9]$" section ${name})
  quorvel_gzip(compressed ${CMAKE_CURRENT_SOURCE_DIR}/${page} ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.gz)
  set_property(DIRECTORY APPEND PROPERTY QUORVEL_PACKAGE_FILES ${compressed})
  install(FILES ${compressed} DESTINATION usr/share/man/man${section} COMPONENT ${component})
endfunction()
