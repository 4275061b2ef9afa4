#pragma once
// What moves the guided first days on. The places that notice these events call
// DayManager::Advance(trigger); whether it moves the step depends on the day and the current step.
namespace KT {

enum class GuideTrigger {
  EnterCheckPoint,            // the player walked into the "CheckPoint" area
  SurvivorWalksToCheck,       // the guided first survivor set off from the queue to the entrance check
  SurvivorAtEntranceCheck,    // a survivor reached the entrance check (on day 1 step 3, once the captain is silent)
  MarkedRedSkin,              // the harmless sign RedSkin was marked on the symptom guide
  LastSurvivorLeft,           // the day's last survivor has left the checkpoint
  QuarantineSurvivorAtCheck,  // a Quarantine survivor reached the quarantine check
  SurvivorLeftCheck,          // the survivor at the check took back the bag and left
  PickedUpFirstTool,          // the hand tool of slot 0 was picked up
  TabletOpened,               // the tablet was opened
  SuppliesBought,             // a purchase left both the provision and the fuel shelves stocked
  EnterRechargeArea,          // the player walked into the "RechargeArea" area
  CartLoaded,                 // the goods cart holds 10 items, or both shelves are empty
  EnterGoodsCart,             // the player got into the goods cart
  CartDelivered,              // the cart delivered to both the generator and the dining room
  DailyReportClosed,          // the daily report's Continue was pressed
};

}  // namespace KT
