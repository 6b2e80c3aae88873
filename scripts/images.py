#!/usr/bin/env python3
"""Windows images (PE files) of the release, compared the way the release needs.

  images.py same-but-signature UNSIGNED SIGNED
      Succeeds when SIGNED is UNSIGNED with an Authenticode signature added and nothing else
      changed: the same bytes up to the signature, but for the two header fields that signing
      sets (the checksum and the certificate table's entry) and the zero bytes that pad the
      file to the 8-byte boundary where the signature starts. Otherwise says where they differ.
  images.py time-stamp FILE
      Prints the time stamp of the image's header (seconds since 1970).
"""
import struct
import sys


class Image:
    """The header fields of a PE file that builds and signing write."""

    def __init__(self, data: bytes, name: str = "image"):
        self.data = data
        self.name = name
        if len(data) < 0x40 or data[:2] != b"MZ":
            raise ValueError(f"{name}: not a Windows image")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{name}: no PE header")
        self.time_stamp_offset = pe + 8
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if magic == 0x20B:      # PE32+
            directories = optional + 112
        elif magic == 0x10B:    # PE32
            directories = optional + 96
        else:
            raise ValueError(f"{name}: unknown optional header {magic:#x}")
        self.checksum_offset = optional + 64
        self.security_entry_offset = directories + 4 * 8  # IMAGE_DIRECTORY_ENTRY_SECURITY
        self.time_stamp = struct.unpack_from("<I", data, self.time_stamp_offset)[0]
        self.checksum = struct.unpack_from("<I", data, self.checksum_offset)[0]
        # The certificate table's entry holds a file offset, not an address.
        self.signature_offset, self.signature_size = struct.unpack_from("<II", data, self.security_entry_offset)

    @staticmethod
    def read(path: str) -> "Image":
        with open(path, "rb") as f:
            return Image(f.read(), path)

    def without_signing_fields(self, length: int) -> bytearray:
        """The first `length` bytes with the checksum and the certificate entry zeroed."""
        out = bytearray(self.data[:length])
        out[self.checksum_offset:self.checksum_offset + 4] = bytes(4)
        out[self.security_entry_offset:self.security_entry_offset + 8] = bytes(8)
        return out


def first_difference(a: bytes, b: bytes) -> int:
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def signature_problems(unsigned: Image, signed: Image) -> list:
    """What keeps `signed` from being `unsigned` plus a signature; empty when nothing does."""
    if unsigned.signature_size != 0:
        return [f"{unsigned.name} is signed already"]
    if signed.signature_size == 0:
        return [f"{signed.name} has no signature"]
    problems = []
    start, end = signed.signature_offset, signed.signature_offset + signed.signature_size
    if end != len(signed.data):
        problems.append(f"{signed.name}: {len(signed.data) - end} bytes after the signature")
    length = len(unsigned.data)
    if start % 8 != 0 or not length <= start < length + 8:
        problems.append(f"{signed.name}: the signature starts at {start}, not at the 8-byte boundary after "
                        f"the {length} bytes of {unsigned.name}")
    elif any(signed.data[length:start]):
        problems.append(f"{signed.name}: the padding before the signature is not zero")
    a = unsigned.without_signing_fields(length)
    b = signed.without_signing_fields(min(length, len(signed.data)))
    if a != b:
        problems.append(f"{signed.name} differs from {unsigned.name} at byte {first_difference(a, b)}, "
                        "outside the fields that signing writes")
    return problems


def main(argv):
    if len(argv) == 4 and argv[1] == "same-but-signature":
        problems = signature_problems(Image.read(argv[2]), Image.read(argv[3]))
        for problem in problems:
            print(problem, file=sys.stderr)
        return 1 if problems else 0
    if len(argv) == 3 and argv[1] == "time-stamp":
        print(Image.read(argv[2]).time_stamp)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
