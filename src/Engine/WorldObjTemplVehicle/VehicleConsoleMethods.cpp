// Every binding of the module lives in this one file: their construction
// order is the order of the module's binding list.
#include "Engine/WorldObjTemplVehicle/VehicleConsoleMethods.h"

#include <cctype>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/WorldLookup.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObjTemplVehicle/FloatingBundle.h"
#include "Engine/WorldObjTemplVehicle/LandingGear.h"
#include "Engine/WorldObjTemplVehicle/Spring.h"
#include "Engine/WorldObjTemplVehicle/Wing.h"

namespace tovi::kov2 {

namespace {

const char* const c_vehicleConsoleMethodsSource = "Engine\\WorldObjTemplVehicle\\VehicleConsole";

} // namespace

// Looks at the first word alone and returns true in every case, so a caller cannot tell an unknown
// word from red by the result. "g", "G", "1" and "5" all give green.
bool ConsoleType<world::HeatBarType>::parse(const std::string& text, world::HeatBarType& value)
{
    std::string word = firstWord(text);
    std::string upper = word;
    // The cast to unsigned char is required: std::toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "R" || word == "0" || word == "4") {
        value.value = world::c_heatBarRed;
    } else if (upper == "G" || word == "1" || word == "5") {
        value.value = world::c_heatBarGreen;
    } else if (upper == "B" || word == "2" || word == "6") {
        value.value = world::c_heatBarBlue;
    } else {
        DebugMessage(DTWarning, c_vehicleConsoleMethodsSource, __LINE__) << "Error: " << word << " is an unknown Heat Bar Type.";
        value.value = world::c_heatBarRed;
    }
    return true;
}

// Appends to the text already in out. The output is a letter even if the value was entered as a
// digit, and parse() reads that letter back to the same colour.
void ConsoleType<world::HeatBarType>::format(std::string& out, world::HeatBarType value)
{
    switch (value.value) {
    case world::c_heatBarRed:
        out += "R";
        break;
    case world::c_heatBarGreen:
        out += "G";
        break;
    case world::c_heatBarBlue:
        out += "B";
        break;
    default:
        DebugMessage(DTWarning, c_vehicleConsoleMethodsSource, __LINE__) << "Error: " << value.value << " is an unknown Heat Bar Type";
        break;
    }
}

ConsoleMethodList& vehicleConsoleMethods()
{
    // Built on the first call, so the bindings below can add themselves during static
    // initialization without depending on the order in which source files are initialized.
    static ConsoleMethodList list;
    return list;
}

namespace {

using world::activeTemplateOf;
using world::EngineTemplate;
using world::FloatingBundleTemplate;
using world::LandingGearTemplate;
using world::SpringTemplate;
using world::WingTemplate;

ConsoleMethodList& methods() { return vehicleConsoleMethods(); }

// Binds a console name directly to a template member for reading and writing. The value is stored
// as given, with no range check, and the object is whatever activeTemplateOf() finds when the
// command runs.
template <class T, class V>
auto fieldOf(const char* name, V T::*member)
{
    return consoleInstanceVariable(methods(), name, &activeTemplateOf<T>, member);
}

// Binds a command that writes a member and offers no reading. The lambda holds its own copy of the
// member pointer, since the parameter is gone once this function has returned.
template <class T, class V>
auto setterOf(const char* name, V T::*member)
{
    return consoleInstanceCommand(methods(), name, &activeTemplateOf<T>,
                                  [member](T& t, const V& value) { t.*member = value; });
}

// Objects in one source file are constructed from top to bottom, so this scope has to stand before
// the bindings it names. It applies until the Sound scope near the end; a binding moved past that
// point would change its console object.
ConsoleObjectScope s_objectTemplateScope("ObjectTemplate", c_fullAccess);

// Goes through the template's accessors, so a change from the console takes the same path as one
// from code.
auto s_engineType = consoleInstanceProperty(
    methods(), "engineType", &activeTemplateOf<EngineTemplate>, [](EngineTemplate& t) { return t.getEngineType(); },
    [](EngineTemplate& t, int type) { t.setEngineType(type); });
auto s_torque = fieldOf("torque", &EngineTemplate::m_torque);
auto s_differential = fieldOf("differential", &EngineTemplate::m_differential);
// Reading takes the member directly, but writing uses setNumberOfGears(). A plain fieldOf() would
// bypass that setter.
auto s_numberOfGears = consoleInstanceProperty(
    methods(), "numberOfGears", &activeTemplateOf<EngineTemplate>, [](EngineTemplate& t) { return t.m_numberOfGears; },
    [](EngineTemplate& t, int gears) { t.setNumberOfGears(gears); });
auto s_gearUp = fieldOf("gearUp", &EngineTemplate::m_gearUp);
auto s_gearDown = fieldOf("gearDown", &EngineTemplate::m_gearDown);
auto s_gearChangeTime = fieldOf("gearChangeTime", &EngineTemplate::m_gearChangeTime);
auto s_noPropellerEffectAtSpeed = fieldOf("noPropellerEffectAtSpeed", &EngineTemplate::m_noPropellerEffectAtSpeed);
auto s_heatIncrement = fieldOf("heatIncrement", &EngineTemplate::m_heatIncrement);
auto s_coolingFactor = fieldOf("coolingFactor", &EngineTemplate::m_coolingFactor);
auto s_inverseHeatBar = fieldOf("inverseHeatBar", &EngineTemplate::m_inverseHeatBar);
// The HeatBarType parameter selects the parser above, so letters and digits are both accepted; the
// template stores the plain number.
auto s_setHeatBarType = consoleInstanceCommand(methods(), "setHeatBarType", &activeTemplateOf<EngineTemplate>,
                                               [](EngineTemplate& t, world::HeatBarType type) { t.m_heatBarType = type.value; });
// Prints the stored value as its number.
auto s_getHeatBarType = consoleInstanceCommand(methods(), "getHeatBarType", &activeTemplateOf<EngineTemplate>,
                                               [](EngineTemplate& t) { return static_cast<int>(t.m_heatBarType); });

auto s_setPositionalFixation = setterOf("setPositionalFixation", &SpringTemplate::m_positionalFixation);
auto s_setAxisFixation = setterOf("setAxisFixation", &SpringTemplate::m_axisFixation);
// Strength and damping are copied when a spring's physics node is created. A change made here
// affects nodes created afterwards, not wheels that already exist.
auto s_strength = fieldOf("strength", &SpringTemplate::m_strength);
auto s_damping = fieldOf("damping", &SpringTemplate::m_damping);

// The floating bundle values are bound for writing only; a script cannot read them back through
// these names.
auto s_setWaterHeight = setterOf("setWaterHeight", &FloatingBundleTemplate::m_waterHeight);
auto s_setDragModifier = setterOf("setDragModifier", &FloatingBundleTemplate::m_dragModifier);
auto s_setHullHeight = setterOf("setHullHeight", &FloatingBundleTemplate::m_hullHeight);
auto s_setFloatMaxLift = setterOf("setFloatMaxLift", &FloatingBundleTemplate::m_floatMaxLift);
auto s_setFloatMinLift = setterOf("setFloatMinLift", &FloatingBundleTemplate::m_floatMinLift);

// Landing gears read these four thresholds from their template at each update, so a change also
// reaches existing gears. Nothing here checks the values against each other.
auto s_gearDownHeight = fieldOf("gearDownHeight", &LandingGearTemplate::m_gearDownHeight);
auto s_gearUpHeight = fieldOf("gearUpHeight", &LandingGearTemplate::m_gearUpHeight);
auto s_gearDownEngineInput = fieldOf("gearDownEngineInput", &LandingGearTemplate::m_gearDownEngineInput);
auto s_gearUpEngineInput = fieldOf("gearUpEngineInput", &LandingGearTemplate::m_gearUpEngineInput);

auto s_listTemplates = consoleInstanceCommand(methods(), "listTemplates", &activeTemplateOf<WingTemplate>,
                                              [](WingTemplate& t) { return t.listChildren(); });
auto s_setPitchOffset = setterOf("setPitchOffset", &WingTemplate::m_pitchOffset);
auto s_setPositionOffset = setterOf("setPositionOffset", &WingTemplate::m_positionOffset);
auto s_setWingLift = setterOf("setWingLift", &WingTemplate::m_wingLift);
auto s_setFlapLift = setterOf("setFlapLift", &WingTemplate::m_flapLift);
// Needs its own lambda because it sets two members: giving a lift also sets m_regulate, even when
// the lift is 0. No binding in this list clears that flag again.
auto s_setRegulateToLift = consoleInstanceCommand(methods(), "setRegulateToLift", &activeTemplateOf<WingTemplate>,
                                                  [](WingTemplate& t, float lift) {
                                                      t.m_regulateToLift = lift;
                                                      t.m_regulate = true;
                                                  });
auto s_setWingToRegulatorRatio = setterOf("setWingToRegulatorRatio", &WingTemplate::m_wingToRegulatorRatio);

// Ends the ObjectTemplate scope for what follows, which makes the next name Sound.startEngines.
ConsoleObjectScope s_soundScope("Sound", c_fullAccess);
// Bound to a global variable, so unlike the bindings above it works without an active template.
auto s_startEngines = consoleVariable(methods(), "startEngines", &world::startEngines);

} // namespace

} // namespace tovi::kov2
