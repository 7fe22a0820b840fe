#include "Engine/World/Networkable.h"

#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

Networkable::~Networkable()
{
    if (m_info != nullptr)
        m_info->release();
}

void Networkable::setInfo(INetworkableInfo* info)
{
    // The info may be taken off the manager's tables while this networkable
    // lives; its reference keeps the settings valid.
    if (info != nullptr) {
        info->addRef();
        m_basePriority = info->getBasePriority();
    }
    if (m_info != nullptr)
        m_info->release();
    m_info = info;
}

Networkable* networkableOf(IObject* object)
{
    return static_cast<Networkable*>(object->getComponent(c_iidNetworkable, c_iidNetworkable));
}

PredictionMode Networkable::effectivePredictionMode(PredictionMode globalMode) const
{
    PredictionMode mode = m_info != nullptr ? m_info->getPredictionMode() : PMNone;
    if (mode == PMLinear && globalMode == PMCubic)
        return PMCubic;
    return mode;
}

namespace {

const ConsoleEnumName<PredictionMode> c_predictionModeNames[] = {
    {"PMNone", PMNone}, {"PMLinear", PMLinear}, {"PMCubic", PMCubic}, {"PMUsePhysics", PMUsePhysics}};

} // namespace

} // namespace tovi::kov2::world

namespace tovi::kov2 {

bool ConsoleType<world::PredictionMode>::parse(const std::string& text, world::PredictionMode& value)
{
    value = parseConsoleEnum(text, world::c_predictionModeNames, world::PMNone);
    return true;
}

void ConsoleType<world::PredictionMode>::format(std::string& out, world::PredictionMode value)
{
    // Every value outside the table reads as PMNone.
    size_t length = out.size();
    formatConsoleEnum(out, value, world::c_predictionModeNames);
    if (out.size() == length)
        out += "PMNone";
}

} // namespace tovi::kov2
