// The general classes are known by name with their bases, and every one
// reads back what it writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LumoTestSupport.h"
#include "TwLumo/PathNode.h"

namespace lumotest {

namespace {

// Each class is found by its full name with its base, and a record of a new
// one reads back and writes the same bytes again.
template <size_t N>
void expectKnownAndRoundTripped(const char* const (&classes)[N][2])
{
    // Declared before the system that uses its path, so the folder is destroyed after it.
    Folder folder;
    halvo::test::RecordingLumoSystem system(folder.path());
    system.init();
    // Taken after init(), so that objects the system makes for itself belong to the baseline and
    // do not look like leaks at the end.
    int baseline = ClassDescriptor::totalInstanceCount();
    for (const auto& entry : classes) {
        // The tables hold short names, while the lookup needs the namespace in front: "Tree" is
        // looked up as "tovi::lumo::Tree". As the lookup is by text, a class needs no header here
        // to be checked.
        std::string full = std::string("tovi::lumo::") + entry[0];
        ClassDescriptor* cls = ClassDescriptor::findClass(full.c_str());
        // A failed ASSERT leaves this function at once, so the rows after it are not tried. The
        // name in the message tells which row stopped the run.
        ASSERT_NE(cls, nullptr) << full;
        ASSERT_NE(cls->getBaseClass(), nullptr) << full;
        // This is the direct base, not some ancestor: a row that names "Action" for a class
        // derived from "SetVariableAction" fails.
        EXPECT_STREQ(cls->getBaseClass()->getShortName(), entry[1]) << full;

        // Written and read back as a record, it writes the same bytes again.
        Object* object = nullptr;
        // The object holds what its construction gave it. The round trip thus checks that writing
        // and reading agree on the layout, not that particular values survive.
        ASSERT_TRUE(createObject(&system, &object, cls)) << full;
        std::string once = written([&](OStream& out) { writeObjectRecord(&system, &object, &out); });
        MemoryIStream in(once.data(), static_cast<int>(once.size()));
        Object* copy = nullptr;
        // The copy starts as null and is created from the record itself, so the record has to
        // carry enough to find the class again. The comparison of descriptors below confirms that
        // it is the same one.
        ASSERT_TRUE(readObjectRecord(&system, &copy, &in)) << full;
        ASSERT_NE(copy, nullptr) << full;
        EXPECT_EQ(copy->getClassDescriptor(), cls);
        EXPECT_EQ(in.bytesLeft(), 0) << full;
        // Comparing bytes spares the test any knowledge of the fields: where the reader takes a
        // field at the wrong place or size, the second record comes out different from the first.
        EXPECT_EQ(written([&](OStream& out) { writeObjectRecord(&system, &copy, &out); }), once) << full;
        // Both objects go in each pass. One left behind would raise the instance count that is
        // compared with the baseline after the loop.
        release(&system, &object);
        release(&system, &copy);
    }
    // The log is searched once for all classes, so a failure here does not name the class; the log
    // line has to be consulted for that.
    EXPECT_FALSE(system.logged("differs")) << "every class reads all it writes";
    // Compared before shutdown(), just as the baseline was taken after init(), so both counts
    // include the system's own objects.
    EXPECT_EQ(ClassDescriptor::totalInstanceCount(), baseline);
    system.shutdown();
}

} // namespace

TEST(LumoGeneralClasses, KnownByNameWithTheirBases)
{
    // Each row is a class and its direct base, and stands alone, so the order is free. A chain of
    // classes takes a row per step: SetVariableSinusAction leads over the Sine, Soft and plain
    // SetVariableAction to Action in four rows. A class that changes its base needs its row
    // changed too.
    const char* const classes[][2] = {
        {"SingleLineStyle", "Style"}, {"CenterAlignedStyle", "Style"}, {"RightAlignedStyle", "Style"},
        {"SizeStyle", "Style"}, {"SingleLineSizeStyle", "SizeStyle"}, {"RowDistanceStyle", "Style"},
        {"FocusNode", "Node"}, {"StickyNode", "Node"}, {"Tree", "Object"}, {"NavigateTree", "Tree"},
        {"ActionNode", "Node"}, {"IfElseEventActionNode", "ActionNode"}, {"TimeoutActionNode", "ActionNode"},
        {"CullActionNode", "ActionNode"}, {"CullEventActionNode", "ActionNode"},
        {"CullVariableActionNode", "ActionNode"}, {"CullVariableAndEventActionNode", "ActionNode"},
        {"CullEventTimeoutActionNode", "CullEventActionNode"}, {"CallFunctionAction", "Action"},
        {"CallFunctionVariableAction", "CallFunctionAction"}, {"ActionFunction", "Function"},
        {"PathNode", "NameNode"}, {"StackPathNode", "PathNode"}, {"SetPathAction", "Action"},
        {"PushPathAction", "SetPathAction"}, {"PopPathAction", "SetPathAction"},
        {"EffectNode", "Node"}, {"VariableEffectNode", "EffectNode"}, {"ShowEffectNode", "EffectNode"},
        {"TransitionalEffectNode", "EffectNode"}, {"TransitionalShowEffectNode", "EffectNode"},
        {"TransitionalHideEffectNode", "EffectNode"}, {"NormalToFocusEffectNode", "EffectNode"},
        {"FocusEffectNode", "EffectNode"}, {"NotFocusEffectNode", "EffectNode"},
        {"ExtendedNormalToFocusEffectNode", "NormalToFocusEffectNode"}, {"FocusToPressedEffectNode", "EffectNode"},
        {"ExtendedFocusToPressedEffectNode", "FocusToPressedEffectNode"}, {"ColorEffect", "Effect"},
        {"MultiplyColorEffect", "ColorEffect"}, {"AlphaFadeEffect", "Effect"}, {"VertexColorEffect", "Effect"},
        {"MultiplyVertexColorEffect", "VertexColorEffect"}, {"RotateEffect", "Effect"},
        {"RotateAroundCoordinateEffect", "RotateEffect"}, {"ClipNode", "Node"}, {"ZoomNode", "Node"},
        {"DisableNode", "Node"}, {"EditNode", "Node"}, {"LocaleStringData", "StringData"},
        {"NodeListNode", "Node"}, {"ScaleNode", "Node"}, {"HideDisableEffect", "Effect"},
        {"NavigateAction", "Action"}, {"NavigateNextSiblingAction", "NavigateAction"},
        {"NavigatePreviousSiblingAction", "NavigateAction"}, {"NavigateFirstSiblingAction", "NavigateAction"},
        {"NavigateLastSiblingAction", "NavigateAction"}, {"NavigateSiblingIndexAction", "NavigateAction"},
        {"NavigateChildAction", "NavigateAction"}, {"NavigateParentAction", "NavigateAction"},
        {"NavigateRunAction", "NavigateAction"}, {"NavigateRunAndChildAction", "NavigateAction"},
        {"NavigateChildAndRunAction", "NavigateAction"}, {"NavigateParentAndRunAction", "NavigateAction"},
        {"ActionListAction", "Action"}, {"SplitAction", "Action"}, {"SetFocusAction", "Action"},
        {"LastInputIndexAction", "Action"}, {"SetVariableAction", "Action"}, {"SetStringAction", "Action"},
        {"ToggleVariableAction", "Action"}, {"ModifyVariableAction", "Action"},
        {"SetVariableSoftAction", "SetVariableAction"}, {"SetVariableSineAction", "SetVariableSoftAction"},
        {"SetVariableSinusAction", "SetVariableSineAction"}, {"SetVariableArrayAction", "SetVariableAction"},
        {"TextNode", "Node"}, {"PictureNode", "Node"}, {"SplitNode", "Node"}, {"SliderNode", "Node"},
        {"TransformNode", "Node"}, {"TranslateNode", "Node"}, {"WindowNode", "TransformNode"},
        {"DragWindowNode", "WindowNode"}, {"CullNode", "Node"}, {"NavigateViewNode", "Node"},
        {"ClipEffect", "Effect"}, {"MoveClipEffect", "ClipEffect"}, {"BlendFuncEffect", "Effect"},
        {"SplitEffect", "Effect"}, {"SoundAction", "Action"}, {"VolumedSoundAction", "SoundAction"},
    };
    // The number of rows is deduced from the array, so adding a row needs no other change.
    expectKnownAndRoundTripped(classes);
}

TEST(LumoGeneralClasses, SetPathActionFieldsInLabelOrder)
{
    // Two fields are set and the rest keep their initial values. The 0.5 differs from the 1 before
    // it and the 0 behind it, so a wait time written one place too early or too late shows.
    SetPathAction action;
    action.inWaitTime = 0.5f;
    action.paintOutOverIn = true;
    // Six bytes: four for the u32 and one for each u8.
    std::string empty = Bytes().u32(6).u8(0).u8(0).data; // a null reference
    // Gives the four bytes of a float as it lies in memory. The bits are copied because a
    // conversion would change them: 0.5f converted to an integer is 0, while its bit pattern is
    // 0x3F000000.
    auto f = [](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return Bytes().u32(bits).data;
    };
    // The expected text is two null references, four floats and a flag: 12 + 16 + 1 = 29 bytes.
    // Both references are empty, and the write gets along without a system.
    EXPECT_EQ(written([&](OStream& out) { action.write(nullptr, &out); }),
              empty + empty + f(1) + f(1) + f(0.5f) + f(0) + Bytes().u8(1).data);
}

TEST(LumoGameClasses, KnownByNameWithTheirBases)
{
    // Similar names do not mean similar bases: TwLocaleStringData derives straight from Data,
    // whereas LocaleStringData in the table above derives from StringData. Likewise TwEditNodeInt
    // is a TwEditNode, but TwEditNodeNew is a plain Node.
    const char* const classes[][2] = {
        {"ListBoxData", "Data"}, {"TwListBoxData", "ListBoxData"}, {"TwListBoxNode", "Node"},
        {"TwNewListBoxNode", "TwListBoxNode"}, {"TwTextNode", "Node"}, {"TwStyle", "Style"},
        {"TwCenterStyle", "Style"}, {"TwStyle2", "Style"}, {"TwOutlineStyle", "Style"},
        {"TwLeftOutlineStyle", "Style"}, {"TwAddSubEffectNode", "EffectNode"},
        {"TwAddSubNextEffectNode", "EffectNode"}, {"TwMultiplyColorEffect", "ColorEffect"},
        {"TwMultiplyColorEffect2", "ColorEffect"}, {"TwSliderNode", "SliderNode"},
        {"TwFixedSliderNode", "SliderNode"}, {"TwCreditsNode", "Node"}, {"TwVerticalScrollNode", "Node"},
        {"TwVerticalScrollExNode", "TwVerticalScrollNode"}, {"TwRectangle", "Node"},
        {"TwLocaleData", "Data"}, {"TwLocaleStringData", "Data"}, {"TwLocaleNode", "Node"},
        {"TwButtonNode", "Node"}, {"TwNavigationButtonNode", "TwButtonNode"},
        {"TwSelectButtonNode", "TwButtonNode"}, {"TwVariablePictureNode", "Node"},
        {"TwTransformNode", "TransformNode"}, {"TwTransformNodeSize", "TransformNode"},
        {"TwAnimationNode", "Node"}, {"TwBinkNode", "Node"}, {"TwCrosshairNode", "Node"},
        {"TwPictureFillNode", "EffectNode"}, {"TwVariablePictureFillNode", "EffectNode"},
        {"TwVariablePictureFillNode2", "EffectNode"}, {"TwColorFillNode", "EffectNode"},
        {"TwScrollPictureNode", "EffectNode"}, {"TwVariableTimeoutActionNode", "ActionNode"},
        {"TwVariableTimeoutActionNode2", "TwVariableTimeoutActionNode"}, {"TwOccupiedVehicleData", "Data"},
        {"TwOccupiedVehicleNode", "Node"}, {"TwColorData", "Data"}, {"TwGaugeNode", "Node"},
        {"TwEditData", "Data"}, {"TwEditNode", "Node"}, {"TwEditNodeInt", "TwEditNode"},
        {"TwEditNodeNew", "Node"},
    };
    // This call starts a system of its own, so its log and its baseline are not affected by the
    // general classes.
    expectKnownAndRoundTripped(classes);
}

} // namespace lumotest
