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

# The page goes in when the build is configured with a built site (GLX_WEB_SITE, the site
# folder of a build configured with emcmake; scripts/package.sh and scripts/test.sh pass it).
set(glx_package_prefix /usr)
set(GLX_WEB_SITE "" CACHE PATH "the built site folder (a build configured with emcmake)")
set(glx_with_page OFF)
if(GLX_WEB_SITE)
  set(glx_with_page ON)
endif()

# glx_users_readme(SRC OUT): a user's README for what this package holds. Text between
# lines "{{page}}" and "{{/page}}" is for a package with the page, between "{{no-page}}"
# and "{{/no-page}}" for one without; the marker lines themselves go.
function(glx_users_readme src out)
  file(READ ${src} text)
  if(glx_with_page)
    set(keep page)
    set(drop no-page)
  else()
    set(keep no-page)
    set(drop page)
  endif()
  string(REPLACE "{{${keep}}}\n" "" text "${text}")
  string(REPLACE "{{/${keep}}}\n" "" text "${text}")
  while(TRUE)
    string(FIND "${text}" "{{${drop}}}\n" start)
    if(start EQUAL -1)
      break()
    endif()
    set(close "{{/${drop}}}\n")
    string(FIND "${text}" "${close}" end)
    if(end LESS start)
      message(FATAL_ERROR "${src}: a {{${drop}}} block with no end")
    endif()
    string(LENGTH "${close}" close_length)
    math(EXPR after "${end} + ${close_length}")
    string(SUBSTRING "${text}" 0 ${start} head)
    string(SUBSTRING "${text}" ${after} -1 tail)
    set(text "${head}${tail}")
  endwhile()
  if(text MATCHES "{{/?(no-)?page}}")
    message(FATAL_ERROR "${src}: a marker out of place")
  endif()
  file(CONFIGURE OUTPUT ${out} CONTENT "${text}" @ONLY)
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/packaging/README ${CMAKE_SOURCE_DIR}/packaging/README.ru)
glx_users_readme(${CMAKE_SOURCE_DIR}/packaging/README ${CMAKE_BINARY_DIR}/packaging/README)
glx_users_readme(${CMAKE_SOURCE_DIR}/packaging/README.ru ${CMAKE_BINARY_DIR}/packaging/README.ru)

# /usr/share/doc/glandiax: the user's README in English and in Russian (not the build
# README of the source tree), the licence, the changelog, the review notes, the record's
# formats and the decision maps as committed in docs/.
set(glx_doc share/doc/glandiax)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README ${CMAKE_BINARY_DIR}/packaging/README.ru
              ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_SOURCE_DIR}/docs/REVIEW.md
              ${CMAKE_SOURCE_DIR}/docs/RECORD.md
        DESTINATION ${glx_doc})
file(GLOB glx_map_pictures ${CMAKE_SOURCE_DIR}/docs/maps/*.svg)
install(FILES ${glx_map_pictures} ${CMAKE_SOURCE_DIR}/docs/maps/conclusions.txt
        DESTINATION ${glx_doc}/maps)

# The desktop: the terminal program's menu entry, which opens it in a terminal window with a
# font that shows its screens (packaging/glandiax-terminal), and the program's icon; with
# the page, the single-file glandiax.html in share/glandiax and a second entry that opens
# it in the desktop's browser, and the whole site in share/glandiax/site for a clinic's web
# server, with the nginx recipe that serves it over HTTPS in the documentation. The
# entries name their files where the package puts them, under the package's prefix.
set(GLX_TERMINAL_LAUNCHER ${glx_package_prefix}/libexec/glandiax/glandiax-terminal)
configure_file(${CMAKE_SOURCE_DIR}/packaging/glandiax.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/glandiax.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/glandiax.desktop DESTINATION share/applications)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/glandiax-terminal DESTINATION libexec/glandiax)
install(FILES ${CMAKE_SOURCE_DIR}/web/icons/glandiax.svg
        DESTINATION share/icons/hicolor/scalable/apps)
if(glx_with_page)
  set(GLX_INSTALLED_PAGE ${glx_package_prefix}/share/glandiax/glandiax.html)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/glandiax-browser.desktop.in
                 ${CMAKE_BINARY_DIR}/packaging/glandiax-browser.desktop @ONLY)
  install(FILES ${GLX_WEB_SITE}/glandiax.html DESTINATION share/glandiax)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/glandiax-browser.desktop DESTINATION share/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION share/lintian/overrides RENAME glandiax)
  # The site, its single file a link to the one above.
  install(DIRECTORY ${GLX_WEB_SITE}/ DESTINATION share/glandiax/site
          PATTERN glandiax.html EXCLUDE)
  install(CODE "file(CREATE_LINK ../glandiax.html
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/glandiax/site/glandiax.html\" SYMBOLIC)")
  # The nginx recipe, its headers read from this site's files.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(glx_nginx ${CMAKE_BINARY_DIR}/packaging/nginx.conf)
  add_custom_command(OUTPUT ${glx_nginx}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/nginx_conf.py
            ${CMAKE_SOURCE_DIR}/web/nginx.conf.in ${GLX_WEB_SITE}
            ${glx_package_prefix}/share/glandiax/site ${glx_nginx}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/nginx.conf.in ${CMAKE_SOURCE_DIR}/web/nginx_conf.py
            ${CMAKE_SOURCE_DIR}/web/serve.py ${GLX_WEB_SITE}/index.html ${GLX_WEB_SITE}/glandiax.html
    VERBATIM)
  add_custom_target(nginx_recipe ALL DEPENDS ${glx_nginx})
  install(FILES ${glx_nginx} DESTINATION ${glx_doc})
else()
  message(STATUS "The Debian package of this build holds no page: configure with "
                 "-DGLX_WEB_SITE=SITE_DIR, or make the package with scripts/package.sh")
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
if(glx_with_page)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "consultation program for endocrinology, in a terminal or a browser")
else()
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "consultation program for endocrinology in a text terminal")
endif()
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
prints their record. The whole site comes too, with an nginx configuration
that serves it on a clinic's network over HTTPS, where browsers keep it for
offline use and install it as an app.")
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
# The terminal entry's xterm and the font it is given; the browser entry's xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xterm, fonts-dejavu-core")
if(glx_with_page)
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", xdg-utils")
  string(APPEND CPACK_DEBIAN_PACKAGE_SUGGESTS ", nginx")  # the recipe for a clinic's server
else()
  # Said again when the package is made, where the one who makes it looks.
  set(glx_no_page_note ${CMAKE_BINARY_DIR}/packaging/no-page.cmake)
  file(WRITE ${glx_no_page_note}
       "message(WARNING \"This package holds no page: the build was configured without "
       "GLX_WEB_SITE. scripts/package.sh makes one with it.\")\n")
  set(CPACK_PRE_BUILD_SCRIPTS ${glx_no_page_note})
endif()

include(CPack)
