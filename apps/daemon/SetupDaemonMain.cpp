/*
 * Builds one Daemon and returns the code its run gives.
 */
#include "apps/daemon/Daemon.h"

int SetupDaemonMain(int, char**) {
    Daemon daemon;
    return daemon.run();
}
