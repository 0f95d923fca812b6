# The ctest shipped-resources.untranslated-planted: a copy of the shipped screens whose German
# wizard declares a property with an English text, as the wizard once declared its Cancel button's
# text. The check must fail and name the text and the language. TREE: the resource tree, OUT: a
# folder of the test's own, PYTHON, CHECK: untranslated_texts.py, SAME: the texts that stay the same.
set(lcid ${TREE}/Setup.app/Contents/Resources/lcid)
set(copy ${OUT}/planted)
file(REMOVE_RECURSE ${copy})
file(COPY ${lcid}/1033 ${lcid}/1031 DESTINATION ${copy}/Setup.app/Contents/Resources/lcid FILES_MATCHING PATTERN "*.sui")
set(wizard ${copy}/Setup.app/Contents/Resources/lcid/1031/Setup.sui)
file(READ ${wizard} markup)
string(REPLACE "<Data:Property Name='Working' BooleanValue='false'/>"
               "<Data:Property Name='Working' BooleanValue='false'/><Data:Property Name='Planted' StringValue='Welcome'/>"
               planted "${markup}")
if(planted STREQUAL markup)
  message(FATAL_ERROR "the German wizard has no property 'Working' to plant beside")
endif()
file(WRITE ${wizard} "${planted}")
execute_process(COMMAND ${PYTHON} ${CHECK} ${copy} ${SAME} RESULT_VARIABLE result OUTPUT_VARIABLE output)
message(STATUS "${output}")
if(NOT result EQUAL 1)
  message(FATAL_ERROR "the check ended with ${result}, not 1")
endif()
