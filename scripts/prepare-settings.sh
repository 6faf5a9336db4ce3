#!/usr/bin/env bash
# Gives a new program folder a settings file that lists the sample database,
# so that the first start shows snippets instead of asking for files. An
# existing settings file is the user's and is left alone.
#   scripts/prepare-settings.sh SETTINGS.ini SAMPLE.mdb
set -euo pipefail
ini=$1 sample=$2
[ -e "$ini" ] && exit 0
{
  printf '[DATABASE]\r\n'
  printf 'DB#0name=Z:%s\r\n' "${sample//\//\\}"
  printf 'DB#0checked= 1\r\n'
} >"$ini"
