"""Writes menu files in the "LumoFile 2.0" form: objects and their fields
declared here in Python, encoded as the menu framework reads them.

A file holds one object with a file of its own (a named NameNode, PathNode
or Tree): the magic "LumoFile 2.0" as a static string (a length byte and the
bytes), the string table (every distinct name the body uses, in order of
first use, at most 511), an empty static string, then the body: the root's
class name and its fields. In the body every object and class name is a
little-endian ushort index into the table (1-based, 0 for none); pictures,
fonts and sounds keep their inline static strings. Objects nest as records:
a ulong size (the whole record), the object's path, its class name, and its
fields. A named object of a class with a file of its own is stored in other
files as a reference: its path and an empty class name.

    screen = make("NameNode", "Start")
    path = make("PathNode", "Menu", {"Next node": screen})
    files = menu_files([path, screen])   # {"Menu": bytes, "Start": bytes}

Fields are given by their labels, in any order; missing ones take the
class's defaults. The same bytes come out on every run.
"""

import struct

MAGIC = "LumoFile 2.0"
MAX_STRINGS = 511
NAMESPACE = "tovi::lumo::"


class Refused(Exception):
    pass


class LumoClass:
    """A class of the framework: its fields (label, kind, default) after
    those of its base, and whether a named instance has a file of its own."""

    def __init__(self, name, base=None, fields=(), own_file=None, full_name=None):
        self.name = name
        self.full_name = full_name or NAMESPACE + name
        self.fields = (list(base.fields) if base else []) + list(fields)
        self.own_file = own_file if own_file is not None else bool(base and base.own_file)


CLASSES = {}


def declare(name, base=None, fields=(), **options):
    cls = LumoClass(name, CLASSES[base] if base else None, fields, **options)
    CLASSES[name] = cls
    return cls


def _declare_core():
    declare("Object")
    declare("Node", "Object", [("Next node", "object", None)])
    declare("NameNode", "Node", own_file=True)
    declare("PathNode", "NameNode")
    declare("Tree", "Object", own_file=True)
    declare("Event", "Object", [("Input index (0 == all indexes)", "ubyte", 0)])
    declare("TypeEvent", "Event", [("Event type", "enum", 1)])
    declare("AnyKeyEvent", "Event", [("Event type", "enum", 1)])
    # ButtonEvent streams its own event type where TypeEvent would.
    declare("ButtonEvent", "Event", [("Event type", "enum", 1), ("Button type", "enum", 1)])
    declare("ExtendedButtonEvent", "ButtonEvent", [("Repeat count", "int", 1)])
    declare("Action", "Object")
    declare("RemoveEventAction", "Action")
    declare("LockPointerAction", "Action", [("Input index data", "object", None)])
    declare("UnlockPointerAction", "Action")
    declare("Function", "Object")
    declare("Effect", "Object")
    declare("MoveEffect", "Effect", [("Move length", "object", None), ("Move direction", "object", None)])
    declare("SinMoveEffect", "MoveEffect")
    declare("Style", "Object", [("Font handle", "font", None)])
    declare("Data", "Object")
    for name in ("FocusLockedData", "PlayerInputIndexData", "FloatRefData", "PointerXData", "PointerYData",
                 "StringRefData"):
        declare(name, "Data")
    declare("BoolData", "Data", [("Value <do not edit>", "boolean", False)])
    declare("FloatData", "Data", [("Value <do not edit>", "float", 0.0)])
    declare("IntData", "Data", [("Value <do not edit>", "int", 0)])
    declare("StringData", "Data", [("String <do not edit>", "cstring", None)])
    declare("WstringData", "Data", [("Wstring <do not edit>", "wstring", None)])
    for name in ("DataListData", "ConcatenateListData"):
        declare(name, "Data", [("Data list", "list", ())])
    declare("IndexDataData", "Data", [("Data", "object", None), ("Index", "object", None)])
    declare("IndexCountData", "Data", [("Data", "object", None)])
    declare("OperatorData", "Data", [("Data 1", "object", None), ("Data 2", "object", None)])
    for name in ("AddData", "SubData", "MulData", "DivData"):
        declare(name, "OperatorData")
    declare("LogicalData", "Data", [("Data 1", "object", None), ("Data 2", "object", None)])
    for name in ("EqualData", "NotEqualData", "LessEqualData", "LessData", "OrData", "AndData", "ExclusiveOrData"):
        declare(name, "LogicalData")
    # NotData streams one operand in place of the two.
    declare("NotData", "Data", [("Data", "object", None)])
    # The engine's own node classes.
    declare("VariableColorEffect", "Effect", [("Red", "object", None), ("Green", "object", None),
                                              ("Blue", "object", None), ("Alpha", "object", None)])
    declare("VariablePictureNode", "Node", [("First part", "object", None), ("Middle part", "object", None),
                                            ("Last part", "object", None)])
    declare("CullVariableNode", "Node", [("Variable", "object", None), ("Data", "object", None)])


_declare_core()


class LumoObject:
    """An instance: its class, its path in the node tree (None: unnamed) and
    its field values by label."""

    def __init__(self, cls, path=None, values=None):
        self.cls = cls
        self.path = path
        unknown = set(values or {}) - {label for label, _, _ in cls.fields}
        if unknown:
            raise Refused("%s has no field %s" % (cls.name, ", ".join(sorted(unknown))))
        self.values = {label: default for label, _, default in cls.fields}
        self.values.update(values or {})

    def is_reference(self):
        return self.path is not None and self.cls.own_file


def make(class_name, path=None, values=None):
    if class_name not in CLASSES:
        raise Refused("unknown class %r" % class_name)
    return LumoObject(CLASSES[class_name], path, values)


class _Body:
    """The body of one file and its string table, built in order."""

    def __init__(self):
        self.table = []
        self.out = bytearray()

    def name(self, text):
        if not text:
            self.out += struct.pack("<H", 0)
            return
        if len(text.encode("latin-1")) > 255:
            raise Refused("name longer than 255 bytes: %r" % text)
        if text not in self.table:
            if len(self.table) == MAX_STRINGS:
                raise Refused("more than %d distinct names in one file" % MAX_STRINGS)
            self.table.append(text)
        self.out += struct.pack("<H", self.table.index(text) + 1)

    def inline(self, text):
        data = (text or "").encode("latin-1")
        if len(data) > 255:
            raise Refused("name longer than 255 bytes: %r" % text)
        self.out += bytes([len(data)]) + data

    def value(self, kind, value):
        packers = {"ubyte": "<B", "byte": "<b", "ushort": "<H", "short": "<h", "ulong": "<I", "long": "<i",
                   "float": "<f", "int": "<i", "enum": "<i", "wchar": "<i"}
        if kind in packers:
            self.out += struct.pack(packers[kind], value)
        elif kind == "boolean":
            self.out += bytes([1 if value else 0])
        elif kind == "cstring":
            data = (value or "").encode("latin-1")
            self.out += struct.pack("<i", len(data)) + data
        elif kind == "wstring":
            units = (value or "").encode("utf-16-le")
            self.out += struct.pack("<i", len(units) // 2) + units
        elif kind in ("picture", "font", "sound"):
            self.inline(value)
        elif kind == "object":
            self.record(value)
        elif kind == "list":
            for item in value:
                if item is None:
                    raise Refused("a list element without an object ends the list")
                self.record(item)
            self.record(None)
        else:
            raise Refused("unknown field kind %r" % kind)

    def fields(self, obj):
        for label, kind, _ in obj.cls.fields:
            self.value(kind, obj.values[label])

    def record(self, obj):
        start = len(self.out)
        self.out += bytes(4)
        if obj is None:
            self.name("")
            self.name("")
        elif obj.is_reference():
            self.name(obj.path)
            self.name("")
        else:
            self.name(obj.path or "")
            self.name(obj.cls.full_name)
            self.fields(obj)
        self.out[start:start + 4] = struct.pack("<I", len(self.out) - start)


def lumo_file(root):
    """The bytes of the file of an object that has a file of its own."""
    if not root.is_reference():
        raise Refused("only a named object of a class with its own file has a file")
    body = _Body()
    body.name(root.cls.full_name)
    body.fields(root)
    header = bytearray()
    for text in [MAGIC] + body.table + [""]:
        data = text.encode("latin-1")
        header += bytes([len(data)]) + data
    return bytes(header + body.out)


def menu_files(roots, folder="menu/"):
    """folder + path -> bytes for each object with a file of its own."""
    return {folder + root.path: lumo_file(root) for root in roots}
