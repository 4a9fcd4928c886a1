// Unit QorContr: TQorDBEdit, the library's data-aware edit, which takes the shared record
// menu when it has no popup menu and turns Enter into Tab; and the registration of the
// library's edit and popup menu classes for form files.
#pragma once

#include <cstdint>

#include "framework/dbctrls/DBCtrls.h"

namespace qor {

/// A data-aware edit that, once read from a form file at run time without a PopupMenu,
/// takes GetDBFieldControlsPopup(), and after its own key-down handling posts a Tab for
/// Enter (EnterToTab), so the focus goes on to the next control.
class TQorDBEdit : public fw::TDBEdit {
  FW_CLASS(TQorDBEdit)
 public:
  explicit TQorDBEdit(fw::TComponent* owner);

  /// The base's Loaded; then, unless designing or a PopupMenu is set, the shared field menu.
  void Loaded() override;
  /// The base's key-down handling (OnKeyDown), then EnterToTab with the key (which keeps
  /// its value).
  void KeyDown(std::uint16_t& key, fw::TShiftState shift) override;
};

/// Registers TQorDBEdit and the popup menu classes of the library (the record, field,
/// memo, image and lookup combo menus) for form files.
void RegisterQorContrUiClasses();

}  // namespace qor
