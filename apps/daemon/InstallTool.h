#pragma once
// InstallTool: the privileged tool the Mac application runs with administrator rights to install
// its daemon: `InstallTool /bin/bash SCRIPT -i`. It opens the script, SetupDaemon and the launchd
// job beside it once each (no link followed), refuses any that another user than its owner could
// change (the file as it is open, and every folder on its way), makes /Library/PrivilegedHelperTools
// root:wheel 0755 when it is missing (and refuses it when it is not root's alone), copies the open
// files into a root-owned staging folder there, runs the staged script as root, and writes the
// script's exit code to its standard output between <PRIVELEGEDEXITCODE> tags. A script that runs
// longer than 60 s is ended; then no code is written.
int InstallToolMain(int argc, char** argv);
