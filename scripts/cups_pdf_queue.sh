#!/usr/bin/env bash
# A private print server with one PDF queue, for the printing tests:
#   cups_pdf_queue.sh start DIR   configuration, spool and socket under DIR,
#                                 queue "KelvoraPDF" on the cups-pdf backend
#   cups_pdf_queue.sh stop DIR    stops that server by its pid, removes DIR
# Start always succeeds: without a server it writes DIR/reason instead of
# DIR/ready, and the tests skip with that reason. The PDFs land in cups-pdf's
# own output folder (${HOME}/PDF of the printing user), named after the job.
set -u
command="${1:-}"
dir="${2:-}"
if [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

stop() {
  if [ -f "$dir/cupsd.pid" ]; then
    pid="$(cat "$dir/cupsd.pid")"
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  rm -rf "$dir"
}

fail() {
  echo "$1" > "$dir/reason"
  echo "no print server: $1"
  exit 0
}

case "$command" in
stop)
  stop
  exit 0
  ;;
start) ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac

stop
mkdir -p "$dir"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -x /usr/sbin/cupsd ] || fail "cupsd is not installed"
[ -x /usr/lib/cups/backend/cups-pdf ] || fail "the cups-pdf backend is not installed"
[ -f "$ppd" ] || fail "the cups-pdf PPD is not installed"
[ "$(id -u)" -eq 0 ] || fail "the print server needs root to start"

mkdir -p "$dir/root/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log"
chgrp -R lp "$dir"
chmod 0755 "$dir" "$dir/root" "$dir/cache" "$dir/state" "$dir/log"
chmod 0710 "$dir/spool"
chmod 1770 "$dir/spool/tmp"
socket="$dir/cups.sock"

cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir/root
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
CONF

cat > "$dir/cupsd.conf" <<CONF
Listen $socket
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF

/usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" > "$dir/log/cupsd.out" 2>&1 &
echo $! > "$dir/cupsd.pid"
for _ in $(seq 100); do
  [ -S "$socket" ] && break
  sleep 0.1
done
[ -S "$socket" ] || fail "cupsd did not start: $(tail -n 3 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null | tr '\n' ' ')"

if ! CUPS_SERVER="$socket" /usr/sbin/lpadmin -p KelvoraPDF -E -v cups-pdf:/ -P "$ppd" > "$dir/log/lpadmin.out" 2>&1; then
  fail "the PDF queue could not be added: $(cat "$dir/log/lpadmin.out" | tr '\n' ' ')"
fi
echo "$socket" > "$dir/ready"
echo "print server at $socket"
