// The start and end of the library's units, in link order: QorDB, QorLook, QorTable, then
// the units of the visual part that the program holds (they add themselves when loaded).
// The units start themselves on first use of any library class, and end at exit.
#include <cstdlib>
#include <utility>
#include <vector>

#include "framework/engine/Session.h"
#include "library/QorDB.h"
#include "library/QorLook.h"
#include "library/QorTable.h"

namespace qor {

namespace {

bool gStarted = false;
bool gEndAtExit = false;

/// The visual part's units, in the order they were added. A function's static, so that
/// units adding themselves while the program loads find it made.
std::vector<std::pair<TUnitProc, TUnitProc>>& VisualUnits() {
  static std::vector<std::pair<TUnitProc, TUnitProc>> units;
  return units;
}

}  // namespace

void AddUnit(TUnitProc start, TUnitProc end) {
  VisualUnits().emplace_back(start, end);
  if (gStarted && start) start();
}

void InitializeUnits() {
  if (gStarted) return;
  gStarted = true;
  ValueReturned = false;  // QorDB
  InitQorLookUnit();      // QorLook: DataSetOpenedHook := PrepareLookupFields
  InitQorTableUnit();     // QorTable: AutoIncQuery
  for (const auto& unit : VisualUnits())
    if (unit.first) unit.first();
  if (!gEndAtExit) {
    // Handlers registered with atexit run before the destruction of the statics that
    // were complete when they were registered: the session, which AutoIncQuery's
    // database goes back to, and everything the units made above outlive the end.
    gEndAtExit = true;
    fw::Session();
    std::atexit(&FinalizeUnits);
  }
}

void FinalizeUnits() {
  if (!gStarted) return;
  gStarted = false;
  const auto& units = VisualUnits();
  for (auto it = units.rbegin(); it != units.rend(); ++it)
    if (it->second) it->second();
  DoneQorTableUnit();
  DoneQorLookUnit();
  FreeQorApp();
}

void EnsureUnitsStarted() {
  if (!gStarted) InitializeUnits();
}

}  // namespace qor
