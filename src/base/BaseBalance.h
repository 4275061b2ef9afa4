#pragma once
// The buildings as the base's daily balance reads them. Generators burn fuel, dining rooms give
// provisions, clinics medkits; every consumer draws power while it is connected. The buildings
// answer for themselves (the base hands their lists to the balance in array order, which is the
// order supplies are drawn in); a base without a kind of building simply has none of its stock.
#include <vector>

namespace KT {

// A building that draws power: dining rooms, small and big tents, clinics, towers.
class IEnergyConsumer {
 public:
  virtual ~IEnergyConsumer() = default;
  virtual bool IsUnlock() const = 0;
  virtual bool IsConnect() const = 0;
  // Switches the power without asking the base to check the connections again.
  virtual void SetConnect(bool isConnect) = 0;
  virtual int CurrentConsumeEnergy() const = 0;
};

// A building that keeps a stock the balance draws from: a generator's fuel, a dining room's
// provisions, a clinic's medkits.
class ISupplyStore {
 public:
  virtual ~ISupplyStore() = default;
  virtual bool IsUnlock() const = 0;
  virtual int CurrentStock() const = 0;
  // Takes count items out of the stock (count is never more than the stock).
  virtual void UseSupply(int count) = 0;
};

class IGenerator : public ISupplyStore {
 public:
  // The capacity at the current level (one fuel unit gives 4 energy units, up to this).
  virtual int CuttentEnergy() const = 0;
};

struct BaseBuildings {
  std::vector<IGenerator*> Generators;
  std::vector<ISupplyStore*> DiningRooms;
  std::vector<ISupplyStore*> Clinics;
  // Dining rooms, small tents, big tents, clinics, towers, in that order.
  std::vector<IEnergyConsumer*> Consumers;
};

}  // namespace KT
