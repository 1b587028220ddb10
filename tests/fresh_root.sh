# shellcheck shell=bash
# Fresh Debian 12 (bookworm) roots, made with debootstrap from this machine's own apt sources,
# for the scripts that check the project as a new machine or Debian's builders would have it
# (tests/fresh-debian.sh, tests/packaging/debian-build.sh, tests/packaging/cross-build.sh).
# Sourced by them; each needs root, debootstrap and util-linux.
#
# Everything lives in $CRESCENT_FRESH_DEBIAN (default /var/cache/crescent-fresh-debian):
# pristine/ is debootstrap's root, made once and copied for every run; each run's roots (root/,
# debian-build/, ...) are kept for a look afterwards and replaced by the next run of the same
# kind. rm -rf that folder throws all away: the mounts of a run live in a mount namespace of its
# own and never outlast it.

die() {
    echo "$(basename "$0" .sh): $*" >&2
    exit 2
}

# Re-runs the calling script in a mount namespace of its own (every mount below is made there,
# so none reaches the machine's and none can outlast the run, however it ends), after checking
# that it runs as root with its tools.
#   fresh_root_namespace SCRIPT ARGS...
fresh_root_namespace() {
    [ "$(id -u)" -eq 0 ] || die "run it as root: it makes a root with debootstrap and mounts into it"
    for tool in debootstrap git unshare chroot flock; do
        command -v "$tool" >/dev/null || die "$tool is missing (apt-get install debootstrap git util-linux)"
    done
    if [ "$(readlink /proc/self/ns/mnt)" = "$(readlink /proc/1/ns/mnt)" ]; then
        exec unshare --mount --propagation private "$@"
    fi
}

# Takes the roots' folder for this run (waiting for another run in it to finish), makes the
# pristine root if there is none yet, and arranges for every process and mount in the folder to
# be ended when the run ends.
fresh_root_begin() {
    dir=${CRESCENT_FRESH_DEBIAN:-/var/cache/crescent-fresh-debian}
    case "$dir" in /*) ;; *) die "CRESCENT_FRESH_DEBIAN must be an absolute path" ;; esac
    [[ "$dir" != *[[:space:]]* ]] || die "CRESCENT_FRESH_DEBIAN must not contain spaces"
    pristine=$dir/pristine
    # The folder is wiped in part on every run, so it must be one of this script's own making.
    if [ ! -e "$dir/.crescent-fresh-debian" ]; then
        [ ! -e "$dir" ] || [ -z "$(ls -A "$dir")" ] || die "$dir is not empty and not a folder of this script's"
        mkdir -p "$dir"
        touch "$dir/.crescent-fresh-debian"
    fi
    exec 9>"$dir/lock"
    if ! flock -n 9; then
        echo "$(basename "$0" .sh): waiting for the other run in $dir to finish"
        flock 9
    fi
    trap release_mounts EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP

    sources=$(debian_sources)
    mirror=$(awk '$2 == "bookworm" { print $1; exit }' <<<"$sources")
    [ -n "$mirror" ] || die "this machine's apt sources have no entry for Debian 12 (bookworm)"
    if [ ! -d "$pristine" ]; then
        echo "$(basename "$0" .sh): making a minimal Debian 12 root from $mirror (once; kept in $pristine)"
        rm -rf --one-file-system "$pristine.partial"
        if ! debootstrap --variant=minbase bookworm "$pristine.partial" "$mirror" >"$dir/debootstrap.log" 2>&1; then
            tail -n 20 "$dir/debootstrap.log" >&2
            die "debootstrap failed; its log is $dir/debootstrap.log"
        fi
        release_mounts
        mv "$pristine.partial" "$pristine"
    fi
    release_mounts # and the processes of a run that was killed outright
}

# Unmounts whatever is mounted in the roots' folder, deepest first, after ending the processes
# still running in its roots (a server a test left behind would hold its mounts).
release_mounts() {
    local process pids=()
    for process in /proc/[0-9]*; do
        [[ "$(readlink "$process/root" 2>/dev/null)" == "$dir"/* ]] && pids+=("${process#/proc/}")
    done
    if [ ${#pids[@]} -gt 0 ]; then
        kill -TERM "${pids[@]}" 2>/dev/null || true
        sleep 2
        kill -KILL "${pids[@]}" 2>/dev/null || true
    fi
    awk -v dir="$dir/" 'index($5, dir) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
        while read -r mount; do umount "$mount" 2>/dev/null || umount --lazy "$mount"; done
}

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

# Makes $dir/NAME a fresh copy of the pristine root, its apt reaching the archive as the
# machine's does, with /proc, /sys, /dev and a fresh /dev/shm mounted; sets root to its path and
# environment to a new root login's.
#   fresh_root_make NAME
fresh_root_make() {
    root=$dir/$1
    echo "$(basename "$0" .sh): a fresh copy of the root in $root"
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
        [ -f "$file" ] || die "$setting names $file, which is not a file"
        install -D -m 644 "$file" "$root/etc/ssl/machine/$setting.pem"
        environment+=("$setting=/etc/ssl/machine/$setting.pem")
    done
    for setting in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
        [ -z "${!setting:-}" ] || environment+=("$setting=${!setting}")
    done

    mount -t proc proc "$root/proc"
    mount --bind /sys "$root/sys"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    # Chromium and Xvfb share memory through /dev/shm: a fresh one, as a booted machine has.
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
}

# Runs a command in the root as a new root login would, with no standard input. In the
# background, so that Ctrl+C or a signal ends the run at once (the trap then ends what still runs
# in the root), with the interrupt keys' signals as they are in a terminal.
#   in_fresh_root COMMAND...
in_fresh_root() {
    local status=0
    env --default-signal=INT,QUIT chroot "$root" /usr/bin/env -i "${environment[@]}" "$@" </dev/null 9>&- &
    wait "$!" || status=$?
    return "$status"
}
