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


def _declare_general():
    """The framework's general classes: styles, focus and sticky nodes,
    action nodes, paths, effect nodes and effects, clip, edit, slider,
    transform, window, cull and list nodes, and the actions."""
    ref = ("object", None)

    def refs(*labels):
        return [(label,) + ref for label in labels]

    for name in ("SingleLineStyle", "CenterAlignedStyle", "RightAlignedStyle"):
        declare(name, "Style")
    declare("SizeStyle", "Style", [("Size constant", "float", 1.0)])
    declare("SingleLineSizeStyle", "SizeStyle")
    declare("RowDistanceStyle", "Style", [("Row distance", "float", 0.0)])

    declare("FocusNode", "Node", refs("Focus X", "Focus Y"))
    declare("StickyNode", "Node", refs("Variable", "Data"))
    declare("ActionNode", "Node", refs("Action"))
    declare("IfElseEventActionNode", "ActionNode", refs("Variable", "Else Action", "Event"))
    declare("TimeoutActionNode", "ActionNode", [("Timeout time", "float", 30.0)])
    declare("CullActionNode", "ActionNode", [("Event type (OBS; DO NOT USE!, OLD CLASS)", "ubyte", 1),
                                             ("Event data(OBS; DO NOT USE!, OLD CLASS)", "int", 1)])
    declare("CullEventActionNode", "ActionNode", refs("Event"))
    declare("CullVariableActionNode", "ActionNode", refs("Variable"))
    declare("CullVariableAndEventActionNode", "ActionNode", refs("Variable", "Event"))
    declare("CullEventTimeoutActionNode", "CullEventActionNode", [("Timeout time", "float", 30.0)])
    declare("CallFunctionAction", "Action", refs("Function"))
    declare("CallFunctionVariableAction", "CallFunctionAction", refs("Result data"))
    declare("ActionFunction", "Function", refs("Action"))

    declare("StackPathNode", "PathNode")
    times = [("In time", "float", 1.0), ("Out time", "float", 1.0), ("In wait time", "float", 0.0),
             ("Out wait time", "float", 0.0), ("Paint outnode over innode", "boolean", False)]
    declare("SetPathAction", "Action", refs("Path node", "Destination node") + times)
    # The stack actions stream their own fields in place of SetPathAction's.
    declare("PushPathAction", "Action", refs("Stack path node", "Destination node") + times)
    declare("PopPathAction", "Action", refs("Stack path node") + times)

    declare("EffectNode", "Node", refs("Effect"))
    declare("VariableEffectNode", "EffectNode", refs("Effect level"))
    for name in ("ShowEffectNode", "TransitionalEffectNode", "TransitionalShowEffectNode",
                 "TransitionalHideEffectNode", "NormalToFocusEffectNode", "FocusEffectNode", "NotFocusEffectNode",
                 "FocusToPressedEffectNode"):
        declare(name, "EffectNode")
    for name, base in (("ExtendedNormalToFocusEffectNode", "NormalToFocusEffectNode"),
                       ("ExtendedFocusToPressedEffectNode", "FocusToPressedEffectNode")):
        declare(name, base, [("Min value", "float", 0.0), ("Max value", "float", 1.0)])

    colour = [(label, "float", 1.0) for label in ("Red", "Green", "Blue", "Alpha")]
    declare("ColorEffect", "Effect", colour)
    declare("MultiplyColorEffect", "ColorEffect")
    declare("AlphaFadeEffect", "Effect")
    corners = [("%s %s" % (corner, part), "float", 1.0) for corner in ("Top left", "Top right", "Bottom right",
                                                                       "Bottom left")
               for part in ("red", "green", "blue", "alpha")]
    declare("VertexColorEffect", "Effect", corners)
    declare("MultiplyVertexColorEffect", "VertexColorEffect")
    declare("RotateEffect", "Effect", refs("Start angle", "Angle multiplyer"))
    declare("RotateAroundCoordinateEffect", "RotateEffect", refs("X", "Y"))
    declare("ClipEffect", "Effect", [(label, "float", 0.0) for label in ("X", "Y", "Width", "Height")])
    declare("MoveClipEffect", "ClipEffect", [("Move length", "float", 0.0), ("Move direction", "float", 0.0)])
    declare("BlendFuncEffect", "Effect", [("Source blend func", "enum", 7), ("Destination blend func", "enum", 8)])
    declare("SplitEffect", "Effect", refs("Effect 1", "Effect 2"))
    declare("HideDisableEffect", "Effect")

    declare("ClipNode", "Node")
    declare("ZoomNode", "Node", refs("Z"))
    declare("DisableNode", "Node", refs("Disable data"))
    declare("EditNode", "Node", [("Font", "font", None), ("String",) + ref,
                                 ("Max characters(-1 = no limit)", "int", -1)])
    declare("TextNode", "Node", refs("String", "Style"))
    declare("PictureNode", "Node", [("Picture", "picture", None)])
    declare("SplitNode", "Node", refs("Split node"))
    declare("SliderNode", "Node", refs("Cursor node", "Data") + [
        ("Minimum value", "float", 0.0), ("Maximum value", "float", 1.0), ("Number visible", "float", 1.0)])
    declare("TransformNode", "Node", [("X", "float", 0.0), ("Y", "float", 0.0), ("Width", "float", 20.0),
                                      ("Height", "float", 20.0), ("Transformed node",) + ref])
    declare("TranslateNode", "Node", refs("X", "Y"))
    declare("WindowNode", "TransformNode")
    declare("DragWindowNode", "WindowNode")
    declare("CullNode", "Node", refs("Data") + [("In time", "float", 0.0), ("Out time", "float", 0.0)])
    declare("NavigateViewNode", "Node", refs("Navigate tree") + [("Font", "font", None)])
    declare("NodeListNode", "Node", [("Node list", "list", ()), ("Index",) + ref, ("Item height", "float", 15.0),
                                     ("Select sound", "sound", None), ("Up down sound", "sound", None)])
    declare("ScaleNode", "Node", refs("Width scale", "Height scale"))
    declare("LocaleStringData", "Data", [("Int", "int", 0)])

    declare("ActionListAction", "Action", [("Action list", "list", ())])
    declare("SplitAction", "Action", refs("Action 1", "Action 2"))
    declare("SetFocusAction", "Action", refs("x", "y"))
    declare("LastInputIndexAction", "Action", refs("Last input index"))
    declare("SetVariableAction", "Action", refs("Variable", "Data"))
    declare("SetStringAction", "Action", refs("Variable", "Data"))
    declare("ToggleVariableAction", "Action", refs("Variable"))
    declare("ModifyVariableAction", "Action", refs("Variable") + [("Modify value", "float", 0.0),
                                                                  ("Limit value", "float", 0.0)])
    declare("SetVariableSoftAction", "SetVariableAction", [("Speed", "float", 100.0)])
    declare("SetVariableSineAction", "SetVariableSoftAction", [("Braking distance", "float", 0.0)])
    declare("SetVariableSinusAction", "SetVariableSineAction")
    declare("SetVariableArrayAction", "SetVariableAction", refs("Index"))
    declare("SoundAction", "Action", [("Sound", "sound", None)])
    declare("VolumedSoundAction", "SoundAction", [("Volume (0-1)", "float", 1.0)])
    declare("NavigateAction", "Action", refs("Action tree"))
    for name in ("NextSibling", "PreviousSibling", "FirstSibling", "LastSibling", "Child", "Parent", "Run",
                 "RunAndChild", "ChildAndRun", "ParentAndRun"):
        declare("Navigate%sAction" % name, "NavigateAction")
    declare("NavigateSiblingIndexAction", "NavigateAction", [("Index", "int", 0)])
    # The entries of a navigation tree: (description data, action, children).
    declare("NavigateTree", "Tree", [("Entries", "navtree", [])])


def _declare_game():
    """The game's own classes: list boxes, game texts and styles, localised
    texts, buttons, edit fields, game effects and sliders, credits and
    scrolling, pictures, animations, the video node and the HUD nodes. Some
    descend from a framework class but stream their own fields: they are
    declared on the base whose fields they keep."""
    ref = ("object", None)

    def refs(*labels):
        return [(label,) + ref for label in labels]

    def rgba(prefix, values):
        return [("%s %s" % (prefix, part), "float", v) for part, v in zip(("red", "green", "blue", "alpha"), values)]

    declare("ListBoxData", "Data")
    declare("TwListBoxData", "ListBoxData", refs("Create new action", "Create new string", "Profile name"))
    declare("TwListBoxNode", "Node")
    declare("TwNewListBoxNode", "TwListBoxNode", refs("Listbox data") + [("Font", "font", None)] +
            refs("Select action", "Focus action") +
            [(label, "sound", None) for label in ("Step sound", "Select sound", "Failed select sound")] +
            [("Row height", "float", 12.0), ("IsSelectable", "boolean", True), ("Border or not", "boolean", True)] +
            rgba("Background color", (0.0, 0.0, 0.0, 0.0)) + [("Scrollbar width", "float", 4.0)] +
            rgba("Frame color", (1.0, 1.0, 1.0, 0.0)) + rgba("Select color", (0.0, 0.1875, 0.539, 0.8)) +
            [("Show tooltip", "boolean", False), ("Scrollbar offset from border", "float", 4.0)])

    declare("TwTextNode", "Node", refs("String", "Style", "Type"))
    for name in ("TwStyle", "TwCenterStyle", "TwStyle2", "TwOutlineStyle", "TwLeftOutlineStyle"):
        declare(name, "Style")

    declare("TwLocaleData", "Data", refs("Valid"))
    declare("TwLocaleStringData", "Data", refs("Locale", "Valid", "String Id"))
    declare("TwLocaleNode", "Node", refs("Locale"))

    pictures = [("Picture", "picture", None), ("Mouse over picture", "picture", None)]
    size = [("Width", "float", 20.0), ("Height", "float", 20.0)]
    declare("TwButtonNode", "Node", pictures + refs("Action") + size)
    declare("TwNavigationButtonNode", "Node", pictures + [("Clicked picture", "picture", None)] + refs("Action") +
            [("MouseOver button", "boolean", False), ("Index", "int", 0)] +
            refs("Current mouseover index", "Current clicked index", "MouseOver active") + size)
    declare("TwSelectButtonNode", "Node", pictures + [("Clicked picture", "picture", None)] + refs("Action") +
            [("Index", "int", 0)] + refs("Current clicked index") + size)

    declare("TwEditData", "Data")
    editing = refs("Select action", "Editbox data") + [("Focus", "boolean", False)]
    declare("TwEditNode", "Node", [("Font", "font", None)] + refs("String") +
            [("Max characters(-1 = no limit)", "int", -1)] + editing)
    declare("TwEditNodeInt", "Node", [("Font", "font", None)] + refs("Int", "String") +
            [("Min value (-1 = no limit)", "int", -1), ("Max value (-1 = no limit)", "int", -1)] + editing)
    declare("TwEditNodeNew", "Node", [("Font", "font", None)] + refs("String") +
            [("Max characters(-1 = no limit)", "int", -1), ("Index", "int", 0), ("Max index", "int", 0)] +
            refs("Current index"))

    moving = refs("Value", "End value", "Start time", "Start percentage", "End time", "Delay", "Up")
    declare("TwAddSubEffectNode", "Node", moving + refs("Go"))
    declare("TwAddSubNextEffectNode", "Node", moving + refs("Next action", "Go"))
    declare("TwMultiplyColorEffect", "Effect", refs("Red", "Green", "Blue", "Alpha"))
    declare("TwMultiplyColorEffect2", "Effect", refs("Alpha"))
    declare("TwSliderNode", "SliderNode")
    declare("TwFixedSliderNode", "SliderNode", [("Interval", "float", 1.0)])
    declare("TwCreditsNode", "Node", refs("Value") + [("End value", "float", 0.0), ("Reset value", "float", 0.0),
                                                      ("Time", "float", 0.0)] + refs("Go"))
    scrolling = [("Scroll speed", "float", 1.0)] + refs("Scroll speed multiplier", "Restart toggle")
    declare("TwVerticalScrollNode", "Node", refs("Text") + [("Font", "font", None)] + scrolling)
    # The version field says which record layout follows; the reader refuses another.
    declare("TwVerticalScrollExNode", "Node", [("Version <do not edit>", "int", 1)] + refs("Text", "Style") + scrolling)
    declare("TwRectangle", "Node", [("Thickness", "float", 1.0)])

    declare("TwVariablePictureNode", "Node", refs("picture str", "redraw"))
    declare("TwTransformNode", "Node", refs("X", "Y") + size + refs("Transformed node"))
    declare("TwTransformNodeSize", "Node", [("X", "float", 0.0), ("Y", "float", 0.0)] +
            refs("Width", "Height", "Transformed node"))
    declare("TwAnimationNode", "Node", refs("Picture name (without extension)") +
            [("Frames", "int", 0), ("Start", "boolean", False), ("Looping", "boolean", False)])
    declare("TwBinkNode", "Node", refs("Bink filename (without extension)", "Background picture") +
            [("Fade time", "float", 0.0)] + refs("Play"))

    declare("TwColorData", "Data", [(label, "float", 1.0) for label in ("Red", "Green", "Blue", "Alpha")])
    # The gauge streams Object's fields, not Node's: it has no next node.
    declare("TwGaugeNode", "Object", refs("color", "background color", "Data", "Maximum value") +
            [("Horizontal align", "boolean", True)])
    declare("TwCrosshairNode", "Node", refs("Radius", "Thickness", "outline thickness", "Deviation", "color",
                                            "outline"))
    order = [("Horizontal align", "boolean", True), ("Fill order", "boolean", True)]
    fill_pictures = [("Picture", "picture", None), ("Fill picture", "picture", None)]
    declare("TwPictureFillNode", "Node", fill_pictures + refs("Data", "Maximum value") + order)
    declare("TwVariablePictureFillNode", "Node", fill_pictures + refs("Data", "Maximum value") +
            [("Size", "int", 0)] + order)
    declare("TwVariablePictureFillNode2", "Node", refs("Picture", "Fill picture", "Data", "Maximum value", "Size") +
            order)
    declare("TwColorFillNode", "Node", [("Picture", "picture", None)] + refs("Data", "Maximum value") + order +
            refs("Color", "Fill color"))
    declare("TwScrollPictureNode", "Node", [("Scroll picture", "picture", None)] + refs("Data", "Maximum value") +
            [("Y offset", "int", 0), ("Size", "int", 0)] + refs("Var size", "Maintain value") +
            [("From bottom", "boolean", False)])
    declare("TwOccupiedVehicleData", "Data")
    declare("TwOccupiedVehicleNode", "Node", [("Position", "int", 0), ("Draw debug pic", "boolean", False)] +
            refs("TwOccupiedVehicleData"))
    declare("TwVariableTimeoutActionNode", "ActionNode", refs("Timeout time"))
    declare("TwVariableTimeoutActionNode2", "ActionNode", refs("Current time", "Timeout time"))


_declare_core()
_declare_general()
_declare_game()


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
        elif kind == "navtree":
            self.subtree(value)
        elif kind == "list":
            for item in value:
                if item is None:
                    raise Refused("a list element without an object ends the list")
                self.record(item)
            self.record(None)
        else:
            raise Refused("unknown field kind %r" % kind)

    def subtree(self, entries):
        """Sibling entries as a tree file holds them: a flag before each
        entry, its description and action, its own children, then (none of)
        the first entry's earlier siblings and the chain of the later ones,
        each chain ended by a false flag."""
        for index, (description, action, children) in enumerate(entries):
            self.value("boolean", True)
            self.record(description)
            self.record(action)
            self.subtree(children)
            if index == 0:
                self.value("boolean", False)
        self.value("boolean", False)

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
