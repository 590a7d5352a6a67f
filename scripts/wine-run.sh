#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix the test command prepared
# (scripts/wine-prefix.sh, which sets Wine's environment), quietly and without
# a display.
set -euo pipefail
: "${WINEPREFIX:?run through scripts/test.sh, or source scripts/wine-prefix.sh first}"
# A Japanese system, as the editor's users have: the ANSI code page is 932.
exec env LC_ALL=ja_JP.UTF-8 wine "$@"
