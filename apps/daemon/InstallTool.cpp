/*
 * Entry point of the installer tool; InstallToolMain does the work.
 */
#include "apps/daemon/InstallTool.h"

int main(int argc, char** argv) { return InstallToolMain(argc, argv); }
