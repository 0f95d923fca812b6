# Runs sui-mac-window on a gallery document with an input script and compares what it prints on
# stdout with the committed expectation. -DTOOL= -DDOCUMENT= -DSCRIPT= -DEXPECTED= -DPNG=
execute_process(COMMAND ${TOOL} ${DOCUMENT} --input ${SCRIPT} --png ${PNG} --fixed-font
                OUTPUT_VARIABLE printed ERROR_VARIABLE problems RESULT_VARIABLE status TIMEOUT 300)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "sui-mac-window failed (${status}): ${problems}")
endif()
file(READ ${EXPECTED} expected)
if(NOT printed STREQUAL expected)
  message(FATAL_ERROR "the session's reports differ from ${EXPECTED}:\n${printed}")
endif()
if(NOT EXISTS ${PNG})
  message(FATAL_ERROR "no picture written")
endif()
file(REMOVE ${PNG})
