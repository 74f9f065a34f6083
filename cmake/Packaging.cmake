# What `cmake --install` puts in place besides the two programs (the man pages, the
# documentation, the desktop entries with the icon, and the page where one was built), and
# the Debian package CPack builds from it: `cpack -G DEB`.

# Debian wants man pages and changelogs compressed, and the same bytes on every build (-n:
# no name or time stamp in the gzip header).
find_program(GLX_GZIP gzip REQUIRED)
function(glx_gzip src out)
  add_custom_command(OUTPUT ${out}
    COMMAND sh -c "${GLX_GZIP} -9nc '${src}' > '${out}'"
    DEPENDS ${src}
    VERBATIM)
endfunction()

# The manual pages, English in man1 and Russian in ru/man1 (`man -L ru glandiax`).
set(glx_packaged)
foreach(lang en ru)
  if(lang STREQUAL "en")
    set(from ${CMAKE_SOURCE_DIR}/docs/man)
    set(dest share/man/man1)
  else()
    set(from ${CMAKE_SOURCE_DIR}/docs/man/${lang})
    set(dest share/man/${lang}/man1)
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man/${lang})
  foreach(page glandiax.1 glandiax-map.1)
    set(out ${CMAKE_BINARY_DIR}/man/${lang}/${page}.gz)
    glx_gzip(${from}/${page} ${out})
    list(APPEND glx_packaged ${out})
    install(FILES ${out} DESTINATION ${dest})
  endforeach()
endforeach()

# The package's changelog: a native package's (no Debian revision), hence changelog.gz.
set(GLX_MAINTAINER "GLANDIAX maintainers <maintainers@glandiax.invalid>"
    CACHE STRING "the Maintainer field of the Debian package")
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
glx_gzip(${CMAKE_BINARY_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
list(APPEND glx_packaged ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(packaged_docs ALL DEPENDS ${glx_packaged})

# /usr/share/doc/glandiax: the user's README (not the build README of the source tree), the
# licence, the changelog, the review notes, the record's formats and the decision maps as
# committed in docs/.
set(glx_doc share/doc/glandiax)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/README ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_SOURCE_DIR}/docs/REVIEW.md
              ${CMAKE_SOURCE_DIR}/docs/RECORD.md
        DESTINATION ${glx_doc})
file(GLOB glx_map_pictures ${CMAKE_SOURCE_DIR}/docs/maps/*.svg)
install(FILES ${glx_map_pictures} ${CMAKE_SOURCE_DIR}/docs/maps/conclusions.txt
        DESTINATION ${glx_doc}/maps)

# The desktop: the terminal program's menu entry and the program's icon; with the page (the
# single-file glandiax.html of a site built with emcmake, GLX_WEB_SITE), the page in
# share/glandiax and a second entry that opens it in the desktop's browser. The entry names
# the page where the package puts it, under the package's prefix.
set(glx_package_prefix /usr)
set(GLX_WEB_SITE "" CACHE PATH "the built site folder (a build configured with emcmake)")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/glandiax.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/web/icons/glandiax.svg
        DESTINATION share/icons/hicolor/scalable/apps)
set(glx_with_page OFF)
if(GLX_WEB_SITE)
  set(glx_with_page ON)
  set(GLX_INSTALLED_PAGE ${glx_package_prefix}/share/glandiax/glandiax.html)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/glandiax-browser.desktop.in
                 ${CMAKE_BINARY_DIR}/packaging/glandiax-browser.desktop @ONLY)
  install(FILES ${GLX_WEB_SITE}/glandiax.html DESTINATION share/glandiax)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/glandiax-browser.desktop DESTINATION share/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION share/lintian/overrides RENAME glandiax)
endif()

# A stripped install (as CPack's) also drops the compiler's .comment and .note sections,
# as Debian's own packaging does; lintian notes them otherwise.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program glandiax glandiax-map)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glandiax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "GLANDIAX")
set(CPACK_PACKAGING_INSTALL_PREFIX ${glx_package_prefix})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "consultation program for endocrinology in a text terminal")
# Debian's long description: each line indented by one space, CPack adds that.
set(CPACK_PACKAGE_DESCRIPTION
"GLANDIAX leads a general practitioner or an endocrinologist through the
differential diagnosis of seven topics: diabetes mellitus, thyroid diseases,
obesity, Addison's disease, Itsenko-Cushing disease, pathological climacteric
and the comatose states of diabetes. It asks one question at a time about the
patient's findings, answered with a number and Enter, shows the diagnoses still
in question and ends most paths with a conclusion and the examinations that
confirm it. It runs in an 80 x 25 terminal, in Russian.
.
glandiax-map draws the decision trees as Graphviz graphs, lists every
conclusion with the answers that reach it, and checks the tables.")
if(glx_with_page)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "
.
The same program as a web page in one file, opened from the desktop's menu in
the web browser: it keeps the consultations of its tab, saves, copies and
prints their record.")
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Stated by hand rather than read by dpkg-shlibdeps: the sound goes through ALSA (loaded
# by the program whether or not a device opens), and the C++ runtime of Debian 12's g++.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libasound2 (>= 1.2), libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "graphviz")
if(glx_with_page)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")  # the browser entry's xdg-open
endif()

include(CPack)
