"""Reads what the packaging checks need of a Windows PE executable: its machine
and subsystem, whether it still has a symbol table, the DLLs it imports, and
its resources (the version information and the application manifest).

Standard library only. Run on a file, it prints what it found:
    python3 pe_file.py tallowmere.exe
"""

import struct
import sys

RT_VERSION = 16
RT_MANIFEST = 24

_DIRECTORY_IMPORT = 1
_DIRECTORY_RESOURCE = 2


class PeError(Exception):
    """The file is not a PE image, or a structure in it runs out of bounds."""


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        pe = self._u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        coff = pe + 4
        (self.machine, section_count, _, self.symbol_table_offset, self.symbol_count,
         optional_size, _) = self._unpack("<HHIIIHH", coff)
        optional = coff + 20
        magic = self._u16(optional)
        if magic == 0x20B:  # PE32+
            self.subsystem = self._u16(optional + 68)
            directories = optional + 112
        elif magic == 0x10B:  # PE32
            self.subsystem = self._u16(optional + 68)
            directories = optional + 96
        else:
            raise PeError("unknown optional header magic %#x" % magic)
        directory_count = self._u32(directories - 4)
        self.directories = [self._unpack("<II", directories + 8 * i)
                            for i in range(directory_count)]
        self.sections = []
        table = optional + optional_size
        for i in range(section_count):
            entry = table + 40 * i
            name = self.data[entry:entry + 8].rstrip(b"\0").decode("latin-1")
            virtual_size, rva, raw_size, raw_offset = self._unpack("<IIII", entry + 8)
            self.sections.append((name, rva, max(virtual_size, raw_size), raw_offset, raw_size))

    def section_names(self):
        return [section[0] for section in self.sections]

    def imported_dlls(self):
        """The names of the DLLs in the import directory, in their order."""
        rva, size = self._directory(_DIRECTORY_IMPORT)
        names = []
        if size == 0:
            return names
        offset = self._offset(rva)
        while True:
            descriptor = self._unpack("<IIIII", offset)
            if descriptor == (0, 0, 0, 0, 0):
                return names
            names.append(self._c_string(self._offset(descriptor[3])))
            offset += 20

    def resources(self):
        """{(type id, name id, language id): bytes} of every numbered resource."""
        rva, size = self._directory(_DIRECTORY_RESOURCE)
        if size == 0:
            return {}
        base = self._offset(rva)
        found = {}
        for type_id, names in self._resource_entries(base, 0):
            for name_id, languages in self._resource_entries(base, names):
                for language_id, leaf in self._resource_entries(base, languages):
                    data_rva, data_size, _, _ = self._unpack("<IIII", base + leaf)
                    start = self._offset(data_rva)
                    found[(type_id, name_id, language_id)] = self.data[start:start + data_size]
        return found

    def _resource_entries(self, base, directory):
        """(id, offset of the entry's target) for each numbered entry of a directory."""
        named, numbered = self._unpack("<HH", base + directory + 12)
        first = base + directory + 16
        for i in range(named, named + numbered):
            entry_id, target = self._unpack("<II", first + 8 * i)
            yield entry_id, target & 0x7FFFFFFF

    def _directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def _offset(self, rva):
        for _, start, size, raw_offset, raw_size in self.sections:
            if start <= rva < start + size and rva - start < raw_size:
                return raw_offset + rva - start
        raise PeError("address %#x lies in no section" % rva)

    def _c_string(self, offset):
        end = self.data.find(b"\0", offset)
        if end < 0:
            raise PeError("unterminated string at %#x" % offset)
        return self.data[offset:end].decode("latin-1")

    def _unpack(self, layout, offset):
        size = struct.calcsize(layout)
        if offset < 0 or offset + size > len(self.data):
            raise PeError("structure at %#x runs past the end of the file" % offset)
        return struct.unpack_from(layout, self.data, offset)

    def _u16(self, offset):
        return self._unpack("<H", offset)[0]

    def _u32(self, offset):
        return self._unpack("<I", offset)[0]


class VersionInfo:
    """A parsed VS_VERSIONINFO resource."""

    def __init__(self, file_version, product_version, strings, translations):
        self.file_version = file_version  # four numbers, from VS_FIXEDFILEINFO
        self.product_version = product_version
        self.strings = strings  # {(language and code page, key): value}
        self.translations = translations  # [(language, code page)]


def parse_version_info(data):
    key, value, children = _version_node(data, 0, len(data))
    if key != "VS_VERSION_INFO":
        raise PeError("version resource named %r" % key)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", value)
    if signature != 0xFEEF04BD:
        raise PeError("VS_FIXEDFILEINFO signature %#x" % signature)
    strings = {}
    translations = []
    for child_key, _, grandchildren in children:
        if child_key == "StringFileInfo":
            for table_key, _, entries in grandchildren:
                for name, text, _ in entries:
                    strings[(table_key, name)] = text.decode("utf-16-le").rstrip("\0")
        elif child_key == "VarFileInfo":
            for var_key, var_value, _ in grandchildren:
                if var_key == "Translation":
                    translations += [struct.unpack_from("<HH", var_value, i)
                                     for i in range(0, len(var_value) - 3, 4)]
    return VersionInfo(_four_numbers(file_ms, file_ls), _four_numbers(product_ms, product_ls),
                       strings, translations)


def _four_numbers(most, least):
    return (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF)


def _align4(offset):
    return (offset + 3) & ~3


def _version_node(data, offset, limit):
    """(key, value bytes, [children]) of the node at `offset`."""
    length, value_length, text = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    if length < 6 or end > limit:
        raise PeError("version node at %#x runs out of its parent" % offset)
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
        if key_end >= end:
            raise PeError("unterminated key in version node at %#x" % offset)
    key = data[offset + 6:key_end].decode("utf-16-le")
    value_start = _align4(key_end + 2)
    value_size = value_length * 2 if text == 1 else value_length
    value = data[value_start:value_start + value_size]
    children = []
    child = _align4(value_start + value_size)
    while child < end:
        children.append(_version_node(data, child, end))
        child = _align4(child + struct.unpack_from("<H", data, child)[0])
    return key, value, children


def main(path):
    with open(path, "rb") as file:
        pe = PeFile(file.read())
    print("machine: %#06x, subsystem: %d" % (pe.machine, pe.subsystem))
    print("symbols: %d at %#x" % (pe.symbol_count, pe.symbol_table_offset))
    print("sections:", " ".join(pe.section_names()))
    print("imports:", " ".join(pe.imported_dlls()))
    for (type_id, name_id, language), data in sorted(pe.resources().items()):
        print("resource type %d, id %d, language %#06x, %d bytes"
              % (type_id, name_id, language, len(data)))
        if type_id == RT_VERSION:
            info = parse_version_info(data)
            print("  file version %s, product version %s" % (
                ".".join(map(str, info.file_version)), ".".join(map(str, info.product_version))))
            for (table, key), text in sorted(info.strings.items()):
                print("  %s %s: %s" % (table, key, text))
            for language_id, code_page in info.translations:
                print("  translation %#06x, code page %d" % (language_id, code_page))
        elif type_id == RT_MANIFEST:
            print(data.decode("utf-8"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: pe_file.py FILE.exe")
    main(sys.argv[1])
