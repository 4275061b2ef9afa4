#pragma once
// The rows of the day's money ledger. The values are fixed: they index the rows and order the report.
#include <array>
#include <string_view>

namespace KT {

enum class SettlementType {
  BaseCost = 0,
  BuildingsUpgraded = 1,
  BuildingsBuy = 2,
  ContrabandReward = 3,
  EvacuationIncorrectsorted = 4,
  EvacuationNorule = 5,
  SupportGoverment = 6,
  KillPenalty = 7,
  WrongItem = 8,
  ContrabandMissed = 9,
  EvacuationCorrectsorted = 10,
  QuarantineCost = 11,
  ResourcesCost = 12,
  MoveToBlock = 13,
  SurvivorCost = 14,
  LiquidationReward = 15,
};

inline constexpr int SettlementTypeCount = 16;

// What the ledger needs to know about each row: its report caption key and whether it is income.
struct SettlementRowInfo {
  SettlementType type;
  std::string_view reportKey;
  bool isIncome;
};

inline constexpr std::array<SettlementRowInfo, SettlementTypeCount> SettlementRows = {{
    {SettlementType::BaseCost, "REPORT_BASECOST", false},
    {SettlementType::BuildingsUpgraded, "REPORT_BUILDINGS_UPGRADED", false},
    {SettlementType::BuildingsBuy, "REPORT_BUILDINGS_BUY", false},
    {SettlementType::ContrabandReward, "REPORT_CONTRABAND_REWARD", true},
    {SettlementType::EvacuationIncorrectsorted, "REPORT_EVACUATION_INCORRECTSORTED", false},
    {SettlementType::EvacuationNorule, "REPORT_EVACUATION_NORULE", true},
    {SettlementType::SupportGoverment, "REPORT_SUPPORTGOVERMENT", true},
    {SettlementType::KillPenalty, "REPORT_KILLPENALTY", false},
    {SettlementType::WrongItem, "REPORT_WRONGITEM", false},
    {SettlementType::ContrabandMissed, "REPORT_CONTRABAND_MISSED", false},
    {SettlementType::EvacuationCorrectsorted, "REPORT_EVACUATION_CORRECTSORTED", true},
    {SettlementType::QuarantineCost, "REPORT_QUARANTINECOST", false},
    {SettlementType::ResourcesCost, "REPORT_RESOURCESCOST", false},
    {SettlementType::MoveToBlock, "REPORT_MOVETOBLOCK", true},
    {SettlementType::SurvivorCost, "REPORT_SURVIVORCOST", false},
    {SettlementType::LiquidationReward, "REPORT_LIQUIDATIONREWARD", true},
}};

}  // namespace KT
