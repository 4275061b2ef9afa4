/*
 * Builds a ledger row and adds bookings to it; money is a total, not multiplied by count.
 */
#include "core/DailySettlement.h"

#include <utility>

namespace KT {

DailySettlement::DailySettlement(KT::SettlementType type, std::string name, bool isIncome)
    : SettlementType(type), SettlementName(std::move(name)), IsIncome(isIncome) {}

void DailySettlement::Change(int count, int money) {
  Count += count;
  Money += money;
}

}  // namespace KT
