#!/usr/bin/env bash
# crescent-saver-setup on a table of ~/.xscreensaver files (saver_setup/): a list as
# xscreensaver-settings writes it, two written by hand, one as the system's file writes it, the
# hack already there (on or off), no list, no file; each gets Crescent added after the last
# entry in the file's own layout, or is left alone; --remove gives back the file before. Files
# it cannot read or parse, and a missing system list, leave everything as it was. The system
# list comes from a fixture of the app-defaults file's form.
#   check_saver_setup.sh SETUP_COMMAND
set -euo pipefail
setup=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/checking.sh"
fixtures=$here/saver_setup
export CRESCENT_SAVER_APP_DEFAULTS=$fixtures/app-defaults

# run CASE OPTION BEFORE AFTER STATUS MESSAGE: BEFORE and AFTER are fixture names, "-" for no
# file, "=" (AFTER) for BEFORE unchanged; MESSAGE must be in what the command prints.
run() {
    local name=$1 option=$2 before=$3 after=$4 status=$5 message=$6
    local home=$scratch/$name
    mkdir -p "$home"
    [ "$before" = - ] || { cp "$fixtures/$before" "$home/.xscreensaver" && chmod 640 "$home/.xscreensaver"; }
    [ "$after" = = ] && after=$before
    local printed got=0
    # shellcheck disable=SC2086
    printed=$(HOME=$home "$setup" $option 2>&1) || got=$?
    [ "$got" -eq "$status" ] || fail "$name: status $got, not $status: $printed"
    [[ $printed == *"$message"* ]] || fail "$name: printed '$printed', not '$message'"
    if [ "$after" = - ]; then
        [ ! -e "$home/.xscreensaver" ] || fail "$name: made a ~/.xscreensaver"
    elif ! cmp -s "$fixtures/$after" "$home/.xscreensaver"; then
        fail "$name: ~/.xscreensaver is not $after:"
        diff "$fixtures/$after" "$home/.xscreensaver" | cat -A || true
    fi
    if [ "$before" != - ] && [ -f "$home/.xscreensaver" ]; then
        [ "$(stat -c %a "$home/.xscreensaver")" = 640 ] || fail "$name: the file's mode changed"
    fi
    local left
    left=$(find "$home" -mindepth 1 ! -name .xscreensaver)
    [ -z "$left" ] || fail "$name: left $left beside the file"
    rm -rf "$home"
}

added="is in XScreenSaver's list"
copied="after the system's hacks"
present="is already in XScreenSaver's list"
removed="is no longer in XScreenSaver's list"
absent="is not in XScreenSaver's list"
unparsable="cannot read the programs: list"
#   case                  option    before                       after                status message
run settings-list         ""        settings-list.before         settings-list.after  0 "$added"
run one-line              ""        one-line.before              one-line.after       0 "$added"
run system-style          ""        system-style.before          system-style.after   0 "$added"
run unindented            ""        unindented.before            unindented.after     0 "$added"
run already-on            ""        settings-crescent-on.before  =                    0 "$present"
run already-off           ""        settings-crescent-off.before =                    0 "switched off: tick it"
run no-programs           ""        no-programs.before           no-programs.after    0 "$copied"
run no-file               ""        -                            no-file.after        0 "$copied"
run remove-settings-list  --remove  settings-list.after          settings-list.before 0 "$removed"
run remove-one-line       --remove  one-line.after               one-line.before      0 "$removed"
run remove-system-style   --remove  system-style.after           system-style.before  0 "$removed"
run remove-unindented     --remove  unindented.after             unindented.before    0 "$removed"
run remove-absent         --remove  settings-list.before         =                    0 "$absent"
run remove-no-programs    --remove  no-programs.before           =                    0 "$absent"
run remove-no-file        --remove  -                            -                    0 "$absent"
run unclosed-name         ""        unclosed-name.before         =                    1 "$unparsable"
run unclosed-name-remove  --remove  unclosed-name.before         =                    1 "$unparsable"
run two-lists             ""        two-lists.before             =                    1 "more than one programs: resource"
run bad-option            --add     settings-list.before         =                    2 "unknown option '--add'"
CRESCENT_SAVER_APP_DEFAULTS=$scratch/none \
run no-system-list        ""        no-programs.before           =                    1 "cannot read XScreenSaver's list"
CRESCENT_SAVER_APP_DEFAULTS=$scratch/none \
run no-system-list-file   ""        -                            -                    1 "cannot read XScreenSaver's list"

# Not a file it can edit: a folder in its place stays.
mkdir -p "$scratch/folder/.xscreensaver"
printed=$(HOME=$scratch/folder "$setup" 2>&1) && fail "a folder as ~/.xscreensaver: status 0"
[[ $printed == *"is not a regular file"* ]] || fail "a folder as ~/.xscreensaver: $printed"

# A link stays a link, to the file it named, which gets the entry.
mkdir -p "$scratch/linked/dotfiles"
cp "$fixtures/settings-list.before" "$scratch/linked/dotfiles/xscreensaver"
ln -s dotfiles/xscreensaver "$scratch/linked/.xscreensaver"
HOME=$scratch/linked "$setup" >/dev/null || fail "through a link: status $?"
[ -L "$scratch/linked/.xscreensaver" ] || fail "the link was replaced"
cmp -s "$fixtures/settings-list.after" "$scratch/linked/dotfiles/xscreensaver" ||
    fail "the file behind the link did not get the entry"

# --help and --version on standard output; a full one is an error.
[[ $("$setup" --help) == "usage: crescent-saver-setup [--remove]"* ]] || fail "--help"
[[ $("$setup" --version) =~ ^crescent-saver-setup\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version"
if "$setup" --version >/dev/full 2>/dev/null; then fail "--version >/dev/full: status 0"; fi

finish "crescent-saver-setup: every ~/.xscreensaver of the table as expected"
