# What `cmake --install` puts in place besides the two programs (the man pages and the
# documentation), and the Debian package CPack builds from it: `cpack -G DEB`.

# Debian wants man pages compressed, and the same bytes on every build (-n: no name or
# time stamp in the gzip header).
find_program(GLX_GZIP gzip REQUIRED)
set(glx_man_pages)
foreach(page glandiax.1 glandiax-map.1)
  set(src ${CMAKE_SOURCE_DIR}/docs/man/${page})
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "${GLX_GZIP} -9nc '${src}' > '${out}'"
    DEPENDS ${src}
    VERBATIM)
  list(APPEND glx_man_pages ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${glx_man_pages})
install(FILES ${glx_man_pages} DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/maps/conclusions.txt
        DESTINATION share/doc/glandiax)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glandiax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "GLANDIAX")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "consultation program for endocrinology in a text terminal")
# Debian's long description: each line indented by one space, CPack adds that.
set(CPACK_PACKAGE_DESCRIPTION
"GLANDIAX leads a general practitioner or an endocrinologist through the
differential diagnosis of seven topics: diabetes mellitus, thyroid diseases,
obesity, Addison's disease, Itsenko-Cushing disease, pathological climacteric
and the comatose states of diabetes. It asks one question at a time about the
patient's findings, answered with a number and Enter, shows the diagnoses still
in question and ends each path with a conclusion and the examinations that
confirm it. It runs in an 80 x 25 terminal, in Russian.
.
glandiax-map draws the decision trees as Graphviz graphs, lists every
conclusion with the answers that reach it, and checks the tables.")

set(GLX_MAINTAINER "GLANDIAX maintainers <maintainers@glandiax.invalid>"
    CACHE STRING "the Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Stated by hand rather than read by dpkg-shlibdeps: the sound goes through ALSA (loaded
# by the program whether or not a device opens), and the C++ runtime of Debian 12's g++.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libasound2 (>= 1.2), libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "graphviz")

include(CPack)
