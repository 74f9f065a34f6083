# Writes the knowledge tables' stamp as a header: runs TOOL (through EMULATOR, where the
# build cross-compiles) and writes OUT, rewriting it only when the stamp changed.
#   cmake -DTOOL=... -DEMULATOR=... -DOUT=... -P TablesStamp.cmake
execute_process(COMMAND ${EMULATOR} ${TOOL} OUTPUT_VARIABLE stamp RESULT_VARIABLE failed
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed OR NOT stamp MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "the tables' stamp could not be computed (${failed}): ${stamp}")
endif()
file(WRITE "${OUT}.new" "#define GLX_TABLES_STAMP \"${stamp}\"\n")
configure_file("${OUT}.new" "${OUT}" COPYONLY)
