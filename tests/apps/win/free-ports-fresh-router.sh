#!/bin/bash
# Setup on a scenario in the machine's own network, without a namespace of its own: where ports 80
# and 443 of the routers' loopback addresses are out of reach (no privilege), the routers, the
# internet and the update service listen on free ports and the program still reaches them.
# Exits 77 (skipped) where port 80 of the scenario's router can be had, as for a privileged user.
#   free-ports-fresh-router.sh SETUP SCENARIO PLAN ROUTER-ADDRESS
set -u
if perl -MIO::Socket::INET -e \
    'exit(IO::Socket::INET->new(LocalAddr => $ARGV[0], LocalPort => 80, Listen => 1, ReuseAddr => 1) ? 0 : 1)' "$4"; then
    echo "skipped: port 80 of $4 is within reach here"
    exit 77
fi
"$1" --scenario "$2" --user "$3" 2>&1
echo "status $?"
