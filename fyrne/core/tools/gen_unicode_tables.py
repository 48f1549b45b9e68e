#!/usr/bin/env python3
"""Generates fyrne/core/src/fyrne/detail/UnicodeTables.{h,cpp} from the Unicode Character
Database.

Usage: gen_unicode_tables.py [UCD_DIR] [OUT_DIR]
  UCD_DIR defaults to /usr/share/unicode (Debian's unicode-data package),
  OUT_DIR to the detail folder next to this script's module sources.

Reads UnicodeData.txt, PropList.txt, DerivedCoreProperties.txt, CaseFolding.txt,
SpecialCasing.txt and DerivedNormalizationProps.txt. Every per-code-point table is two-stage:
stage 1, indexed by code point / 128, gives a block number; stage 2, indexed by
block * 128 + code point % 128, gives the value. Identical blocks are stored once.
The output is deterministic: running the script twice on the same data gives the same files.
"""

import os
import re
import sys

BLOCK = 128
MAX_CP = 0x110000

GENERAL_CATEGORIES = [
    "Cn", "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd",
    "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf",
    "Cs", "Co",
]

PROP_ALPHABETIC = 0x20
PROP_WHITE_SPACE = 0x40
PROP_NONCHARACTER = 0x80

CASE_CASED = 0x01
CASE_IGNORABLE = 0x02

NORM_QC_NO = 0x01
NORM_QC_MAYBE = 0x02

HANGUL_S_BASE, HANGUL_S_COUNT = 0xAC00, 11172


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def version_of(path):
    with open(path, encoding="utf-8") as f:
        m = re.search(r"-(\d+\.\d+\.\d+)\.txt", f.readline())
    return m.group(1) if m else "unknown"


def cp_range(text):
    if ".." in text:
        a, b = text.split("..")
        return range(int(a, 16), int(b, 16) + 1)
    return range(int(text, 16), int(text, 16) + 1)


def cps(text):
    return [int(x, 16) for x in text.split()]


def read_binary_property(path, name):
    result = set()
    for fields in read_lines(path):
        if len(fields) >= 2 and fields[1] == name:
            result.update(cp_range(fields[0]))
    return result


def load(ucd):
    gc = [0] * MAX_CP
    ccc = [0] * MAX_CP
    decomposition = {}
    simple_upper, simple_lower = {}, {}
    first = None
    for fields in read_lines(os.path.join(ucd, "UnicodeData.txt")):
        cp = int(fields[0], 16)
        name = fields[1]
        category = GENERAL_CATEGORIES.index(fields[2])
        if name.endswith(", First>"):
            first = cp
            continue
        if name.endswith(", Last>"):
            for c in range(first, cp + 1):
                gc[c] = category
            continue
        gc[cp] = category
        ccc[cp] = int(fields[3])
        if fields[5] and not fields[5].startswith("<"):
            decomposition[cp] = cps(fields[5])
        if fields[12]:
            simple_upper[cp] = int(fields[12], 16)
        if fields[13]:
            simple_lower[cp] = int(fields[13], 16)

    prop_list = os.path.join(ucd, "PropList.txt")
    core = os.path.join(ucd, "DerivedCoreProperties.txt")
    norm_props = os.path.join(ucd, "DerivedNormalizationProps.txt")
    data = {
        "version": version_of(os.path.join(ucd, "DerivedCoreProperties.txt")),
        "gc": gc,
        "ccc": ccc,
        "decomposition": decomposition,
        "simple_upper": simple_upper,
        "simple_lower": simple_lower,
        "white_space": read_binary_property(prop_list, "White_Space"),
        "noncharacter": read_binary_property(prop_list, "Noncharacter_Code_Point"),
        "alphabetic": read_binary_property(core, "Alphabetic"),
        "cased": read_binary_property(core, "Cased"),
        "case_ignorable": read_binary_property(core, "Case_Ignorable"),
        "full_composition_exclusion": read_binary_property(norm_props, "Full_Composition_Exclusion"),
    }

    nfc_qc = {}
    for fields in read_lines(norm_props):
        if len(fields) >= 3 and fields[1] == "NFC_QC":
            for c in cp_range(fields[0]):
                nfc_qc[c] = fields[2]
    data["nfc_qc"] = nfc_qc

    simple_fold, full_fold = {}, {}
    for fields in read_lines(os.path.join(ucd, "CaseFolding.txt")):
        cp, status, mapping = int(fields[0], 16), fields[1], cps(fields[2])
        if status in ("C", "S"):
            simple_fold[cp] = mapping[0]
        elif status == "F":
            full_fold[cp] = mapping
    data["simple_fold"] = simple_fold
    data["full_fold"] = full_fold

    # Unconditional entries only: the language-specific and context entries are not used.
    full_upper = {}
    for fields in read_lines(os.path.join(ucd, "SpecialCasing.txt")):
        if len(fields) > 4 and fields[4]:
            continue
        cp, upper = int(fields[0], 16), cps(fields[3])
        if len(upper) > 1:
            full_upper[cp] = upper
    data["full_upper"] = full_upper
    return data


def full_decomposition(cp, decomposition):
    if cp not in decomposition:
        return [cp]
    out = []
    for c in decomposition[cp]:
        out.extend(full_decomposition(c, decomposition))
    return out


def two_stage(values):
    """Splits per-code-point values into (stage1, stage2) with shared identical blocks."""
    blocks, stage1, stage2 = {}, [], []
    for start in range(0, MAX_CP, BLOCK):
        block = tuple(values[start:start + BLOCK])
        if block not in blocks:
            blocks[block] = len(blocks)
            stage2.extend(block)
        stage1.append(blocks[block])
    return stage1, stage2


def build(data):
    # Character properties: one byte per code point.
    props = [0] * MAX_CP
    for cp in range(MAX_CP):
        value = data["gc"][cp]
        if cp in data["alphabetic"]:
            value |= PROP_ALPHABETIC
        if cp in data["white_space"]:
            value |= PROP_WHITE_SPACE
        if cp in data["noncharacter"]:
            value |= PROP_NONCHARACTER
        props[cp] = value

    # Case records: simple mappings as deltas, full mappings as 1-based indexes.
    full_mappings = [()]
    full_index = {}

    def full_ref(seq):
        key = tuple(seq)
        if key not in full_index:
            full_index[key] = len(full_mappings)
            full_mappings.append(key)
        return full_index[key]

    case_records = {(0, 0, 0, 0, 0, 0): 0}
    case_values = [0] * MAX_CP
    for cp in range(MAX_CP):
        lower = data["simple_lower"].get(cp, cp) - cp
        upper = data["simple_upper"].get(cp, cp) - cp
        fold = data["simple_fold"].get(cp, cp) - cp
        fu = full_ref(data["full_upper"][cp]) if cp in data["full_upper"] and cp <= 0xFFFF else 0
        ff = full_ref(data["full_fold"][cp]) if cp in data["full_fold"] and cp <= 0xFFFF else 0
        flags = (CASE_CASED if cp in data["cased"] else 0) | (
            CASE_IGNORABLE if cp in data["case_ignorable"] else 0)
        record = (lower, upper, fold, fu, ff, flags)
        if record not in case_records:
            case_records[record] = len(case_records)
        case_values[cp] = case_records[record]

    # Normalization records: combining class, quick check and the full canonical
    # decomposition (Hangul syllables are decomposed arithmetically and have none here).
    decompositions = []
    decomposition_index = {}
    norm_records = {(0, 0, 0, 0): 0}
    norm_values = [0] * MAX_CP
    for cp in range(MAX_CP):
        start, length = 0, 0
        if cp in data["decomposition"]:
            seq = tuple(full_decomposition(cp, data["decomposition"]))
            if seq not in decomposition_index:
                decomposition_index[seq] = len(decompositions)
                decompositions.extend(seq)
            start, length = decomposition_index[seq], len(seq)
        qc = {"N": NORM_QC_NO, "M": NORM_QC_MAYBE}.get(data["nfc_qc"].get(cp), 0)
        record = (data["ccc"][cp], qc, start, length)
        if record not in norm_records:
            norm_records[record] = len(norm_records)
        norm_values[cp] = norm_records[record]

    # Canonical composition pairs: two-element canonical decompositions of characters that
    # are not excluded from composition (Hangul is composed arithmetically).
    compositions = sorted(
        (d[0], d[1], cp) for cp, d in data["decomposition"].items()
        if len(d) == 2 and cp not in data["full_composition_exclusion"])

    return {
        "props": two_stage(props),
        "case": two_stage(case_values),
        "case_records": sorted(case_records, key=case_records.get),
        "full_mappings": full_mappings,
        "norm": two_stage(norm_values),
        "norm_records": sorted(norm_records, key=norm_records.get),
        "decompositions": decompositions,
        "compositions": compositions,
    }


def numbers(values, width=110, fmt=str):
    lines, line = [], "  "
    for v in values:
        item = fmt(v) + ","
        if len(line) + len(item) > width:
            lines.append(line.rstrip())
            line = "  "
        line += item
    if line.strip():
        lines.append(line.rstrip())
    return "\n".join(lines)


def hexcp(v):
    return "0x%X" % v


def write(tables, version, out_dir):
    p1, p2 = tables["props"]
    c1, c2 = tables["case"]
    n1, n2 = tables["norm"]
    for stage1, stage2 in ((p1, p2), (c1, c2), (n1, n2)):
        assert max(stage1) < 65536 and len(stage2) // BLOCK < 65536
    assert len(tables["case_records"]) < 65536 and len(tables["norm_records"]) < 65536
    assert len(tables["decompositions"]) < 65536

    header = f"""// Generated by fyrne/core/tools/gen_unicode_tables.py from the Unicode Character Database
// {version}. Do not edit; run the script again instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fyrne::unicode::detail {{

inline constexpr const char* kUnicodeVersion = "{version}";

// Per-code-point tables are two-stage: stage 1 (code point / 128) gives a block number,
// stage 2 (block * 128 + code point % 128) the value.
inline constexpr unsigned kBlockShift = 7;
inline constexpr unsigned kBlockMask = (1u << kBlockShift) - 1;
inline constexpr std::size_t kStage1Size = 0x110000 >> kBlockShift;

// Property byte: bits 0-4 general category, then Alphabetic, White_Space, Noncharacter.
inline constexpr std::uint8_t kCategoryMask = 0x1F;
inline constexpr std::uint8_t kAlphabeticBit = 0x{PROP_ALPHABETIC:02X};
inline constexpr std::uint8_t kWhiteSpaceBit = 0x{PROP_WHITE_SPACE:02X};
inline constexpr std::uint8_t kNoncharacterBit = 0x{PROP_NONCHARACTER:02X};
extern const std::uint16_t kPropertyStage1[kStage1Size];
extern const std::uint8_t kPropertyStage2[];

// Case data of one code point. Simple mappings are deltas to add to the code point (0: maps
// to itself); full mappings are 1-based indexes into kFullMappings (0: none).
inline constexpr std::uint8_t kCasedBit = 0x{CASE_CASED:02X};
inline constexpr std::uint8_t kCaseIgnorableBit = 0x{CASE_IGNORABLE:02X};
struct CaseRecord {{
  std::int32_t lowerDelta;
  std::int32_t upperDelta;
  std::int32_t foldDelta;
  std::uint16_t fullUpper;
  std::uint16_t fullFold;
  std::uint8_t flags;
}};
struct FullMapping {{
  std::uint8_t count;
  char32_t codePoints[3];
}};
extern const std::uint16_t kCaseStage1[kStage1Size];
extern const std::uint16_t kCaseStage2[];
extern const CaseRecord kCaseRecords[];
extern const FullMapping kFullMappings[];

// Normalization data of one code point: canonical combining class, NFC quick check, and its
// full canonical decomposition as a slice of kDecompositions (length 0: none).
inline constexpr std::uint8_t kNfcQuickCheckNo = 0x{NORM_QC_NO:02X};
inline constexpr std::uint8_t kNfcQuickCheckMaybe = 0x{NORM_QC_MAYBE:02X};
struct NormalizationRecord {{
  std::uint8_t combiningClass;
  std::uint8_t quickCheck;
  std::uint16_t decompositionStart;
  std::uint8_t decompositionLength;
}};
extern const std::uint16_t kNormalizationStage1[kStage1Size];
extern const std::uint16_t kNormalizationStage2[];
extern const NormalizationRecord kNormalizationRecords[];
extern const char32_t kDecompositions[];

// Primary composites by their canonical pair, sorted by (first, second).
struct CompositionPair {{
  char32_t first;
  char32_t second;
  char32_t composite;
}};
inline constexpr std::size_t kCompositionCount = {len(tables["compositions"])};
extern const CompositionPair kCompositions[kCompositionCount];

inline std::uint8_t propertyOf(char32_t cp) noexcept {{
  return kPropertyStage2[(std::size_t{{kPropertyStage1[cp >> kBlockShift]}} << kBlockShift) + (cp & kBlockMask)];
}}

inline const CaseRecord& caseRecordOf(char32_t cp) noexcept {{
  return kCaseRecords[kCaseStage2[(std::size_t{{kCaseStage1[cp >> kBlockShift]}} << kBlockShift) + (cp & kBlockMask)]];
}}

inline const NormalizationRecord& normalizationRecordOf(char32_t cp) noexcept {{
  return kNormalizationRecords[kNormalizationStage2[(std::size_t{{kNormalizationStage1[cp >> kBlockShift]}} << kBlockShift) +
                                                    (cp & kBlockMask)]];
}}

}}  // namespace fyrne::unicode::detail
"""

    full = tables["full_mappings"]
    body = [f"""// Generated by fyrne/core/tools/gen_unicode_tables.py from the Unicode Character Database
// {version}. Do not edit; run the script again instead.
// clang-format off
#include "fyrne/detail/UnicodeTables.h"

namespace fyrne::unicode::detail {{
"""]

    def array(decl, values, fmt=str):
        body.append(f"{decl} = {{\n{numbers(values, fmt=fmt)}\n}};\n")

    array("const std::uint16_t kPropertyStage1[kStage1Size]", p1)
    array("const std::uint8_t kPropertyStage2[]", p2)
    array("const std::uint16_t kCaseStage1[kStage1Size]", c1)
    array("const std::uint16_t kCaseStage2[]", c2)
    body.append("const CaseRecord kCaseRecords[] = {\n" + "\n".join(
        "  {%d,%d,%d,%d,%d,%d}," % r for r in tables["case_records"]) + "\n};\n")
    body.append("const FullMapping kFullMappings[] = {\n" + "\n".join(
        "  {%d,{%s}}," % (len(m), ",".join(hexcp(c) for c in m) or "0") for m in full) + "\n};\n")
    array("const std::uint16_t kNormalizationStage1[kStage1Size]", n1)
    array("const std::uint16_t kNormalizationStage2[]", n2)
    body.append("const NormalizationRecord kNormalizationRecords[] = {\n" + "\n".join(
        "  {%d,%d,%d,%d}," % r for r in tables["norm_records"]) + "\n};\n")
    array("const char32_t kDecompositions[]", tables["decompositions"], fmt=hexcp)
    body.append("const CompositionPair kCompositions[kCompositionCount] = {\n" + numbers(
        ("{%s,%s,%s}" % tuple(hexcp(c) for c in t) for t in tables["compositions"])) + "\n};\n")
    body.append("\n}  // namespace fyrne::unicode::detail\n")

    with open(os.path.join(out_dir, "UnicodeTables.h"), "w", encoding="utf-8") as f:
        f.write(header)
    with open(os.path.join(out_dir, "UnicodeTables.cpp"), "w", encoding="utf-8") as f:
        f.write("\n".join(body))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    out_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "src", "fyrne", "detail")
    data = load(ucd)
    tables = build(data)
    write(tables, data["version"], out_dir)
    print(f"Unicode {data['version']}: {len(tables['props'][1]) // BLOCK} property blocks, "
          f"{len(tables['case'][1]) // BLOCK} case blocks ({len(tables['case_records'])} records), "
          f"{len(tables['norm'][1]) // BLOCK} normalization blocks "
          f"({len(tables['norm_records'])} records), {len(tables['compositions'])} compositions")


if __name__ == "__main__":
    main()
