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
kestra_temp_dir
scratch=$(mktemp -d "$KESTRA_TMP/language.XXXXXX")
mkdir -p "$scratch/d" "$scratch/cwd" "$scratch/saved"
touch "$scratch/d/kestra-language-scratch" "$scratch/cwd/kestra-language-scratch-cwd"
drive_d="" c_file=""
restore() {
  [ -z "$drive_d" ] || rm -f "$drive_d" "$c_file"
  [ -e "$scratch/saved/d:" ] || [ -L "$scratch/saved/d:" ] && mv "$scratch/saved/d:" "$drive_d"
  [ -e "$scratch/saved/DspLanguage.ini" ] && mv "$scratch/saved/DspLanguage.ini" "$c_file"
  rm -rf "$scratch"
  rmdir "$KESTRA_TMP" 2>/dev/null
  true
}
# The prefix changed below must be the one the program runs in: with no
# display that answers, wine-run.sh would make one of its own, so the screen
# and prefix are made ready here instead (a session of this script's own
# when there is no screen), and restore runs when the script ends.
kestra_screen_and_prefix restore || exit 1
drive_d="$WINEPREFIX/dosdevices/d:"
c_file="$WINEPREFIX/drive_c/DspLanguage.ini"
{ [ -e "$drive_d" ] || [ -L "$drive_d" ]; } && mv "$drive_d" "$scratch/saved/d:"
[ -e "$c_file" ] && mv "$c_file" "$scratch/saved/DspLanguage.ini"
ln -s "$scratch/d" "$drive_d"

cd "$scratch/cwd"
bash "$root/scripts/wine-run.sh" "$@"
