#!/bin/bash
# Runs ngircd for the test fixture (ngircd_server). Under Wine a Windows process
# can start a Linux one, but cannot pass it pipes, wait for it or signal it; so
# the fixture listens on a loopback control port and this script connects to it,
# starts ngircd, reports "started <pid>", and kills ngircd when the fixture says
# "stop" or goes away (its end of the socket closes, also when the test crashes).
# It answers "stopped" once ngircd is gone, or "exited" if ngircd ended first;
# if the fixture went away unannounced it also removes the fixture's folder.
#
# usage: ngircd_launcher.sh <control-port> <config-file> <log-file>
set -u
control_port=$1 config=$2 log=$3

# Hold none of the descriptors Wine passed down (the test runner's pipes among
# them): a runner waits for its pipes to close before it reports a test.
exec 0</dev/null 1>>"$log" 2>&1
for fd in /proc/$$/fd/*; do
    fd=${fd##*/}
    case $fd in 0|1|2|255) ;; *) eval "exec $fd>&-" 2>/dev/null ;; esac
done

exec 3<>"/dev/tcp/127.0.0.1/$control_port" || exit 1

ngircd=$(command -v ngircd || echo /usr/sbin/ngircd)
"$ngircd" -n -f "$config" 3>&- &
pid=$!
echo "started $pid" >&3

# Wait for "stop" or for the fixture to go away, watching ngircd meanwhile.
status=stopped
while :; do
    if ! kill -0 "$pid" 2>/dev/null; then status=exited; break; fi
    read -r -t 0.2 _ <&3
    result=$?
    [ $result -gt 128 ] && continue   # time-out
    [ $result -eq 0 ] || status=abandoned
    break
done

kill -TERM "$pid" 2>/dev/null
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
if [ "$status" = abandoned ]; then
    # The test process died without stopping us: its folder is ours to remove.
    folder=$(dirname "$config")
    case ${folder##*/} in qm-ngircd-*) rm -rf "$folder" ;; esac
fi
echo "$status" >&3 2>/dev/null
exit 0
