/*
 * Implements TQorDBEdit and the registration of the library's edit and popup menu classes for form
 * files. The class info is built once, as a subclass of TDBEdit. The constructor starts the
 * library's units. KeyDown passes the key to EnterToTab after the base's own handling.
 */
#include "library/QorContrUi.h"

#include "framework/core/TypInfo.h"
#include "framework/stream/Classes.h"
#include "library/QorDB.h"
#include "library/QorLookMenuUi.h"
#include "library/QorPasUi.h"
#include "library/QorPopupUi.h"

namespace qor {

const fw::TClassInfo& TQorDBEdit::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorDBEdit>("TQorDBEdit", &fw::TDBEdit::StaticClass()).Build();
  return info;
}

TQorDBEdit::TQorDBEdit(fw::TComponent* owner) : fw::TDBEdit(owner) { EnsureUnitsStarted(); }

void TQorDBEdit::Loaded() {
  fw::TDBEdit::Loaded();
  // This runs after the base's Loaded, so a PopupMenu read from the form file is already set and
  // is kept; the shared menu is never given at design time.
  if (!HasState(fw::csDesigning) && !GetPopupMenu()) SetPopupMenu(GetDBFieldControlsPopup());
}

void TQorDBEdit::KeyDown(std::uint16_t& key, fw::TShiftState shift) {
  fw::TDBEdit::KeyDown(key, shift);
  EnterToTab(this, key, shift);
}

void RegisterQorContrUiClasses() {
  fw::RegisterDBCtrlsClasses();
  fw::RegisterClasses({&TQorDBEdit::StaticClass(), &TPopupMenuQorDBControls::StaticClass(),
                       &TPopupMenuQorDBFieldControls::StaticClass(), &TPopupMenuQorDBMemo::StaticClass(),
                       &TPopupMenuQorDBImage::StaticClass(), &TPopupMenuQorDBLookup::StaticClass()});
}

}  // namespace qor
