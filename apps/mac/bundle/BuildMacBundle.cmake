# Assembles Setup.app (see CMakeLists.txt) beside its final place and moves it there at the end, so
# a failing step never leaves half a bundle. BUNDLE: the output folder; INFO_PLIST; WIN_RESOURCES:
# the Windows program's Contents/Resources; MAC_RESOURCES: apps/mac/Resources; MAIN_MENUS: the main
# menus by language (apps/mac/bundle/lcid, LCID/MainMenu.xml);
# DAEMON_SOURCE: apps/daemon; STRINGS: sui-strings; SCREENS: the English screens
# (apps/win/resources/lcid/1033); MASTER: the master string table; DOCUMENTS: apps/mac/Documentation;
# PYTHON and MAKE_PDF: the writer of the help PDF.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/RunChecked.cmake)

set(work ${BUNDLE}.new)
set(contents ${work}/Contents)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${contents}/MacOS ${contents}/Daemon ${contents}/Resources)

file(COPY ${INFO_PLIST} DESTINATION ${contents})
# The executables are the programs the Linux entry binds to these files on the simulated disk.
file(WRITE ${contents}/MacOS/Setup "SetupMac: the program's main, bound by the Linux entry\n")
file(WRITE ${contents}/Daemon/SetupDaemon "SetupDaemon: the daemon's main, bound by the Linux entry\n")
file(WRITE ${contents}/Daemon/InstallTool "InstallTool: the installer tool's main, bound by the Linux entry\n")
file(COPY ${DAEMON_SOURCE}/daemoninstaller.sh ${DAEMON_SOURCE}/com.corvane.corvaneconnect.daemon.plist
     DESTINATION ${contents}/Daemon)

# The Windows program's resources as they ship, then what only the Mac has.
if(NOT IS_DIRECTORY ${WIN_RESOURCES})
  message(FATAL_ERROR "the Windows resource tree ${WIN_RESOURCES} is missing")
endif()
# The Windows theme stays out: the Mac reads its own (Setup.prc, SableBase.prc). The Mac's pictures
# are kept made; the script that draws them is no resource.
file(COPY ${WIN_RESOURCES}/ DESTINATION ${contents}/Resources PATTERN "*.src" EXCLUDE)
file(COPY ${MAC_RESOURCES}/ DESTINATION ${contents}/Resources PATTERN "*.py" EXCLUDE PATTERN "strings" EXCLUDE)

# The Mac's own documents (help, licences) in the resources folder, where the program looks for
# them: the Windows program's speak of Windows and stay beside Setup.exe. The help PDF is written per
# language from the Mac's texts.
file(COPY ${DOCUMENTS}/ DESTINATION ${contents}/Resources PATTERN "*.json" EXCLUDE)

# The Mac's copies of the screens that speak of the system: the Mac's texts (strings/Strings.mac.sus,
# by the English screens' texts) put in first, then the language's texts of the master table for
# the rest, as the Windows screens are translated.
file(GLOB languages RELATIVE ${contents}/Resources/lcid ${contents}/Resources/lcid/*)
foreach(lcid IN LISTS languages)
  foreach(screen Setup.sui)
    set(mac_screen ${work}/mac-${lcid}-${screen})
    run_checked(${STRINGS} translate ${SCREENS}/${screen} ${MAC_RESOURCES}/strings/Strings.mac.sus --lcid ${lcid} ${mac_screen})
    if(lcid EQUAL 1033)
      file(RENAME ${mac_screen} ${contents}/Resources/lcid/${lcid}/${screen})
    else()
      run_checked(${STRINGS} translate ${mac_screen} ${MASTER} --lcid ${lcid} ${contents}/Resources/lcid/${lcid}/${screen})
      file(REMOVE ${mac_screen})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${contents}/Resources/Help/${lcid})
  run_checked(${PYTHON} ${MAKE_PDF} ${lcid} ${contents}/Resources/Help/${lcid}/Disable3rdPartyWireless.pdf
              ${DOCUMENTS}/Disable3rdPartyWireless.json)
  # The menu bar speaks the wizard's language: each language folder has its own main menu.
  if(NOT EXISTS ${MAIN_MENUS}/${lcid}/MainMenu.xml)
    message(FATAL_ERROR "the main menu of language ${lcid} is missing: ${MAIN_MENUS}/${lcid}/MainMenu.xml")
  endif()
  file(COPY ${MAIN_MENUS}/${lcid}/MainMenu.xml DESTINATION ${contents}/Resources/lcid/${lcid})
  foreach(document Help/${lcid}/FAQ.html Legal/Eula/${lcid}/eula.html)
    if(NOT EXISTS ${contents}/Resources/${document})
      message(FATAL_ERROR "the bundle lacks Resources/${document}")
    endif()
  endforeach()
endforeach()

# A bundle with links could point its installation (run as root) anywhere: none may be in it.
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${work}/*)
foreach(entry IN LISTS entries)
  if(IS_SYMLINK ${entry})
    message(FATAL_ERROR "the bundle may hold no symbolic link: ${entry}")
  endif()
endforeach()
# What the wizard cannot start without.
foreach(required lcid/1033/MainMenu.xml Setup.prc SableBase.prc images/button.png images/popup.background.png
                 images/checkbox.png images/radiobutton.png
                 lcid/1033/SableDialogFrame.sui lcid/1033/Setup.sui lcid/1033/Strings.sus
                 Legal/license.notice.html)
  if(NOT EXISTS ${contents}/Resources/${required})
    message(FATAL_ERROR "the bundle lacks Resources/${required}")
  endif()
endforeach()

file(REMOVE_RECURSE ${BUNDLE})
file(RENAME ${work} ${BUNDLE})
