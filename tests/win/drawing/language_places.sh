#!/usr/bin/env bash
# Runs a test program with the language file's three places made safe to
# write: C:\ is the test prefix's own drive_c, D: is mapped to a scratch
# folder and the current folder is another. Whatever the run leaves there is
# removed, and a D: mapping or a C:\DspLanguage.ini that was there before is
# put back. Usage: language_places.sh <program> [arguments...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/wine-env.sh"
# The prefix changed below must be the one the program runs in: with no
# display that answers, wine-run.sh would make one of its own, so the session
# (screen and prefix) is made here instead.
session=0
display=0
kestra_display_ready || display=$?
if [ "$display" = 2 ]; then
  exit 1
elif [ "$display" = 0 ]; then
  kestra_prepare_prefix
else
  session=1
  kestra_trap_private_session
  kestra_begin_private_session || exit 1
fi

scratch=$(mktemp -d)
mkdir -p "$scratch/d" "$scratch/cwd" "$scratch/saved"
touch "$scratch/d/kestra-language-scratch" "$scratch/cwd/kestra-language-scratch-cwd"
drive_d="$WINEPREFIX/dosdevices/d:"
c_file="$WINEPREFIX/drive_c/DspLanguage.ini"
restore() {
  rm -f "$drive_d" "$c_file"
  [ -e "$scratch/saved/d:" ] || [ -L "$scratch/saved/d:" ] && mv "$scratch/saved/d:" "$drive_d"
  [ -e "$scratch/saved/DspLanguage.ini" ] && mv "$scratch/saved/DspLanguage.ini" "$c_file"
  rm -rf "$scratch"
}
if [ "$session" = 1 ]; then kestra_trap_private_session restore; else trap restore EXIT; fi
{ [ -e "$drive_d" ] || [ -L "$drive_d" ]; } && mv "$drive_d" "$scratch/saved/d:"
[ -e "$c_file" ] && mv "$c_file" "$scratch/saved/DspLanguage.ini"
ln -s "$scratch/d" "$drive_d"

cd "$scratch/cwd"
bash "$root/scripts/wine-run.sh" "$@"
