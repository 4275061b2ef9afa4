/*
 * Turns the survivor's data into the strings for its papers and keeps the player's marks in the
 * saved record. The marks are lists of their own, apart from the real signs, so a mark can be
 * wrong about the survivor. Adding and removing go through two templates that call listeners only
 * when a list has really changed.
 */
#include "survivors/KT_Survivor.h"

// The survivor's papers (as the tablet shows them) and the marks the player puts on it.
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace KT {
namespace {

// Appends once and tells the listeners; nothing when it was already marked.
template <class E>
void AddMark(std::vector<E>& list, E value, const bg::Event<const std::vector<E>&>& changed) {
  if (std::find(list.begin(), list.end(), value) != list.end()) return;
  list.push_back(value);
  // Listeners get the whole list, with the new mark already in it.
  changed.Invoke(list);
}
template <class E>
void RemoveMark(std::vector<E>& list, E value, const bg::Event<const std::vector<E>&>& changed) {
  auto it = std::find(list.begin(), list.end(), value);
  // Removing a mark that was never set is allowed and stays silent.
  if (it == list.end()) return;
  list.erase(it);
  changed.Invoke(list);
}

}  // namespace

// ---- papers ------------------------------------------------------------------------------------

std::string KT_Survivor::SexStr() const { return std::string(NameOf(m_Record.Sex)); }
std::string KT_Survivor::GetFullName() const { return Data().Name + " " + Data().Surname; }
std::string KT_Survivor::GetAge() const { return std::to_string(Data().Age); }

std::string KT_Survivor::GetTemperature() const {
  // Shows a placeholder until the check is made; after that one decimal, so 38.27 reads as 38.3.
  if (!m_Record.IsCheckTemperature) return "0.0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(Data().Temperature));
  return buf;
}

std::string KT_Survivor::GetPulse() const {
  // The temperature flag opens the pulse as well, so both readings appear together.
  if (!m_Record.IsCheckTemperature) return "0";
  // Rounds to the nearest whole beat, so 72.6 reads as 73, where a bare cast would give 72.
  return std::to_string(static_cast<int>(std::lround(Data().Pulse)));
}

// ---- marks -------------------------------------------------------------------------------------

void KT_Survivor::AddNotInfector(NotInfector n) { AddMark(m_Record.MarkNotInfectors, n, ChangeNot); }
void KT_Survivor::AddPossibleInfector(PossibleInfector p) { AddMark(m_Record.MarkPossibleInfectors, p, ChangePossible); }
void KT_Survivor::AddDefiniteInfector(DefiniteInfector d) { AddMark(m_Record.MarkDefiniteInfectors, d, ChangeDefinite); }
void KT_Survivor::RemoveNotInfector(NotInfector n) { RemoveMark(m_Record.MarkNotInfectors, n, ChangeNot); }
void KT_Survivor::RemovePossibleInfector(PossibleInfector p) { RemoveMark(m_Record.MarkPossibleInfectors, p, ChangePossible); }
void KT_Survivor::RemoveDefiniteInfector(DefiniteInfector d) { RemoveMark(m_Record.MarkDefiniteInfectors, d, ChangeDefinite); }

}  // namespace KT
