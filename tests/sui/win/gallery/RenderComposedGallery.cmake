# Renders the composed wizard page (composed.sui and its parts in composed/) in English and in
# German: the German screens are written by sui-strings translate from composed/composed-de.sus,
# which must translate every text of the page (sui-strings validate). Fails on anything a tool
# reports; the pictures stay in this build folder for review.
# TOOL: sui-window, STRINGS: sui-strings, GALLERY: the gallery sources, OUT: the build folder.
function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} ended with ${result}:\n${output}${errors}")
  endif()
endfunction()

function(render folder png)
  file(REMOVE ${png})
  execute_process(COMMAND ${TOOL} ${folder}/composed.sui --resources ${folder} --fixed-font --png ${png}
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)
  # A headless run ends as cancelled (2) once the window was painted.
  if(NOT result EQUAL 2 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "sui-window ended with ${result}:\n${errors}")
  endif()
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "no picture was written to ${png}")
  endif()
  message(STATUS "the page is in ${png}")
endfunction()

set(table ${GALLERY}/composed/composed-de.sus)
file(GLOB images ${GALLERY}/images/*)
file(GLOB parts ${GALLERY}/composed/*.sui)
set(english ${OUT}/composed-en)
set(german ${OUT}/composed-de)
file(REMOVE_RECURSE ${english} ${german})
file(MAKE_DIRECTORY ${english} ${german})
file(COPY ${images} ${parts} ${GALLERY}/composed.sui DESTINATION ${english})
file(COPY ${images} DESTINATION ${german})

run_checked(${STRINGS} validate ${table} --lcid 1031)
foreach(screen IN LISTS parts ITEMS ${GALLERY}/composed.sui)
  get_filename_component(name ${screen} NAME)
  run_checked(${STRINGS} translate ${screen} ${table} --lcid 1031 ${german}/${name})
endforeach()

render(${english} ${OUT}/sui-gallery-composed.png)
render(${german} ${OUT}/sui-gallery-composed-de.png)
file(SHA256 ${OUT}/sui-gallery-composed.png english_sum)
file(SHA256 ${OUT}/sui-gallery-composed-de.png german_sum)
if(english_sum STREQUAL german_sum)
  message(FATAL_ERROR "the German page looks like the English one")
endif()
