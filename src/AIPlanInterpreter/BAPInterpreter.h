/*
 * The plan interpreter of one vehicle type: for each statement type and each
 * of the three level-of-detail columns (full, medium, light) the entry that
 * carries the statement out, or, where the column's mask admits the type
 * without an entry, the statement's own execute. The AI settings make one
 * per vehicle type through the factory this folder installs; the AI console
 * owns the entries, which the cells only point to.
 *
 *     interpreter.addEntry(ai::BLLMedium, entry);    // medium and light
 *     interpreter.interpret(plan, bot, success, finished);
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "AI/IPlanInterpreter.h"

namespace tovi::tw {

class BAPInterpreter final : public IPlanInterpreter {
public:
    static constexpr int32_t c_columnCount = 3;

    explicit BAPInterpreter(int32_t rowCount);
    static std::unique_ptr<IPlanInterpreter> create(int32_t rowCount);

    bool interpret(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
    // Into the column and every following one up to the first that holds an
    // entry for the type; false for a type outside the table or an occupied
    // cell. A column outside 0..2 changes nothing and answers true.
    bool addEntry(ai::BotLodLevel level, BAPEntry* entry) override;
    bool addEntry(BAPEntry* entry) override { return addEntry(ai::BLLFull, entry); }
    bool removeEntry(ai::BotLodLevel level, BAPEntry* entry) override;
    bool activateDefault(ai::BAPStatementType type, ai::BotLodLevel level) override;

    BAPEntry* getEntry(int32_t type, int32_t column) const;
    uint32_t getMask(int32_t column) const;

private:
    // False, after a Warning, for a type that is not a row.
    bool isRow(int32_t type, const char* operation) const;
    static bool isColumn(int32_t level) { return level >= 0 && level < c_columnCount; }

    std::vector<std::array<BAPEntry*, c_columnCount>> m_cells;
    std::array<uint32_t, c_columnCount> m_masks{};
};

} // namespace tovi::tw
