# Assembles Setup.app (see CMakeLists.txt) beside its final place and moves it there at the end, so
# a failing step never leaves half a bundle. BUNDLE: the output folder; INFO_PLIST; WIN_RESOURCES:
# the Windows program's Contents/Resources; MAC_RESOURCES: apps/mac/Resources; MAIN_MENU;
# DAEMON_SOURCE: apps/daemon.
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
file(COPY ${MAC_RESOURCES}/ DESTINATION ${contents}/Resources PATTERN "*.py" EXCLUDE)
file(COPY ${MAIN_MENU} DESTINATION ${contents}/Resources)

# A bundle with links could point its installation (run as root) anywhere: none may be in it.
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${work}/*)
foreach(entry IN LISTS entries)
  if(IS_SYMLINK ${entry})
    message(FATAL_ERROR "the bundle may hold no symbolic link: ${entry}")
  endif()
endforeach()
# What the wizard cannot start without.
foreach(required MainMenu.xml Setup.prc SableBase.prc images/button.png images/popup.background.png
                 lcid/1033/SableDialogFrame.sui lcid/1033/Setup.sui lcid/1033/Strings.sus)
  if(NOT EXISTS ${contents}/Resources/${required})
    message(FATAL_ERROR "the bundle lacks Resources/${required}")
  endif()
endforeach()

file(REMOVE_RECURSE ${BUNDLE})
file(RENAME ${work} ${BUNDLE})
