#!/usr/bin/env python3
"""Writes kestrel/resources/Kestrel3.xml, the product's content file, from the engine's parameters.

Rerun after the engine's parameter list or the init patch changed:

    cmake --build build --target kestrelProcessor -j6
    tools/content/make_kestrel3_content.py build/lib/kestrelProcessor.so tools/patches/init.patch \
        > kestrel/resources/Kestrel3.xml

The engine's parameters come from a fresh processor: the script builds and runs
dump_engine_parameters.cpp (beside it) with the system's C++ compiler; the names are the ones
`kestrel-render --list-parameters` prints. Each engine parameter becomes exactly one content parameter named like it, except "Panic", which
the host sees as "VST3_CtrlAllSoundsOff", and the parameters that the content loader adds itself
(MPE expression, "GUI Visible", "PolyMaxAllowedCPU"). Names are folded into nested blocks along
their "_"-separated parts; numbered siblings of the same shape ("Env1", "Env2") become one block
with copies. A parameter whose default differs between copies is declared apart, in a block of
its own copy. Defaults: the init patch's value for the parameters it names, else the engine's
value (0.5, the descriptor's default, is left out).
"""

import os
import re
import subprocess
import sys
import tempfile
from collections import OrderedDict

# Added by the content loader with the reserved parameters; never declared.
RESERVED = re.compile(r"^(MPE_PitchBend_\d+|MPE_Aftertouch_\d+|MPE_Brightness_\d+|MPE_GlobalBrightness|"
                      r"GUI Visible|PolyMaxAllowedCPU)$")
# Parameters of the internal section besides the modulation matrix.
INTERNAL = {"ToolTipUpdate", "PresetLoading"}
# Values the engine computes and reports back; internal, not saved.
OUTPUTS = {"VU_LevelLeft", "VU_LevelRight", "MTS_HasMaster", "ToolTipText"}
OUTPUT_ATTRIBUTES = [("enginelistener", "1"), ("savedinstate", "0"), ("savedinpreset", "0")]
# The engine draws these at random when a processor is made; the content starts them at 0.
RANDOMISED = re.compile(r"^FX\d+_Juno6Chorus_LFO_PhaseInit$")
NUMBERED = re.compile(r"^(.*[^0-9])(0|[1-9][0-9]*)$")


class Param:
    def __init__(self, name, default=None, attributes=()):
        self.name = name
        self.default = default          # text of defaultvalnorm, None for 0.5
        self.attributes = list(attributes)

    def shape(self):
        return ("P", tuple(self.attributes))


class Block:
    def __init__(self, name, children, count=1, first=1, names=None):
        self.name = name
        self.children = children
        self.count = count
        self.first = first
        self.names = names              # copy names (an item list) instead of numbers

    def shape(self):
        return ("B", self.count, self.first, tuple(self.names or ()),
                tuple((c.name, c.shape()) for c in self.children))


def split(name):
    """(first part, rest) at the first "_" with text on both sides; rest None when there is none."""
    at = name.find("_")
    if at <= 0 or at == len(name) - 1:
        return name, None
    return name[:at], name[at + 1:]


def build(entries):
    """entries: (relative name, Param). Groups by first part, then folds numbered siblings."""
    groups = OrderedDict()
    for name, param in entries:
        head, rest = split(name)
        groups.setdefault(head, []).append((rest, param))
    nodes = []
    for head, members in groups.items():
        if len(members) == 1 and members[0][0] is None:
            param = members[0][1]
            nodes.append(Param(head, param.default, param.attributes))
        else:
            children = [(rest if rest is not None else "", param) for rest, param in members]
            leaves = [Param("", p.default, p.attributes) for rest, p in children if rest == ""]
            nodes.append(flatten(Block(head, leaves + build([(r, p) for r, p in children if r != ""]))))
    return fold_named(fold(nodes))


def flatten(block):
    """A single block around a single named parameter adds lines and nothing else."""
    only = block.children[0] if len(block.children) == 1 else None
    if block.count == 1 and not block.names and isinstance(only, Param) and only.name:
        return Param(block.name + "_" + only.name, only.default, only.attributes)
    return block


def intersect(copies):
    """The part common to same-shaped copies, and per copy what differs (None when nothing)."""
    first = copies[0]
    if isinstance(first, Param):
        if all(c.default == first.default for c in copies):
            return Param(first.name, first.default, first.attributes), [None] * len(copies)
        return None, [Param(c.name, c.default, c.attributes) for c in copies]
    common = []
    apart = [[] for _ in copies]
    for index in range(len(first.children)):
        kept, differing = intersect([c.children[index] for c in copies])
        if kept is not None:
            common.append(kept)
        for copy, node in enumerate(differing):
            if node is not None:
                apart[copy].append(node)
    return (Block(first.name, common, first.count, first.first, first.names),
            [Block(c.name, a, c.count, c.first, c.names) if a else None for c, a in zip(copies, apart)])


def fold(nodes):
    """Numbered siblings of one shape with consecutive numbers become one block of copies."""
    bases = OrderedDict()
    for node in nodes:
        match = NUMBERED.match(node.name)
        if match:
            bases.setdefault(match.group(1), []).append((int(match.group(2)), node))
    replaced = {}
    for base, numbered in bases.items():
        numbered.sort(key=lambda item: item[0])
        runs, run = [], [numbered[0]]
        for item in numbered[1:]:
            if item[0] == run[-1][0] + 1 and item[1].shape() == run[0][1].shape():
                run.append(item)
            else:
                runs.append(run)
                run = [item]
        runs.append(run)
        for run in runs:
            if len(run) < 2:
                continue
            copies = [node for _, node in run]
            common, apart = intersect(copies)
            if isinstance(common, Param):
                merged = [Block(base, [Param("", common.default, common.attributes)], len(run), run[0][0])]
            elif common is None:
                continue  # leaves that differ in every copy stay as they are
            else:
                merged = [Block(base, common.children, len(run), run[0][0])] if common.children else []
                merged += [flatten(node) for node in apart if node is not None]
            replaced[id(copies[0])] = merged
            for node in copies[1:]:
                replaced[id(node)] = []
    result = []
    for node in nodes:
        result.extend(replaced.get(id(node), [node]))
    return result


def fold_named(nodes):
    """Sibling blocks of one shape whose names carry no number (the modulation sources, the bands
    of a compressor) become one block whose copies take their names from an item list."""
    shapes = OrderedDict()
    for node in nodes:
        if isinstance(node, Block) and node.count == 1 and not NUMBERED.match(node.name) and node.children:
            shapes.setdefault(node.shape()[4], []).append(node)
    replaced = {}
    for members in shapes.values():
        if len(members) < 2:
            continue
        common, apart = intersect(members)
        if not common.children:
            continue
        names = [node.name for node in members]
        merged = [Block(names[0], common.children, len(members), 1, names)]
        merged += [node for node in apart if node is not None]
        replaced[id(members[0])] = merged
        for node in members[1:]:
            replaced[id(node)] = []
    result = []
    for node in nodes:
        result.extend(replaced.get(id(node), [node]))
    return result


def quote(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


class Writer:
    def __init__(self):
        self.lines = []
        self.constants = OrderedDict()
        self.name_lists = OrderedDict()   # list name -> copy names

    def name_list(self, names):
        for name, listed in self.name_lists.items():
            if listed == names:
                return name
        name = re.sub(r"\W", "", names[0]) + "Names"
        while name in self.name_lists:
            name += "_"
        self.name_lists[name] = names
        return name

    def count_text(self, base, count):
        if count < 3:
            return str(count)
        name = "NB_" + re.sub(r"\W", "_", base).upper()
        while name in self.constants and self.constants[name] != count:
            name += "_" + str(count)
        self.constants[name] = count
        return name

    def write(self, node, depth):
        pad = "    " * depth
        if isinstance(node, Param):
            attributes = [("name", node.name), ("display_name", "")]
            if node.default is not None:
                attributes.append(("defaultvalnorm", node.default))
            attributes += node.attributes
            self.lines.append(pad + "<param " + " ".join('%s="%s"' % (k, quote(v)) for k, v in attributes) + "/>")
            return
        attributes = [("name", node.name), ("display_name", "")]
        if node.names:
            attributes.append(("name_list", self.name_list(node.names)))
        if node.count != 1:
            attributes.append(("nbblock", self.count_text(node.name, node.count)))
        if node.first != 1:
            attributes.append(("firstblock", str(node.first)))
        self.lines.append(pad + "<block " + " ".join('%s="%s"' % (k, quote(v)) for k, v in attributes) + ">")
        for child in node.children:
            self.write(child, depth + 1)
        self.lines.append(pad + "</block>")


def engine_parameters(engine_path):
    """Lines of dump_engine_parameters for the engine: ID, name, kind and fresh value or data."""
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    with tempfile.TemporaryDirectory() as folder:
        dumper = os.path.join(folder, "dump_engine_parameters")
        subprocess.run([os.environ.get("CXX", "c++"), "-std=c++20", "-O1", "-I", root,
                        os.path.join(here, "dump_engine_parameters.cpp"), "-o", dumper, "-ldl"], check=True)
        output = subprocess.run([dumper, os.path.abspath(engine_path)], check=True, capture_output=True, text=True)
    return [line.split("\t") for line in output.stdout.splitlines()]


def main(engine_path, patch_path):
    patch = {}
    for line in open(patch_path, encoding="utf-8"):
        line = line.strip()
        if line and not line.startswith("#"):
            name, value = line.split("=", 1)
            patch[name] = value
    vst, internal = [], []
    panic_default = None
    for fields in engine_parameters(engine_path):
        name = fields[1]
        if RESERVED.match(name):
            continue
        attributes = list(OUTPUT_ATTRIBUTES) if name in OUTPUTS else []
        default = None
        if fields[2] == "data":
            data = [("datasize", fields[3])]
            if fields[4] != "zero":
                data += [("datainittype", "bytes"), ("datainitval", fields[4])]
            attributes = data + attributes
        else:
            value = patch.get(name, fields[3])
            if RANDOMISED.match(name):
                value = "0"
            default = None if float(value) == 0.5 else value
        if name == "Panic":
            panic_default = default  # declared below as VST3_CtrlAllSoundsOff
            continue
        param = Param(name, default, attributes)
        if name.startswith("Modulations_") or name in INTERNAL or name in OUTPUTS:
            internal.append((name, param))
        else:
            vst.append((name, param))

    writer = Writer()
    body = []
    for section, entries in (("vst", vst), ("internal", internal)):
        writer.lines = []
        for node in build(entries):
            writer.write(node, 2)
        if section == "vst":
            writer.write(Param("VST3_CtrlAllSoundsOff", panic_default, [("processor_paramname", "Panic")]), 2)
            writer.lines.append("        <!-- The keyboard shown by the editor: not sent to the engine, not saved, "
                                "not automatable, so last. -->")
            writer.lines.append('        <block name="KeyboardNote" display_name="" nbblock="NB_KEYBOARD_NOTES" '
                                'underscore="0">')
            writer.lines.append('            <param name="" display_name="" transmittedtoprocessor="0" '
                                'savedinstate="0" savedinpreset="0" vstnoflag="1"/>')
            writer.lines.append("        </block>")
        body.append("    <%s>" % section)
        body += writer.lines
        body.append("    </%s>" % section)

    out = ['<?xml version="1.0" encoding="utf-8"?>',
           "<!-- Kestrel 3 content: the parameters of the plug-in and their binding to the engine.",
           "     Written by tools/content/make_kestrel3_content.py (see there to rerun). -->",
           '<rootnode version="3.0.1" instrument_version_generated="3.0.1.6366">',
           '    <processor instance="Kestrel3" libname="kestrelProcessor" libpath="." libpath64="."/>',
           "    <constants>"]
    out += ['        <double name="%s" value="%d"/>' % (k, v) for k, v in writer.constants.items()]
    out.append('        <double name="NB_KEYBOARD_NOTES" value="128"/>')
    out.append("    </constants>")
    for name, names in writer.name_lists.items():
        out.append('    <item_list name="%s">' % name)
        out += ['        <item text="%s"/>' % quote(text) for text in names]
        out.append("    </item_list>")
    out += body
    out.append("</rootnode>")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
