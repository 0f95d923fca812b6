#!/bin/bash
# Installs (-i) or removes (-u) SetupDaemon and its launchd job. Run as root: -i by InstallTool from
# its root-owned staging folder, -u by the daemon from the installed copy. The exit codes are the
# daemon protocol's installation codes; 0 is success.

case "$1" in
-i)
    # An older copy of the job goes first; its absence is no failure.
    /bin/launchctl unload /Library/LaunchDaemons/com.corvane.corvaneconnect.daemon.plist
    mkdir -p /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon || exit 168
    chown root:wheel /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon || exit 169
    chmod 755 /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon || exit 170
    cp /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon.staging/SetupDaemon /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon/SetupDaemon || exit 171
    cp /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon.staging/daemoninstaller.sh /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon/daemoninstaller.sh || exit 171
    cp /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon.staging/com.corvane.corvaneconnect.daemon.plist /Library/LaunchDaemons/com.corvane.corvaneconnect.daemon.plist || exit 171
    chown root:wheel /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon/SetupDaemon /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon/daemoninstaller.sh /Library/LaunchDaemons/com.corvane.corvaneconnect.daemon.plist || exit 169
    chmod 755 /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon/SetupDaemon /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon/daemoninstaller.sh || exit 170
    chmod 644 /Library/LaunchDaemons/com.corvane.corvaneconnect.daemon.plist || exit 170
    /bin/launchctl load /Library/LaunchDaemons/com.corvane.corvaneconnect.daemon.plist || exit 172
    exit 0
    ;;
-u)
    /bin/launchctl unload /Library/LaunchDaemons/com.corvane.corvaneconnect.daemon.plist || exit 174
    rm -f /Library/LaunchDaemons/com.corvane.corvaneconnect.daemon.plist || exit 175
    rm -rf /Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon || exit 176
    exit 0
    ;;
*)
    exit 166
    ;;
esac
