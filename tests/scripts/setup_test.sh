#!/bin/bash
# scripts/setup against recording stand-ins of the commands it runs: as root and as a user,
# with every package present and with some missing. Nothing on the machine is installed.
set -u
setup="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir -p "$bin"
ln -s "$(command -v grep)" "$bin/grep"

# Each stand-in appends its name and arguments, one call a line, to $RECORD.
standin() {
    printf '#!/bin/bash\necho "%s $*" >> "$RECORD"\n%s\n' "$1" "${2:-}" > "$bin/$1"
    chmod +x "$bin/$1"
}
standin id 'echo "$FAKE_UID"'
standin apt-get
standin debconf-set-selections 'read -r line; echo "  stdin: $line" >> "$RECORD"'
# Installed unless named in $FAKE_MISSING.
standin dpkg-query 'for p in $FAKE_MISSING; do [ "$p" = "${!#}" ] && exit 1; done; echo -n "install ok installed"'
# Runs the command after its options and VAR=value words, as sudo does.
standin sudo 'while [[ "$1" == -* ]]; do shift; done
while [[ "$1" == *=* ]]; do export "$1"; shift; done
exec "$@"'
mv "$bin/sudo" "$work/sudo"

failures=0
# run NAME UID MISSING WITH_SUDO EXPECTED_RC EXPECTED_CALLS
run() {
    local name="$1" uid="$2" missing="$3" with_sudo="$4" want_rc="$5" want="$6"
    rm -f "$bin/sudo"
    [ "$with_sudo" = yes ] && ln -s "$work/sudo" "$bin/sudo"
    : > "$work/record"
    RECORD="$work/record" FAKE_UID="$uid" FAKE_MISSING="$missing" PATH="$bin" \
        /bin/bash "$setup" > "$work/out" 2> "$work/err"
    local rc=$?
    local got
    got="$(grep -v '^dpkg-query ' "$work/record")"
    if [ "$rc" != "$want_rc" ] || [ "$got" != "$want" ]; then
        failures=$((failures + 1))
        echo "FAILED: $name (exit $rc, expected $want_rc)"
        echo "--- calls:"; echo "$got"
        echo "--- expected:"; echo "$want"
        echo "--- stderr:"; cat "$work/err"
    else
        echo "ok: $name"
    fi
}

selections='  stdin: wireshark-common wireshark-common/install-setuid boolean false'
as_root="id -u
debconf-set-selections 
$selections
apt-get update -qq
apt-get install -y -qq --no-install-recommends ninja-build tshark"
as_user="id -u
sudo DEBIAN_FRONTEND=noninteractive debconf-set-selections
debconf-set-selections 
$selections
sudo DEBIAN_FRONTEND=noninteractive apt-get update -qq
apt-get update -qq
sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ninja-build tshark
apt-get install -y -qq --no-install-recommends ninja-build tshark"

run "root, all present: nothing runs" 0 "" yes 0 ""
run "user, all present: nothing runs, no sudo" 1000 "" yes 0 ""
run "root, two missing: installed without sudo" 0 "tshark ninja-build" yes 0 "$as_root"
run "root without sudo on the machine" 0 "tshark ninja-build" no 0 "$as_root"
run "user, two missing: installed through sudo" 1000 "tshark ninja-build" yes 0 "$as_user"
run "user, two missing, no sudo: refused" 1000 "tshark ninja-build" no 1 "id -u"

# The refusal is one line naming what is missing.
if [ "$(wc -l < "$work/err")" != 1 ] || ! grep -q "ninja-build tshark" "$work/err"; then
    failures=$((failures + 1))
    echo "FAILED: refusal message:"; cat "$work/err"
fi

[ "$failures" -eq 0 ]
