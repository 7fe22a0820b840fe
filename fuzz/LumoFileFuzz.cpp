// Menu files from arbitrary bytes (they come with mods): the input is the
// menu file "Fuzz", in the current form or the older headerless one, loaded
// through a System with every class of the framework and the game registered. What
// loaded is updated (long enough for timers and transitions to run), drawn,
// given input, saved again and shut down; loading must fail cleanly or give
// objects that all go again at shutdown.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "LumoInput.h"
#include "TwLumo/ActionNode.h"
#include "TwLumo/Actions.h"
#include "TwLumo/BasicNodes.h"
#include "TwLumo/ClipNode.h"
#include "TwLumo/DrawEffects.h"
#include "TwLumo/EffectNode.h"
#include "TwLumo/FocusNode.h"
#include "TwLumo/NodeListNode.h"
#include "TwLumo/TransformNode.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/TwButtons.h"
#include "TwLumo/TwEdit.h"
#include "TwLumo/TwEffects.h"
#include "TwLumo/TwHud.h"
#include "TwLumo/TwLocale.h"
#include "TwLumo/TwPictures.h"
#include "TwLumo/TwText.h"

namespace {

// The general classes, listed so that each is known before the first input
// (whatever the linker keeps).
[[maybe_unused]] const tovi::lumo::ClassDescriptor* const c_generalClasses[] = {
    tovi::lumo::SingleLineStyle::classDescriptor(), tovi::lumo::CenterAlignedStyle::classDescriptor(),
    tovi::lumo::RightAlignedStyle::classDescriptor(), tovi::lumo::SizeStyle::classDescriptor(),
    tovi::lumo::SingleLineSizeStyle::classDescriptor(), tovi::lumo::RowDistanceStyle::classDescriptor(),
    tovi::lumo::FocusNode::classDescriptor(), tovi::lumo::StickyNode::classDescriptor(),
    tovi::lumo::NavigateTree::classDescriptor(), tovi::lumo::ActionNode::classDescriptor(),
    tovi::lumo::IfElseEventActionNode::classDescriptor(), tovi::lumo::TimeoutActionNode::classDescriptor(),
    tovi::lumo::CullActionNode::classDescriptor(), tovi::lumo::CullEventActionNode::classDescriptor(),
    tovi::lumo::CullVariableActionNode::classDescriptor(),
    tovi::lumo::CullVariableAndEventActionNode::classDescriptor(),
    tovi::lumo::CullEventTimeoutActionNode::classDescriptor(), tovi::lumo::CallFunctionAction::classDescriptor(),
    tovi::lumo::CallFunctionVariableAction::classDescriptor(), tovi::lumo::ActionFunction::classDescriptor(),
    tovi::lumo::StackPathNode::classDescriptor(), tovi::lumo::SetPathAction::classDescriptor(),
    tovi::lumo::PushPathAction::classDescriptor(), tovi::lumo::PopPathAction::classDescriptor(),
    tovi::lumo::EffectNode::classDescriptor(), tovi::lumo::VariableEffectNode::classDescriptor(),
    tovi::lumo::ShowEffectNode::classDescriptor(), tovi::lumo::TransitionalEffectNode::classDescriptor(),
    tovi::lumo::TransitionalShowEffectNode::classDescriptor(),
    tovi::lumo::TransitionalHideEffectNode::classDescriptor(),
    tovi::lumo::NormalToFocusEffectNode::classDescriptor(), tovi::lumo::FocusEffectNode::classDescriptor(),
    tovi::lumo::NotFocusEffectNode::classDescriptor(),
    tovi::lumo::ExtendedNormalToFocusEffectNode::classDescriptor(),
    tovi::lumo::FocusToPressedEffectNode::classDescriptor(),
    tovi::lumo::ExtendedFocusToPressedEffectNode::classDescriptor(), tovi::lumo::ColorEffect::classDescriptor(),
    tovi::lumo::MultiplyColorEffect::classDescriptor(), tovi::lumo::AlphaFadeEffect::classDescriptor(),
    tovi::lumo::VertexColorEffect::classDescriptor(), tovi::lumo::MultiplyVertexColorEffect::classDescriptor(),
    tovi::lumo::RotateEffect::classDescriptor(), tovi::lumo::RotateAroundCoordinateEffect::classDescriptor(),
    tovi::lumo::ClipNode::classDescriptor(), tovi::lumo::ZoomNode::classDescriptor(),
    tovi::lumo::DisableNode::classDescriptor(), tovi::lumo::EditNode::classDescriptor(),
    tovi::lumo::LocaleStringData::classDescriptor(), tovi::lumo::NodeListNode::classDescriptor(),
    tovi::lumo::ScaleNode::classDescriptor(), tovi::lumo::HideDisableEffect::classDescriptor(),
    tovi::lumo::NavigateNextSiblingAction::classDescriptor(),
    tovi::lumo::NavigatePreviousSiblingAction::classDescriptor(),
    tovi::lumo::NavigateFirstSiblingAction::classDescriptor(),
    tovi::lumo::NavigateLastSiblingAction::classDescriptor(),
    tovi::lumo::NavigateSiblingIndexAction::classDescriptor(), tovi::lumo::NavigateChildAction::classDescriptor(),
    tovi::lumo::NavigateParentAction::classDescriptor(), tovi::lumo::NavigateRunAction::classDescriptor(),
    tovi::lumo::NavigateRunAndChildAction::classDescriptor(),
    tovi::lumo::NavigateChildAndRunAction::classDescriptor(),
    tovi::lumo::NavigateParentAndRunAction::classDescriptor(), tovi::lumo::ActionListAction::classDescriptor(),
    tovi::lumo::SplitAction::classDescriptor(), tovi::lumo::SetFocusAction::classDescriptor(),
    tovi::lumo::LastInputIndexAction::classDescriptor(), tovi::lumo::SetVariableAction::classDescriptor(),
    tovi::lumo::SetStringAction::classDescriptor(), tovi::lumo::ToggleVariableAction::classDescriptor(),
    tovi::lumo::ModifyVariableAction::classDescriptor(), tovi::lumo::SetVariableSoftAction::classDescriptor(),
    tovi::lumo::SetVariableSineAction::classDescriptor(), tovi::lumo::SetVariableSinusAction::classDescriptor(),
    tovi::lumo::SetVariableArrayAction::classDescriptor(), tovi::lumo::TextNode::classDescriptor(),
    tovi::lumo::PictureNode::classDescriptor(), tovi::lumo::SplitNode::classDescriptor(),
    tovi::lumo::SliderNode::classDescriptor(), tovi::lumo::TransformNode::classDescriptor(),
    tovi::lumo::TranslateNode::classDescriptor(), tovi::lumo::WindowNode::classDescriptor(),
    tovi::lumo::DragWindowNode::classDescriptor(), tovi::lumo::CullNode::classDescriptor(),
    tovi::lumo::NavigateViewNode::classDescriptor(), tovi::lumo::ClipEffect::classDescriptor(),
    tovi::lumo::MoveClipEffect::classDescriptor(), tovi::lumo::BlendFuncEffect::classDescriptor(),
    tovi::lumo::SplitEffect::classDescriptor(), tovi::lumo::SoundAction::classDescriptor(),
    tovi::lumo::VolumedSoundAction::classDescriptor(),
};

// The game's own classes, likewise.
[[maybe_unused]] const tovi::lumo::ClassDescriptor* const c_gameClasses[] = {
    tovi::lumo::ListBoxData::classDescriptor(), tovi::lumo::TwListBoxData::classDescriptor(),
    tovi::lumo::TwListBoxNode::classDescriptor(), tovi::lumo::TwNewListBoxNode::classDescriptor(),
    tovi::lumo::TwTextNode::classDescriptor(), tovi::lumo::TwStyle::classDescriptor(),
    tovi::lumo::TwCenterStyle::classDescriptor(), tovi::lumo::TwStyle2::classDescriptor(),
    tovi::lumo::TwOutlineStyle::classDescriptor(), tovi::lumo::TwLeftOutlineStyle::classDescriptor(),
    tovi::lumo::TwLocaleData::classDescriptor(), tovi::lumo::TwLocaleStringData::classDescriptor(),
    tovi::lumo::TwLocaleNode::classDescriptor(), tovi::lumo::TwButtonNode::classDescriptor(),
    tovi::lumo::TwNavigationButtonNode::classDescriptor(), tovi::lumo::TwSelectButtonNode::classDescriptor(),
    tovi::lumo::TwEditData::classDescriptor(), tovi::lumo::TwEditNode::classDescriptor(),
    tovi::lumo::TwEditNodeInt::classDescriptor(), tovi::lumo::TwEditNodeNew::classDescriptor(),
    tovi::lumo::TwAddSubEffectNode::classDescriptor(), tovi::lumo::TwAddSubNextEffectNode::classDescriptor(),
    tovi::lumo::TwMultiplyColorEffect::classDescriptor(), tovi::lumo::TwMultiplyColorEffect2::classDescriptor(),
    tovi::lumo::TwSliderNode::classDescriptor(), tovi::lumo::TwFixedSliderNode::classDescriptor(),
    tovi::lumo::TwCreditsNode::classDescriptor(), tovi::lumo::TwVerticalScrollNode::classDescriptor(),
    tovi::lumo::TwVerticalScrollExNode::classDescriptor(), tovi::lumo::TwRectangle::classDescriptor(),
    tovi::lumo::TwVariablePictureNode::classDescriptor(), tovi::lumo::TwTransformNode::classDescriptor(),
    tovi::lumo::TwTransformNodeSize::classDescriptor(), tovi::lumo::TwAnimationNode::classDescriptor(),
    tovi::lumo::TwBinkNode::classDescriptor(), tovi::lumo::TwColorData::classDescriptor(),
    tovi::lumo::TwGaugeNode::classDescriptor(), tovi::lumo::TwCrosshairNode::classDescriptor(),
    tovi::lumo::TwPictureFillNode::classDescriptor(), tovi::lumo::TwVariablePictureFillNode::classDescriptor(),
    tovi::lumo::TwVariablePictureFillNode2::classDescriptor(), tovi::lumo::TwColorFillNode::classDescriptor(),
    tovi::lumo::TwScrollPictureNode::classDescriptor(), tovi::lumo::TwOccupiedVehicleData::classDescriptor(),
    tovi::lumo::TwOccupiedVehicleNode::classDescriptor(),
    tovi::lumo::TwVariableTimeoutActionNode::classDescriptor(),
    tovi::lumo::TwVariableTimeoutActionNode2::classDescriptor(),
};

using halvo::fuzz::require;

// Reads every registered data object's value and text, as menus do.
void readData(tovi::lumo::System& system, const tovi::lumo::NodeTree::Entry* folder)
{
    using namespace tovi::lumo;
    // An empty folder has a null first child, so the loop ends at once. The folder itself is read
    // before any test, so the caller must not pass null.
    for (const NodeTree::Entry* entry = folder->getFirstChild(); entry != nullptr; entry = entry->getNext()) {
        // An entry is either a folder, which is walked in turn, or a leaf whose object is cast to
        // Data. A leaf holding some other kind of object fails the cast and is skipped.
        if (entry->isFolder()) {
            // The recursion goes one call deeper for each level of nested folders, so its depth
            // follows the tree that the loaded file built.
            readData(system, entry);
        } else if (Data* value = lumoCast<Data>(entry->getObject())) {
            // The results of these reads are dropped. The calls are made for what they run inside
            // each data class, whose operands came from the input.
            value->getFloat(&system);
            // Index 1 is asked for without looking at the count first, so data holding one element
            // or none must cope with it too.
            value->getFloatAt(&system, 1);
            value->getCount(&system);
            // The size goes along with the buffer, so a text that does not fit in 64 bytes has to
            // be cut by getString. Nothing here reads the buffer afterwards, so it is left unset.
            char text[64];
            value->getString(&system, text, sizeof(text));
        }
    }
}

} // namespace

// One run is a whole life of a System: load, input, updates, drawing, reading, saving and
// shutdown. It passes when nothing crashes and the instance count returns to where it began,
// whether or not the input was a usable menu file.
HALVO_FUZZ_TARGET(lumo_file)(const uint8_t* data, size_t size)
{
    using namespace tovi::lumo;
    // Taken before any System exists, so objects that live longer than one run are already in the
    // number. The check at the end compares with this and not with zero.
    int baseline = ClassDescriptor::totalInstanceCount();
    {
        // The string is built from pointer and length, so zero bytes within the input are kept.
        // The System owns this copy, and "Fuzz" is its only file at first: opening another name
        // for reading gives null until something is written under it.
        halvo::fuzz::MemoryLumoSystem system({{"Fuzz", std::string(reinterpret_cast<const char*>(data), size)}});
        system.init();
        // No cache file is named, so the load works from the menu file itself. The result is not
        // looked at, because the steps below must also hold for a System in which nothing loaded.
        system.load("Fuzz", nullptr);
        system.pointerMove(10, 10);
        // The button and the character stay down over the next update, so that one frame runs with
        // them held before they are released.
        system.buttonPress(BTSelect, 1, 1);
        system.unicodePress('a', 2, 1);
        system.update(0.1f);
        // The release names the same button and the same number after it as the press did.
        system.buttonRelease(BTSelect, 1);
        system.unicodeRelease('a', 2);
        system.update(0.1f);
        // Timers and transitions run out.
        for (int frame = 0; frame < 4; ++frame) {
            // Four steps of 0.6 add 2.4 to the 0.2 already passed. Drawing after each step also
            // shows the states in between, not just the last one.
            system.update(0.6f);
            system.draw();
        }
        // A second round of input, now on the state the timers left behind. This button and the
        // 'b' below are never released, so both are still down during the save and the shutdown.
        system.buttonPress(BTDownwards, 1, 1);
        system.buttonPress(BTSelect, 1, 1);
        system.unicodePress('b', 1, 1);
        system.update(0.1f);
        system.buttonRelease(BTSelect, 1);
        system.update(0.1f);
        system.draw();
        // Done after the updates and before the save, so the data is read as input and actions
        // have left it.
        readData(system, system.getNodeTree()->root());
        // Each output stream puts its bytes into system.files when it is destroyed, so a saved
        // "Fuzz" replaces the input there. If the entry still equals the input, a second load
        // would only repeat the first and is skipped.
        system.saveAll();
        // What was saved loads again.
        if (system.files["Fuzz"] != std::string(reinterpret_cast<const char*>(data), size)) {
            // The second System gets its own copy of the files and runs while the first is still
            // alive. It only loads and shuts down.
            halvo::fuzz::MemoryLumoSystem again(system.files);
            again.init();
            again.load("Fuzz", nullptr);
            again.shutdown();
        }
        // Must come after the reload, which copies its files from this System.
        system.shutdown();
    }
    // Stands outside the block so that the destructors of both Systems have run before the count.
    // Testing for equality also catches a count that fell below the start.
    require(ClassDescriptor::totalInstanceCount() == baseline, "objects outlived their System");
    return 0;
}
