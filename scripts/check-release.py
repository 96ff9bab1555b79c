#!/usr/bin/env python3
"""Checks the release executable without running it: a 32-bit GUI PE image that
carries the application manifest and a version resource and imports only
system DLLs (statically linked, nothing to ship beside it), the libraries that
are not known DLLs only late, once the program has narrowed the library search."""
import re
import struct
import sys

SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
    "ole32.dll", "oleaut32.dll", "shell32.dll", "user32.dll", "version.dll", "ws2_32.dll",
    "wsock32.dll", "shlwapi.dll", "uxtheme.dll", "wininet.dll", "winhttp.dll", "iphlpapi.dll",
    "netapi32.dll", "rpcrt4.dll", "secur32.dll", "crypt32.dll", "bcrypt.dll", "imm32.dll",
    "winmm.dll", "msimg32.dll", "ntdll.dll", "api-ms-win-crt-runtime-l1-1-0.dll",
}
# Not "known DLLs": the loader would look beside the program first, so they
# may be imported only through the delay-import table, never the ordinary one.
# The common controls come late too, so that the runs without a window never
# load them (their loading starts the shell's desktop program).
LATE_DLLS = {"version.dll", "winhttp.dll", "bcrypt.dll", "iphlpapi.dll", "msimg32.dll", "comctl32.dll"}
RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 14, 16, 24


def fail(message):
    print(f"release check: FAILED: {message}")
    sys.exit(1)


def delay_imports(data, sections, image_base, directory_rva, name_ranges):
    """The DLLs that delay-import descriptors name. GNU ld leaves the
    delay-import directory empty for dlltool's delay libraries, so the
    descriptors are also looked for where they lie: 32 bytes of attributes
    (1: addresses relative to the image, 0: virtual addresses), the name's
    address, then the module handle's, the address table's and the name
    table's, none of them zero. The names are looked for only where the
    linker puts import names (name_ranges: the file's .idata): a program's
    own table of file names ("msvcr100.dll", a UDF library) elsewhere can
    happen to stand after a zero and before three non-zero words."""
    def rva_of(offset):
        for va, size, raw in sections:
            if raw <= offset < raw + size:
                return offset - raw + va
        return None

    def offset_of(rva):
        for va, size, raw in sections:
            if va <= rva < va + size:
                return rva - va + raw
        return None

    found = set()
    if directory_rva:
        o = offset_of(directory_rva)
        while o is not None:
            attributes, name = struct.unpack_from("<II", data, o)
            if name == 0:
                break
            name_offset = offset_of(name if attributes & 1 else name - image_base)
            if name_offset is not None:
                found.add(data[name_offset:data.index(b"\0", name_offset)].decode("ascii", "replace").lower())
            o += 32
    for match in re.finditer(rb"[A-Za-z0-9_.-]+\.[dD][lL][lL]\0", data):
        if not any(start <= match.start() < end for start, end in name_ranges):
            continue
        rva = rva_of(match.start())
        if rva is None:
            continue
        needles = [struct.pack("<II", 1, rva)]
        if image_base + rva < 2 ** 32:
            needles.append(struct.pack("<II", 0, image_base + rva))
        for needle in needles:
            for hit in re.finditer(re.escape(needle), data):
                if hit.start() % 4 == 0 and all(struct.unpack_from("<3I", data, hit.start() + 8)):
                    found.add(match.group()[:-1].decode("ascii").lower())
    return found


def main(path):
    data = open(path, "rb").read()
    if data[:2] != b"MZ":
        fail("not an MZ executable")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        fail("no PE header")
    machine, nsections = struct.unpack_from("<HH", data, pe + 4)
    opt_size = struct.unpack_from("<H", data, pe + 20)[0]
    opt = pe + 24
    magic = struct.unpack_from("<H", data, opt)[0]
    if machine != 0x14C or magic != 0x10B:
        fail(f"not PE32 for i386 (machine {machine:#x}, magic {magic:#x})")
    subsystem = struct.unpack_from("<H", data, opt + 68)[0]
    if subsystem != 2:
        fail(f"subsystem {subsystem}, not the Windows GUI")
    image_base = struct.unpack_from("<I", data, opt + 28)[0]
    dirs = opt + 96
    imp_rva = struct.unpack_from("<I", data, dirs + 8)[0]
    res_rva = struct.unpack_from("<I", data, dirs + 16)[0]
    delay_rva = struct.unpack_from("<I", data, dirs + 13 * 8)[0]
    sections = []
    name_ranges = []
    for i in range(nsections):
        s = opt + opt_size + 40 * i
        vsize, va, rsize, raw = struct.unpack_from("<IIII", data, s + 8)
        sections.append((va, max(vsize, rsize), raw))
        if data[s:s + 8].rstrip(b"\0") == b".idata":
            name_ranges.append((raw, raw + rsize))

    def off(rva):
        for va, size, raw in sections:
            if va <= rva < va + size:
                return rva - va + raw
        fail(f"address {rva:#x} outside every section")

    def cstr(o):
        return data[o:data.index(b"\0", o)].decode("ascii", "replace")

    imports = []
    o = off(imp_rva)
    while True:
        name_rva = struct.unpack_from("<I", data, o + 12)[0]
        if name_rva == 0:
            break
        imports.append(cstr(off(name_rva)).lower())
        o += 20
    delayed = sorted(delay_imports(data, sections, image_base, delay_rva, name_ranges))
    foreign = [d for d in imports + delayed if d not in SYSTEM_DLLS]
    if foreign:
        fail(f"imports DLLs that would have to ship beside it: {', '.join(foreign)}")
    early = sorted(LATE_DLLS.intersection(imports))
    if early:
        fail(f"imports {', '.join(early)} at start: they must be delay-imported only")
    missing = sorted(LATE_DLLS.difference(delayed))
    if missing:
        fail(f"does not delay-import {', '.join(missing)} (the build's list and this check differ)")

    res = off(res_rva)

    def entries(o):
        named, ids = struct.unpack_from("<HH", data, o + 12)
        for i in range(named + ids):
            ident, target = struct.unpack_from("<II", data, o + 16 + 8 * i)
            yield ident, target

    def first_leaf(target):
        while target & 0x80000000:
            target = next(entries(res + (target & 0x7FFFFFFF)))[1]
        rva, size = struct.unpack_from("<II", data, res + target)
        return data[off(rva):off(rva) + size]

    types = {ident: target for ident, target in entries(res)}
    if RT_VERSION not in types:
        fail("no version resource")
    if RT_MANIFEST not in types:
        fail("no application manifest")
    manifest = first_leaf(types[RT_MANIFEST]).decode("utf-8", "replace")
    for needed in ('level="requireAdministrator"', "Microsoft.Windows.Common-Controls", 'version="6.0.0.0"',
                   ">true/pm<", ">PerMonitorV2, PerMonitor<",
                   "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"):
        if needed not in manifest:
            fail(f"the manifest lacks {needed}")
    if RT_GROUP_ICON not in types:
        fail("no icon")
    # The first icon group is the one the shell shows for the file.
    group = first_leaf(types[RT_GROUP_ICON])
    sizes = sorted({(group[6 + 14 * i] or 256) for i in range(struct.unpack_from("<H", group, 4)[0])})
    if sizes != [16, 20, 24, 32, 48, 256]:
        fail(f"the application icon has the sizes {sizes}")
    # It is copied to every workstation, often over a slow share.
    if len(data) >= 1024 * 1024:
        fail(f"{len(data)} bytes: the release must stay under 1 MiB")
    print(f"release check: {path}: PE32 GUI i386, {len(data)} bytes, manifest requireAdministrator "
          f"+ Common Controls 6.0.0.0 + per-monitor DPI + Vista to 10, icon {sizes}, version resource, "
          f"imports {', '.join(sorted(imports))}, late {', '.join(sorted(delayed))}")


if __name__ == "__main__":
    main(sys.argv[1])
