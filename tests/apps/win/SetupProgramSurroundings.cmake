# The program starting itself again and the events around it, each a scenario and its person in
# apps/win/scenarios, run in a network namespace of their own (routers on port 80, the update
# service on 443) with their pictures checked (pictured_scenario_test). The scenario's "expect"
# decides the exit code; the report lines are checked here.
function(setup_program_surroundings_test name pass)
  pictured_scenario_test(${name} ${name} ${ARGN})
  set_tests_properties(setup-program.${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${pass}(.*\n)?status 0\npictures: [0-9]+ checked"
    FAIL_REGULAR_EXPRESSION "\nexpected |\nuser: |keep\\.txt|\nmarked for deletion: |pictures: FAILED")
endfunction()
# The update: one query, the signed archive and its signature fetched (into memory: nothing of it
# is written to the temporary folder), the unpacked Setup.exe started with -isupdate; the update's
# folder, with the junction planted in it, is left for a later start of the program to remove
# (UpdateCleanupTest), and nothing is marked for deletion at the restart.
setup_program_surroundings_test(update-offered
  "update service: 1 query, 1 archive, 1 signature\nrelaunch: \"C:[^\"]*\\\\Temp\\\\Corvane\\\\Setup-2\\.0\\.0\\.7\\.[0-9A-F]+\\\\Setup\\.exe\" -lcid 1033 -isupdate\nleft for a later start: C:[^\n]*\\\\Temp\\\\Corvane\\\\Setup-2\\.0\\.0\\.7\\.[0-9A-F]+\n")
# The user logs off while a step runs: the program switched the Wi-Fi pop-ups off, gives them back
# and ends its setup thread before the session ends.
setup_program_surroundings_test(logoff
  "pages: [^\n]*ConnectingPage\nexit code: 0\n.*event logoff: [1-9][0-9]* windows told, Wi-Fi pop-ups switched off at the time\nWi-Fi pop-up settings: as before the run\nsetup thread: ended\n")
# The program is told to end while a step runs: the step is cancelled and the setup thread waited
# for before the wizard goes.
setup_program_surroundings_test(shutdown-during-step
  "pages: [^\n]*ConnectingPage\nexit code: 0\n.*event close: asked\nWi-Fi pop-up settings: as before the run\nsetup thread: ended\n")
# German chosen in the language list: the program starts its own Setup.exe with -lcid 1031, and the
# German instance shows its pages in German; the person presses Abbrechen on the wireless settings
# page and confirms the German cancel prompt.
setup_program_surroundings_test(german
  "page 30 EulaPage -> [^\n]*/[0-9]+-EulaPage\\.png\n.*popup SetupCancelPrompt -> [^\n]*\n.*pages: PrepareSetupPage EulaPage PrepareSetupPage EulaPage PrepareSetupPage WiringInstructionsPage ConnectingPage ConfigureLanPage CancellingPage\nexit code: 0\n.*relaunch: \"C:[^\"]*\\\\Corvane Connect Setup\\\\Setup\\.exe\" -lcid 1031\n")
# Started again while the first runs (its wizard put away): the second ends with 1 after lending
# the first the foreground and waking it; the first is back in front and the setup goes on.
setup_program_surroundings_test(second-instance
  "pages: [^\n]*ConfigureLanPage SuccessPage[^\n]*\nexit code: 0\nrouter cv: configured.*event instance: exit 1, the first allowed the foreground, the first woken, the first raised\n")
# Nothing newer offered: one query and the run goes on. An archive signed with another key: fetched,
# refused by its signature, and the run goes on with the running program. Neither starts anything.
setup_program_surroundings_test(update-none
  "EulaPage PrepareSetupPage WiringInstructionsPage[^\n]* SuccessPage\nexit code: 0\nrouter cv: configured.*update service: 1 query, 0 archive, 0 signature\n")
setup_program_surroundings_test(update-wrong-key
  "DownloadingUpdatePage WiringInstructionsPage[^\n]* SuccessPage\nexit code: 0\nrouter cv: configured.*update service: 1 query, 1 archive, 1 signature\n")
set_tests_properties(setup-program.update-none setup-program.update-wrong-key PROPERTIES
  FAIL_REGULAR_EXPRESSION "\nexpected |\nuser: |\nrelaunch: |\\\\Setup-2\\.0\\.0\\.7\\.[0-9A-F]+|\nmarked for deletion: |pictures: FAILED")
# The program takes the development key the scenario plants only in a development build; without
# a key it asks the update service nothing, so even the query update-none counts never comes.
# Disabled elsewhere, they make no pictures either, so setup-pictures-swaps leaves their folders out.
if(NOT SXI_DEVELOPMENT_BUILD)
  set(development_runs update-offered update-wrong-key update-none)
  list(TRANSFORM development_runs PREPEND setup-program. OUTPUT_VARIABLE development_tests)
  set_tests_properties(${development_tests} PROPERTIES DISABLED TRUE)
  get_property(pictured GLOBAL PROPERTY SETUP_PROGRAM_PICTURED)
  list(REMOVE_ITEM pictured ${development_runs})
  set_property(GLOBAL PROPERTY SETUP_PROGRAM_PICTURED ${pictured})
endif()

# The entry's relaunch mechanics on their own: the start recorded, held and run as the next instance.
sxi_test(test_setup_entry_instances PLATFORM win
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/linux/NextInstanceTest.cpp ${PROJECT_SOURCE_DIR}/apps/win/linux/NextInstance.cpp
  DEPS host_win host_sim
  LABELS win)
