/*
 * Entry point of the daemon program; SetupDaemonMain does the work.
 */
#include "apps/daemon/Daemon.h"

int main(int argc, char** argv) { return SetupDaemonMain(argc, argv); }
