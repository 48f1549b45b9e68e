"""Decodes a JSON document from one of the serializer's binary encodings with a decoder that
shares no code with the one under test, and prints it as JSON text.

Usage: /usr/bin/python3 decode_binary.py FORMAT FILE
FORMAT is bson, bjdata, cbor, msgpack or ubjson. BSON, CBOR and MessagePack use Debian's
python3-bson, python3-cbor2 and python3-msgpack; UBJSON and BJData have no Debian decoder, so
the small readers below follow the format descriptions (UBJSON big-endian, BJData draft 2
little-endian with its unsigned and half-precision markers).

Exit codes: 0 decoded, 1 undecodable input, 3 the decoder module is missing (the caller skips).
"""

import json
import struct
import sys

MISSING_MODULE = 3


class UniversalBinaryReader:
    """UBJSON and BJData values, including the optimised containers ($ type, # count)."""

    def __init__(self, data, bjdata):
        self.data = data
        self.pos = 0
        self.order = "<" if bjdata else ">"
        self.numbers = {"i": "b", "U": "B", "I": "h", "l": "i", "L": "q", "d": "f", "D": "d"}
        if bjdata:
            self.numbers.update({"u": "H", "m": "I", "M": "Q", "h": "e"})

    def take(self, count):
        if self.pos + count > len(self.data):
            raise ValueError("unexpected end of input")
        chunk = self.data[self.pos:self.pos + count]
        self.pos += count
        return chunk

    def marker(self):
        while True:
            char = self.take(1).decode("ascii")
            if char != "N":  # no-op
                return char

    def number(self, char):
        code = self.numbers[char]
        return struct.unpack(self.order + code, self.take(struct.calcsize(code)))[0]

    def length(self):
        char = self.marker()
        if char not in "iUIlLumM":
            raise ValueError("length marker expected, got " + char)
        return self.number(char)

    def text(self):
        return self.take(self.length()).decode("utf-8")

    def container_header(self):
        item_type = None
        count = None
        if self.data[self.pos:self.pos + 1] == b"$":
            self.pos += 1
            item_type = self.marker()
        if self.data[self.pos:self.pos + 1] == b"#":
            self.pos += 1
            count = self.length()
        return item_type, count

    def value(self, char=None):
        char = char or self.marker()
        if char == "Z":
            return None
        if char == "T":
            return True
        if char == "F":
            return False
        if char in self.numbers:
            return self.number(char)
        if char == "C":
            return self.take(1).decode("ascii")
        if char == "S":
            return self.text()
        if char == "H":
            digits = self.text()
            return float(digits) if any(c in digits for c in ".eE") else int(digits)
        if char == "[":
            item_type, count = self.container_header()
            items = []
            if count is None:
                while True:
                    next_char = self.marker()
                    if next_char == "]":
                        return items
                    items.append(self.value(next_char))
            for _ in range(count):
                items.append(self.value(item_type))
            return items
        if char == "{":
            item_type, count = self.container_header()
            members = {}
            if count is None:
                while True:
                    if self.data[self.pos:self.pos + 1] == b"}":
                        self.pos += 1
                        return members
                    key = self.text()
                    members[key] = self.value()
            for _ in range(count):
                key = self.text()
                members[key] = self.value(item_type)
            return members
        raise ValueError("unknown marker " + char)


def decode(format_name, data):
    if format_name == "msgpack":
        import msgpack
        return msgpack.unpackb(data, raw=False, strict_map_key=False)
    if format_name == "cbor":
        import cbor2
        return cbor2.loads(data)
    if format_name == "bson":
        import bson
        return bson.decode(data)
    if format_name in ("ubjson", "bjdata"):
        reader = UniversalBinaryReader(data, format_name == "bjdata")
        result = reader.value()
        if reader.pos != len(data):
            raise ValueError("trailing bytes")
        return result
    raise ValueError("unknown format " + format_name)


def main():
    format_name, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as stream:
        data = stream.read()
    try:
        document = decode(format_name, data)
    except ImportError as error:
        print(error)
        return MISSING_MODULE
    except Exception as error:  # any decoder failure is a failed decode
        print(type(error).__name__, error)
        return 1
    print(json.dumps(document, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
