#!/usr/bin/env bash
# Runs a Windows program under Debian's 64-bit Wine loader (the `wine` wrapper
# would pick the 32-bit loader, which this kernel cannot run).
exec "${USTAWNIK_WINE:-/usr/lib/wine/wine64}" "$@"
