"""Checks the tallowmere.exe of the Windows zip: a stripped, statically linked
x64 console program whose version resource carries VERSION and whose manifest
runs it as the invoking user, on the Windows versions it declares, long-path
aware.

    python3 check_windows_exe.py tallowmere.exe VERSION [unittest names...]

Prints what it found; each failed check is a failed unittest case (or subtest),
and the run exits 1.
"""

import os
import sys
import unittest
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))

from pe_file import RT_MANIFEST, RT_VERSION, PeFile, parse_version_info  # noqa: E402
from python_test_support import run_unittest  # noqa: E402

# What the command line names: the executable and the version it must carry.
EXE = ""
VERSION = ""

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


def local_name(element):
    return element.tag.rpartition("}")[2]


def elements(root, name):
    return [element for element in root.iter() if local_name(element) == name]


class WindowsExeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(EXE, "rb") as file:
            cls.pe = PeFile(file.read())
        cls.resources = cls.pe.resources()

    def the_resource(self, type_id, what):
        found = {key: data for key, data in self.resources.items() if key[0] == type_id}
        self.assertEqual(len(found), 1, "%d %s resources, expected one" % (len(found), what))
        (key, data), = found.items()
        return key, data

    def test_image(self):
        pe = self.pe
        with self.subTest("machine"):
            self.assertEqual(pe.machine, MACHINE_AMD64, "machine %#x, not x86-64" % pe.machine)
        with self.subTest("subsystem"):
            self.assertEqual(pe.subsystem, SUBSYSTEM_CONSOLE,
                             "subsystem %d, not a console program" % pe.subsystem)
        with self.subTest("symbols"):
            self.assertTrue(pe.symbol_count == 0 and pe.symbol_table_offset == 0,
                            "not stripped: %d symbols" % pe.symbol_count)
        with self.subTest("debug sections"):
            debug = [name for name in pe.section_names() if name.startswith((".debug", "/"))]
            self.assertFalse(debug, "not stripped: sections %s" % " ".join(debug))
        imports = pe.imported_dlls()
        with self.subTest("imports"):
            foreign = [name for name in imports if name.lower() not in SYSTEM_DLLS
                       and not name.lower().startswith("api-ms-win-")]
            self.assertFalse(foreign, "needs DLLs that Windows lacks: %s" % " ".join(foreign))
        print("image: x86-64 console program, stripped, imports %s" % " ".join(imports))

    def test_version(self):
        _, data = self.the_resource(RT_VERSION, "version")
        info = parse_version_info(data)
        expected = version_numbers(VERSION)
        with self.subTest("file version"):
            self.assertEqual(info.file_version, expected,
                             "file version %s, expected %s" % (info.file_version, expected))
        with self.subTest("product version"):
            self.assertEqual(info.product_version, expected, "product version %s, expected %s"
                             % (info.product_version, expected))
        table = "%04X%04X" % (LANGUAGE_US_ENGLISH, CODE_PAGE_UNICODE)
        with self.subTest("translation"):
            self.assertIn((LANGUAGE_US_ENGLISH, CODE_PAGE_UNICODE), info.translations,
                          "no translation entry for the string table %s" % table)
        expected_strings = {
            "FileVersion": VERSION,
            "ProductVersion": VERSION,
            "ProductName": "tallowmere",
            "OriginalFilename": "tallowmere.exe",
        }
        for name, value in expected_strings.items():
            with self.subTest(name):
                found = info.strings.get((table, name))
                self.assertEqual(found, value, "%s is %r, expected %r" % (name, found, value))
        with self.subTest("FileDescription"):
            description = info.strings.get((table, "FileDescription"), "")
            self.assertNotEqual(description.strip(), "", "no FileDescription")
        for (_, name), value in sorted(info.strings.items()):
            print("version string %s: %s" % (name, value))

    def test_manifest(self):
        key, data = self.the_resource(RT_MANIFEST, "manifest")
        with self.subTest("id"):
            self.assertEqual(key[1], MANIFEST_ID, "manifest id %d, the loader reads id 1" % key[1])
        root = ElementTree.fromstring(data)
        identity = elements(root, "assemblyIdentity")
        expected_version = ".".join(map(str, version_numbers(VERSION)))
        with self.subTest("assemblyIdentity"):
            self.assertTrue(len(identity) == 1 and identity[0].get("version") == expected_version,
                            "assemblyIdentity version is not %s" % expected_version)
        levels = [(e.get("level"), e.get("uiAccess"))
                  for e in elements(root, "requestedExecutionLevel")]
        with self.subTest("execution level"):
            self.assertEqual(levels, [("asInvoker", "false")],
                             "execution level %s, expected asInvoker without uiAccess" % levels)
        declared = [e.get("Id") for e in elements(root, "supportedOS")]
        with self.subTest("supportedOS"):
            self.assertEqual(sorted(declared), sorted(SUPPORTED_OS),
                             "supportedOS %s, expected Vista to 11" % declared)
        long_paths = [e.text for e in elements(root, "longPathAware")]
        with self.subTest("longPathAware"):
            self.assertEqual(long_paths, ["true"], "longPathAware %s, expected true" % long_paths)
        print("manifest: %s, execution level %s, long-path aware %s, for %s" % (
            expected_version, levels, long_paths,
            ", ".join(SUPPORTED_OS.get(i, i) for i in declared)))


def main():
    global EXE, VERSION
    if len(sys.argv) < 3:
        sys.exit("usage: check_windows_exe.py FILE.exe VERSION [unittest names...]")
    EXE, VERSION = sys.argv[1], sys.argv[2]
    return run_unittest(sys.argv[3:], sys.argv[0])


if __name__ == "__main__":
    sys.exit(main())
