#!/bin/sh
# Starts the Dravik core client: dravik_startup.sh [ARCHIVE [-nolog] [name=value ...]]
# Needs Java 8 or later, under JAVA_HOME or on the path. CORECLIENT_JAVA_OPTIONS goes to it, such as -Xmx2g.
archive=${1:-coreclient.jar}
[ $# -eq 0 ] || shift

# For "allow = login" in coreclient.properties, which serves the address of the login: not every telnet
# server says what it is.
if [ -z "$SSH_CONNECTION$SSH_CLIENT$REMOTEHOST" ]; then
  REMOTEHOST=$(who -m 2>/dev/null | sed -n 's/.*(\(.*\)).*/\1/p')
  export REMOTEHOST
fi

# shellcheck disable=SC2086 # the options are several words
exec "${JAVA_HOME:+$JAVA_HOME/bin/}java" $CORECLIENT_JAVA_OPTIONS -jar "$archive" "$@"
