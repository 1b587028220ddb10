#!/usr/bin/env bash
# Keeps the README's promise honest: makes a minimal Debian 12 (bookworm) root with debootstrap
# from this machine's own apt sources, clones the project into it, and runs the README's test
# command there as a new user would (as root, with no standard input). Its last lines and its
# exit status are the test command's.
#
#   tests/fresh-debian.sh [REF | DIR]
#
# REF is a commit of this folder's repository (HEAD by default); DIR is another repository,
# taken at its HEAD. Needs root, debootstrap, git and util-linux; a run downloads about 600 MB.
#
# Everything lives in $CRESCENT_FRESH_DEBIAN (default /var/cache/crescent-fresh-debian):
# pristine/ is debootstrap's root, made once and copied for every run; root/ is the last run's
# root, kept for a look afterwards and replaced by the next run. rm -rf that folder throws both
# away: the mounts of a run live in a mount namespace of its own and never outlast it.
set -euo pipefail

usage() { echo "usage: tests/fresh-debian.sh [REF | DIR]" >&2; }
fail() {
    echo "fresh-debian: $*" >&2
    exit 2
}

[ $# -le 1 ] || {
    usage
    exit 2
}
case "${1:-}" in -h | --help)
    usage
    exit 0
    ;;
esac
[ "$(id -u)" -eq 0 ] || fail "run it as root: it makes a root with debootstrap and mounts into it"
for tool in debootstrap git unshare chroot flock; do
    command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install debootstrap git util-linux)"
done

script=$(readlink -f "$0")
# Every mount below is made in a mount namespace of this run's own, so none reaches the machine's
# and none can outlast the run, however it ends.
if [ "$(readlink /proc/self/ns/mnt)" = "$(readlink /proc/1/ns/mnt)" ]; then
    exec unshare --mount --propagation private "$script" "$@"
fi

if [ -d "${1:-}" ]; then
    source_repository=$(git -C "$1" rev-parse --show-toplevel)
    ref=HEAD
else
    source_repository=$(git -C "$(dirname "$script")" rev-parse --show-toplevel)
    ref=${1:-HEAD}
fi
commit=$(git -C "$source_repository" rev-parse --verify --quiet "$ref^{commit}") ||
    fail "$ref is not a commit of $source_repository"
if [ -n "$(git -C "$source_repository" status --porcelain --untracked-files=no)" ]; then
    echo "fresh-debian: note: changes not committed in $source_repository are not part of the run" >&2
fi

dir=${CRESCENT_FRESH_DEBIAN:-/var/cache/crescent-fresh-debian}
case "$dir" in /*) ;; *) fail "CRESCENT_FRESH_DEBIAN must be an absolute path" ;; esac
[[ "$dir" != *[[:space:]]* ]] || fail "CRESCENT_FRESH_DEBIAN must not contain spaces"
pristine=$dir/pristine
root=$dir/root
# The folder is wiped in part on every run, so it must be one of this script's own making.
if [ ! -e "$dir/.crescent-fresh-debian" ]; then
    [ ! -e "$dir" ] || [ -z "$(ls -A "$dir")" ] || fail "$dir is not empty and not a folder of this script's"
    mkdir -p "$dir"
    touch "$dir/.crescent-fresh-debian"
fi
exec 9>"$dir/lock"
if ! flock -n 9; then
    echo "fresh-debian: waiting for the other run in $dir to finish"
    flock 9
fi

# Unmounts whatever is mounted in this run's folder, deepest first, after ending the processes
# still running in the root (a server a test left behind would hold its mounts).
release_mounts() {
    local process pids=()
    for process in /proc/[0-9]*; do
        [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && pids+=("${process#/proc/}")
    done
    if [ ${#pids[@]} -gt 0 ]; then
        kill -TERM "${pids[@]}" 2>/dev/null || true
        sleep 2
        kill -KILL "${pids[@]}" 2>/dev/null || true
    fi
    awk -v dir="$dir/" 'index($5, dir) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
        while read -r mount; do umount "$mount" 2>/dev/null || umount --lazy "$mount"; done
}
trap release_mounts EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# This machine's entries for Debian 12's archive, one "URI SUITE COMPONENTS..." a line, from its
# apt sources in either format. Other archives (their suites have other names) are left out, so
# that the root is plain Debian.
debian_sources() {
    local files=()
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    awk '
        function debian(suite) { return suite ~ /^bookworm(-(updates|security|backports))?$/ }
        function flush(   uris, suites, uri_count, suite_count, u, s) {
            if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no") {
                uri_count = split(stanza_uris, uris, " ")
                suite_count = split(stanza_suites, suites, " ")
                for (u = 1; u <= uri_count; u++)
                    for (s = 1; s <= suite_count; s++)
                        if (debian(suites[s])) print uris[u], suites[s], components
            }
            types = stanza_uris = stanza_suites = components = enabled = ""
        }
        FNR == 1 { if (deb822) flush(); deb822 = FILENAME ~ /\.sources$/ }
        /^[ \t]*#/ { next }
        { sub(/#.*/, "") }
        deb822 && /^[ \t]*$/ { flush(); next }
        deb822 {
            field = tolower($1); $1 = ""; sub(/^ +/, "")
            if (field == "types:") types = $0
            else if (field == "uris:") stanza_uris = $0
            else if (field == "suites:") stanza_suites = $0
            else if (field == "components:") components = $0
            else if (field == "enabled:") enabled = $0
            next
        }
        $1 == "deb" {
            first = 2
            if ($2 ~ /^\[/) while (first <= NF && $first !~ /\]$/) first++
            if ($2 ~ /^\[/) first++
            line = ""
            for (i = first + 2; i <= NF; i++) line = line " " $i
            if (debian($(first + 1))) print $first, $(first + 1) line
        }
        END { if (deb822) flush() }
    ' "${files[@]}"
}

sources=$(debian_sources)
mirror=$(awk '$2 == "bookworm" { print $1; exit }' <<<"$sources")
[ -n "$mirror" ] || fail "this machine's apt sources have no entry for Debian 12 (bookworm)"

if [ ! -d "$pristine" ]; then
    echo "fresh-debian: making a minimal Debian 12 root from $mirror (once; kept in $pristine)"
    rm -rf --one-file-system "$pristine.partial"
    if ! debootstrap --variant=minbase bookworm "$pristine.partial" "$mirror" >"$dir/debootstrap.log" 2>&1; then
        tail -n 20 "$dir/debootstrap.log" >&2
        fail "debootstrap failed; its log is $dir/debootstrap.log"
    fi
    release_mounts
    mv "$pristine.partial" "$pristine"
fi

echo "fresh-debian: a fresh copy of the root in $root"
release_mounts # and the processes of a run that was killed outright
rm -rf --one-file-system "$root"
cp -a "$pristine" "$root"

# Apt inside reaches the archive as the machine's apt does: the same Debian entries, and the
# machine's settings for fetching (proxies, certificates, dates) with the files they name. Files
# that hook commands into apt belong to the machine's own programs, so they stay out.
sed 's/^\([^ ]*\) /deb \1 /' <<<"$sources" >"$root/etc/apt/sources.list"
rm -f "$root"/etc/apt/sources.list.d/*
for file in /etc/apt/apt.conf /etc/apt/apt.conf.d/*; do
    [ -f "$file" ] && grep -q 'Acquire::' "$file" && ! grep -q 'Invoke' "$file" || continue
    cp "$file" "$root/etc/apt/apt.conf.d/"
    { grep -o '"/[^"]*"' "$file" || true; } | tr -d '"' | while read -r named; do
        if [ -f "$named" ]; then install -D -m 644 "$named" "$root$named"; fi
    done
done
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
cp -L /etc/hosts "$root/etc/hosts"
# A root that is not a booted machine starts no services while its packages install.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

# The environment of a new root login, with the machine's certificate and proxy settings. The
# certificate files get places of their own in the root: the bundle that Debian's ca-certificates
# writes would replace a copy at the same path, and with it a private authority.
environment=(HOME=/root USER=root LOGNAME=root SHELL=/bin/bash
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
[ -z "${TERM:-}" ] || environment+=("TERM=$TERM")
for setting in NODE_EXTRA_CA_CERTS SSL_CERT_FILE REQUESTS_CA_BUNDLE; do
    file=${!setting:-}
    [ -n "$file" ] || continue
    [ -f "$file" ] || fail "$setting names $file, which is not a file"
    install -D -m 644 "$file" "$root/etc/ssl/machine/$setting.pem"
    environment+=("$setting=/etc/ssl/machine/$setting.pem")
done
for setting in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    [ -z "${!setting:-}" ] || environment+=("$setting=${!setting}")
done

git init --quiet --initial-branch=main "$root/root/crescent"
git -C "$root/root/crescent" fetch --quiet "$source_repository" "$commit"
git -C "$root/root/crescent" checkout --quiet --detach "$commit"

mount -t proc proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
# Chromium and Xvfb share memory through /dev/shm: a fresh one, as a booted machine has.
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"

echo "fresh-debian: bash .ci/run in a plain Debian 12, at $(git -C "$source_repository" log -1 --format='%h %s' "$commit")"
# In the background, so that Ctrl+C or a signal ends the run at once (the trap then ends what
# still runs in the root), with the interrupt keys' signals as they are in a terminal.
env --default-signal=INT,QUIT chroot "$root" /usr/bin/env -i "${environment[@]}" \
    /bin/bash -c 'cd ~/crescent && exec bash .ci/run' </dev/null 9>&- &
status=0
wait "$!" || status=$?
exit "$status"
