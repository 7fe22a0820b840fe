/*
 * Computes truth values on demand: nothing is cached here, so a read goes back through the
 * operands. It enters at getFloat, which checks the operands and the nesting depth and then hands
 * over to the class's evaluate. The text form takes the same path, as getChar picks its word from
 * getFloat's result. NotData replaces getFloat itself because it has a single operand.
 */
#include "TwLumo/LogicalData.h"

#include "TwLumo/FieldStream.h"

namespace tovi::lumo {

// CompareData has no descriptor, so the comparison classes name LogicalData as parent here
// although in C++ they derive from CompareData.
LUMO_DEFINE_CLASS(LogicalData, Data, "tovi::lumo::LogicalData")
LUMO_DEFINE_CLASS(EqualData, LogicalData, "tovi::lumo::EqualData")
LUMO_DEFINE_CLASS(NotEqualData, LogicalData, "tovi::lumo::NotEqualData")
LUMO_DEFINE_CLASS(LessEqualData, LogicalData, "tovi::lumo::LessEqualData")
LUMO_DEFINE_CLASS(LessData, LogicalData, "tovi::lumo::LessData")
LUMO_DEFINE_CLASS(OrData, LogicalData, "tovi::lumo::OrData")
LUMO_DEFINE_CLASS(AndData, LogicalData, "tovi::lumo::AndData")
LUMO_DEFINE_CLASS(ExclusiveOrData, LogicalData, "tovi::lumo::ExclusiveOrData")
LUMO_DEFINE_CLASS(NotData, LogicalData, "tovi::lumo::NotData")

float LogicalData::getFloat(System* system)
{
    DataDepth depth;
    if (data1 == nullptr || data2 == nullptr || depth.tooDeep())
        return 0.0f;
    return evaluate(system);
}

int LogicalData::getChar(System* system, int position)
{
    return charOfText(getFloat(system) != 0.0f ? "true" : "false", position);
}

bool LogicalData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->data(system, &data1, "Data 1") &&
           stream->data(system, &data2, "Data 2");
}

float CompareData::evaluate(System* system)
{
    float a = data1->getFloat(system);
    float b = data2->getFloat(system);
    return holds(a, b) ? 1.0f : 0.0f;
}

float OrData::evaluate(System* system)
{
    if (data1->getFloat(system) != 0.0f)
        return 1.0f;
    return data2->getFloat(system) != 0.0f ? 1.0f : 0.0f;
}

float AndData::evaluate(System* system)
{
    if (data1->getFloat(system) == 0.0f)
        return 0.0f;
    return data2->getFloat(system) != 0.0f ? 1.0f : 0.0f;
}

float ExclusiveOrData::evaluate(System* system)
{
    // Reduced to bools first, so that truth is compared and not size: 2.0 and 5.0 both count as
    // true and give 0.0.
    bool a = data1->getFloat(system) != 0.0f;
    bool b = data2->getFloat(system) != 0.0f;
    return a != b ? 1.0f : 0.0f;
}

// NotData does not stream data2, and LogicalData::getFloat gives 0.0 while that is null, so the
// check is repeated here for data1 alone.
float NotData::getFloat(System* system)
{
    DataDepth depth;
    if (data1 == nullptr || depth.tooDeep())
        return 0.0f;
    return data1->getFloat(system) == 0.0f ? 1.0f : 0.0f;
}

bool NotData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->data(system, &data1, "Data");
}

} // namespace tovi::lumo
