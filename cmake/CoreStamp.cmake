# The core's build stamp: a hash of the sources the page and its native twin are both built
# from (console/, engine/, knowledge/, web/). Compiled into the page's module and into the
# twin, so that the browser tests can refuse a page built from other sources than the twin
# they compare it with (a page not rebuilt after an engine change).
#   glx_core_stamp: an interface library; its users include "core_stamp.h" (GLX_CORE_STAMP).
# Run as a script (cmake -P) it writes that header: -DOUT=FILE -DSOURCES=a;b;...
if(CMAKE_SCRIPT_MODE_FILE)
  set(all "")
  foreach(f IN LISTS SOURCES)
    file(SHA256 "${f}" one)
    string(APPEND all "${one}")
  endforeach()
  string(SHA256 stamp "${all}")
  file(WRITE "${OUT}.new" "#define GLX_CORE_STAMP \"GLXSTAMP:${stamp}\"\n")
  configure_file("${OUT}.new" "${OUT}" COPYONLY)  # touched only when it changes
  return()
endif()

file(GLOB glx_stamped_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/console/*.cpp ${CMAKE_SOURCE_DIR}/console/*.h
     ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/engine/*.h
     ${CMAKE_SOURCE_DIR}/knowledge/*.cpp ${CMAKE_SOURCE_DIR}/knowledge/*.h
     ${CMAKE_SOURCE_DIR}/web/*.cpp ${CMAKE_SOURCE_DIR}/web/*.h)
list(SORT glx_stamped_sources)
set(glx_stamp_dir ${CMAKE_BINARY_DIR}/stamp)
add_custom_command(
  OUTPUT ${glx_stamp_dir}/core_stamp.h
  COMMAND ${CMAKE_COMMAND} -DOUT=${glx_stamp_dir}/core_stamp.h
          "-DSOURCES=${glx_stamped_sources}" -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${glx_stamped_sources} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Stamping the core's sources"
  VERBATIM)
add_custom_target(glx_core_stamp_header DEPENDS ${glx_stamp_dir}/core_stamp.h)
add_library(glx_core_stamp INTERFACE)
target_include_directories(glx_core_stamp INTERFACE ${glx_stamp_dir})
add_dependencies(glx_core_stamp glx_core_stamp_header)
