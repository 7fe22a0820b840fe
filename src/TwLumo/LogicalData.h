/*
 * Logical data: conditions computed from one or two other data objects each
 * time they are read ("Data 1" is A, "Data 2" is B, NotData's "Data" is A).
 * The value is 1.0 or 0.0 and the text "true" or "false"; a missing operand
 * gives 0.0 without reading the other. Or and And read B only when A does
 * not decide; NaN counts as non-zero, and comparisons with NaN are false
 * except NotEqual.
 */
#pragma once

#include "TwLumo/Data.h"

namespace tovi::lumo {

class LogicalData : public Data {
    LUMO_CLASS(LogicalData)
public:
    float getFloat(System* system) override;
    int getChar(System* system, int position) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* data1 = nullptr;
    Data* data2 = nullptr;

protected:
    // The value once both operands are known to exist.
    virtual float evaluate(System*) { return 0.0f; }
};

// A compared with B: A is read first.
class CompareData : public LogicalData {
protected:
    float evaluate(System* system) override;
    virtual bool holds(float, float) const { return false; }
};

class EqualData : public CompareData {
    LUMO_CLASS(EqualData)

protected:
    bool holds(float a, float b) const override { return a == b; }
};

class NotEqualData : public CompareData {
    LUMO_CLASS(NotEqualData)

protected:
    bool holds(float a, float b) const override { return !(a == b); }
};

class LessEqualData : public CompareData {
    LUMO_CLASS(LessEqualData)

protected:
    bool holds(float a, float b) const override { return a <= b; }
};

class LessData : public CompareData {
    LUMO_CLASS(LessData)

protected:
    bool holds(float a, float b) const override { return a < b; }
};

class OrData : public LogicalData {
    LUMO_CLASS(OrData)

protected:
    float evaluate(System* system) override;
};

class AndData : public LogicalData {
    LUMO_CLASS(AndData)

protected:
    float evaluate(System* system) override;
};

class ExclusiveOrData : public LogicalData {
    LUMO_CLASS(ExclusiveOrData)

protected:
    float evaluate(System* system) override;
};

// 1.0 when "Data" is 0.0; streams "Data" in place of the two operands.
class NotData : public LogicalData {
    LUMO_CLASS(NotData)
public:
    float getFloat(System* system) override;
    bool streamFields(System* system, FieldStream* stream) override;
};

} // namespace tovi::lumo
