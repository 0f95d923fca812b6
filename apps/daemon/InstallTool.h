#pragma once
// InstallTool: the privileged tool the Mac application runs with administrator rights to install
// its daemon: `InstallTool /bin/bash SCRIPT -i`. It refuses what a user could change while it runs
// as root, copies the script and SetupDaemon beside it into a root-owned staging folder, runs the
// staged script as root, and writes the script's exit code to its standard output between
// <PRIVELEGEDEXITCODE> tags. A script that runs longer than 60 s is ended; then no code is written.
int InstallToolMain(int argc, char** argv);
