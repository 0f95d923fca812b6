# cmake -DMARKUP_CHECK=... -DMAC_WINDOW=... -DGALLERY=DIR -P CheckSharedGallery.cmake
# The gallery's top folder holds shared documents: every page (*.sui) must be read by the Windows
# face (sui-markup-check --lenient exits 0) and by the Mac face (sui-mac-window --dump exits 0 and
# logs nothing); every resource file (*.src) the same with their resource-file modes. Pages only
# the Mac reads live in a subfolder and are not looked at. The folder is listed when the test
# runs, so a page added later is checked too.
foreach(tool MARKUP_CHECK MAC_WINDOW GALLERY)
  if(NOT DEFINED ${tool})
    message(FATAL_ERROR "${tool} is not given")
  endif()
endforeach()

file(GLOB pages LIST_DIRECTORIES false "${GALLERY}/*.sui")
file(GLOB resource_files LIST_DIRECTORIES false "${GALLERY}/*.src")
if(NOT pages)
  message(FATAL_ERROR "no page in ${GALLERY}")
endif()

set(problems "")
# Runs one reader over FILE; a non-zero exit, or (for the Mac face) anything logged, is a problem.
function(gallery_read face file)
  if(face STREQUAL "windows")
    execute_process(COMMAND "${MARKUP_CHECK}" ${ARGN} "${file}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE logged)
    set(logged_is_problem FALSE)
  else()
    execute_process(COMMAND "${MAC_WINDOW}" "${file}" ${ARGN}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE logged)
    set(logged_is_problem TRUE)
  endif()
  if(NOT status EQUAL 0)
    # The checker prints the document then the error; the error lines are what matter.
    string(REGEX MATCHALL "(^|\n)Line [^\n]*" reasons "${output}")
    string(REPLACE "\n" "" reasons "${reasons}")
    list(JOIN reasons "\n  " reasons)
    string(APPEND problems "${face} (${ARGN}) ${file}: exit ${status}\n  ${reasons}${logged}\n")
  elseif(logged_is_problem AND NOT logged STREQUAL "")
    string(APPEND problems "${face} (${ARGN}) ${file}: logged\n  ${logged}\n")
  endif()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

foreach(page IN LISTS pages)
  gallery_read(windows "${page}" --lenient)
  gallery_read(mac "${page}" --dump)
endforeach()
foreach(resource_file IN LISTS resource_files)
  gallery_read(windows "${resource_file}" --resources)
  gallery_read(mac "${resource_file}" --resource-file --dump)
endforeach()

list(LENGTH pages page_count)
list(LENGTH resource_files resource_count)
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "shared gallery documents with problems:\n${problems}")
endif()
message(STATUS "${page_count} pages and ${resource_count} resource files read by both faces")
