# Builds the shipped resource tree (see CMakeLists.txt). Fails on the first tool that fails, so a
# broken table or screen never leaves a half-made tree behind: the tree is made beside and moved
# into place at the end.
# STRINGS: sui-strings, PYTHON: python3, SOURCE: apps/win/resources, ENGLISH_WORD_LISTS: the
# English word lists, TREE: the output folder, LANGUAGES: the LCIDs.
function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} ended with ${result}:\n${output}${errors}")
  endif()
endfunction()

set(work ${TREE}.new)
set(resources ${work}/Setup.app/Contents/Resources)
set(documents ${work}/Documentation)
set(master ${SOURCE}/strings/Strings.master.sus)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${resources}/images ${documents})

file(COPY ${SOURCE}/Setup.src ${SOURCE}/model.txt DESTINATION ${resources})
run_checked(${PYTHON} ${SOURCE}/images/make_images.py ${resources}/images)
file(COPY ${SOURCE}/Documentation/ DESTINATION ${documents} PATTERN "*.py" EXCLUDE)

file(GLOB screens ${SOURCE}/screens/*.sui)
foreach(lcid IN LISTS LANGUAGES)
  set(language ${resources}/lcid/${lcid})
  file(MAKE_DIRECTORY ${language})
  run_checked(${STRINGS} export ${master} --sus --lcid ${lcid} ${language}/Strings.sus)
  foreach(screen IN LISTS screens)
    get_filename_component(name ${screen} NAME)
    if(lcid EQUAL 1033)
      file(COPY ${screen} DESTINATION ${language})
    else()
      run_checked(${STRINGS} translate ${screen} ${master} --lcid ${lcid} ${language}/${name})
    endif()
  endforeach()
  file(GLOB own ${SOURCE}/lcid/${lcid}/*)
  if(lcid EQUAL 1033)
    file(GLOB words ${ENGLISH_WORD_LISTS}/*.words.dict)
    list(APPEND own ${words})
  endif()
  file(COPY ${own} DESTINATION ${language})
  file(MAKE_DIRECTORY ${documents}/Help/${lcid})
  run_checked(${PYTHON} ${SOURCE}/Documentation/make_pdf.py ${lcid} ${documents}/Help/${lcid}/Disable3rdPartyWireless.pdf)
endforeach()

file(REMOVE_RECURSE ${TREE})
file(RENAME ${work} ${TREE})
