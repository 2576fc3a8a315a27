"""Checks the tallowmere.exe of the Windows zip: a stripped, statically linked
x64 console program whose version resource carries VERSION and whose manifest
runs it as the invoking user, on the Windows versions it declares, long-path
aware.

    python3 check_windows_exe.py tallowmere.exe VERSION

Prints what it found; exits 1 with one line per failed check.
"""

import os
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))

from pe_file import RT_MANIFEST, RT_VERSION, PeFile, parse_version_info  # noqa: E402
from terminal_support import Failures  # noqa: E402

MACHINE_AMD64 = 0x8664
SUBSYSTEM_CONSOLE = 3
MANIFEST_ID = 1  # CREATEPROCESS_MANIFEST_RESOURCE_ID

# DLLs every Windows has; anything else (the MinGW C++ runtime, say) would have
# to be shipped beside the .exe.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "advapi32.dll", "user32.dll",
               "ntdll.dll", "shell32.dll"}

SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}

LANGUAGE_US_ENGLISH = 0x409
CODE_PAGE_UNICODE = 1200


def version_numbers(version):
    """"1.0" -> (1, 0, 0, 0): Windows versions have four numbers."""
    numbers = [int(part) for part in version.split(".")]
    return tuple(numbers + [0] * (4 - len(numbers)))


def check_image(pe, checks):
    checks.check(pe.machine == MACHINE_AMD64, "machine %#x, not x86-64" % pe.machine)
    checks.check(pe.subsystem == SUBSYSTEM_CONSOLE,
                 "subsystem %d, not a console program" % pe.subsystem)
    checks.check(pe.symbol_count == 0 and pe.symbol_table_offset == 0,
                 "not stripped: %d symbols" % pe.symbol_count)
    debug = [name for name in pe.section_names() if name.startswith((".debug", "/"))]
    checks.check(not debug, "not stripped: sections %s" % " ".join(debug))
    imports = pe.imported_dlls()
    foreign = [name for name in imports
               if name.lower() not in SYSTEM_DLLS and not name.lower().startswith("api-ms-win-")]
    checks.check(not foreign, "needs DLLs that Windows lacks: %s" % " ".join(foreign))
    print("image: x86-64 console program, stripped, imports %s" % " ".join(imports))


def the_resource(resources, type_id, what, checks):
    found = {key: data for key, data in resources.items() if key[0] == type_id}
    if not checks.check(len(found) == 1, "%d %s resources, expected one" % (len(found), what)):
        return None, None
    (key, data), = found.items()
    return key, data


def check_version(resources, version, checks):
    key, data = the_resource(resources, RT_VERSION, "version", checks)
    if data is None:
        return
    info = parse_version_info(data)
    expected = version_numbers(version)
    checks.check(info.file_version == expected,
                 "file version %s, expected %s" % (info.file_version, expected))
    checks.check(info.product_version == expected,
                 "product version %s, expected %s" % (info.product_version, expected))
    table = "%04X%04X" % (LANGUAGE_US_ENGLISH, CODE_PAGE_UNICODE)
    checks.check((LANGUAGE_US_ENGLISH, CODE_PAGE_UNICODE) in info.translations,
                 "no translation entry for the string table %s" % table)
    expected_strings = {
        "FileVersion": version,
        "ProductVersion": version,
        "ProductName": "tallowmere",
        "OriginalFilename": "tallowmere.exe",
    }
    for name, value in expected_strings.items():
        found = info.strings.get((table, name))
        checks.check(found == value, "%s is %r, expected %r" % (name, found, value))
    description = info.strings.get((table, "FileDescription"), "")
    checks.check(description.strip() != "", "no FileDescription")
    for (_, name), value in sorted(info.strings.items()):
        print("version string %s: %s" % (name, value))


def local_name(element):
    return element.tag.rpartition("}")[2]


def elements(root, name):
    return [element for element in root.iter() if local_name(element) == name]


def check_manifest(resources, version, checks):
    key, data = the_resource(resources, RT_MANIFEST, "manifest", checks)
    if data is None:
        return
    checks.check(key[1] == MANIFEST_ID, "manifest id %d, the loader reads id 1" % key[1])
    root = ElementTree.fromstring(data)
    identity = elements(root, "assemblyIdentity")
    expected_version = ".".join(map(str, version_numbers(version)))
    checks.check(len(identity) == 1 and identity[0].get("version") == expected_version,
                 "assemblyIdentity version is not %s" % expected_version)
    levels = [(e.get("level"), e.get("uiAccess")) for e in elements(root, "requestedExecutionLevel")]
    checks.check(levels == [("asInvoker", "false")],
                 "execution level %s, expected asInvoker without uiAccess" % levels)
    declared = [e.get("Id") for e in elements(root, "supportedOS")]
    checks.check(sorted(declared) == sorted(SUPPORTED_OS),
                 "supportedOS %s, expected Vista to 11" % declared)
    long_paths = [e.text for e in elements(root, "longPathAware")]
    checks.check(long_paths == ["true"], "longPathAware %s, expected true" % long_paths)
    print("manifest: %s, execution level %s, long-path aware %s, for %s" % (
        expected_version, levels, long_paths,
        ", ".join(SUPPORTED_OS.get(i, i) for i in declared)))


def main(path, version):
    with open(path, "rb") as file:
        pe = PeFile(file.read())
    checks = Failures()
    check_image(pe, checks)
    resources = pe.resources()
    check_version(resources, version, checks)
    check_manifest(resources, version, checks)
    for failure in checks.messages:
        print("FAIL: %s: %s" % (path, failure), file=sys.stderr)
    return 1 if checks.messages else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: check_windows_exe.py FILE.exe VERSION")
    sys.exit(main(sys.argv[1], sys.argv[2]))
