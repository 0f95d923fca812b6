# Builds the shipped resource tree (see CMakeLists.txt). Fails on the first tool that fails, so a
# broken table or screen never leaves a half-made tree behind: the tree is made beside and moved
# into place at the end.
# STRINGS: sui-strings, PYTHON: python3, SOURCE: apps/win/resources, TREE: the output folder,
# LANGUAGES: the LCIDs (the first, 1033, is the language of the screens in SOURCE/lcid/1033).
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/RunChecked.cmake)

set(work ${TREE}.new)
set(resources ${work}/Setup.app/Contents/Resources)
set(documents ${work}/Documentation)
set(master ${SOURCE}/strings/Strings.master.sus)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${resources}/images ${documents})

file(COPY ${SOURCE}/Setup.src ${SOURCE}/model.txt DESTINATION ${resources})
file(COPY ${SOURCE}/images/ DESTINATION ${resources}/images FILES_MATCHING PATTERN "*.png")
file(COPY ${SOURCE}/Documentation/ DESTINATION ${documents} PATTERN "*.py" EXCLUDE)

file(GLOB screens ${SOURCE}/lcid/1033/*.sui)
list(FILTER screens EXCLUDE REGEX "\\.rtf\\.sui$")
foreach(lcid IN LISTS LANGUAGES)
  set(language ${resources}/lcid/${lcid})
  file(MAKE_DIRECTORY ${language})
  # The language's own files (its licence text, word lists; for English the screens), then its
  # screens translated from the English ones, then its string table exported from the master.
  # Only English is kept under lcid/ in the sources, which is thus a complete English resources
  # folder; the other languages' own files are in translations/.
  file(GLOB own ${SOURCE}/lcid/${lcid}/* ${SOURCE}/translations/${lcid}/*)
  file(COPY ${own} DESTINATION ${language})
  if(NOT lcid EQUAL 1033)
    foreach(screen IN LISTS screens)
      get_filename_component(name ${screen} NAME)
      run_checked(${STRINGS} translate ${screen} ${master} --lcid ${lcid} ${language}/${name})
    endforeach()
  endif()
  run_checked(${STRINGS} export ${master} --sus --lcid ${lcid} ${language}/Strings.sus)
  file(MAKE_DIRECTORY ${documents}/Help/${lcid})
  run_checked(${PYTHON} ${SOURCE}/Documentation/make_pdf.py ${lcid} ${documents}/Help/${lcid}/Disable3rdPartyWireless.pdf)
endforeach()

file(REMOVE_RECURSE ${TREE})
file(RENAME ${work} ${TREE})
