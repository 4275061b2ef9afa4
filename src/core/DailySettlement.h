#pragma once
// One row of the day's money ledger: how often it was booked today and the money it moved.
#include <string>

#include "core/SettlementType.h"

namespace KT {

class DailySettlement {
 public:
  DailySettlement() = default;
  DailySettlement(KT::SettlementType type, std::string name, bool isIncome);

  // Adds one booking (or several at once: count is how many things were settled).
  void Change(int count, int money);

  KT::SettlementType SettlementType = KT::SettlementType::BaseCost;
  std::string SettlementName;
  int Count = 0;
  int Money = 0;
  bool IsIncome = false;
};

}  // namespace KT
