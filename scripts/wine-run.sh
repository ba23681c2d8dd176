#!/usr/bin/env bash
# Runs a 32-bit Windows test program under Wine, quietly.
export WINEDEBUG=${WINEDEBUG:--all}
exec wine "$@"
