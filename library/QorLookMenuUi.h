// The lookup unit's menu and hooks: TPopupMenuQorDBLookup, the record menu of the lookup
// combo with submenus that choose the column the combo searches and the column its list is
// sorted by; its shared instance; and the routines that the unit installs into the
// control-creation hooks when it starts (CreateDBTextForField, CreateComboForLookupField,
// CreateComboForField, PrepareLookFieldDefaults).
#pragma once

#include <cstdint>
#include <vector>

#include "library/QorControlHooks.h"
#include "library/QorPopupUi.h"

namespace fw {
class TControl;
class TField;
}  // namespace fw

namespace qor {

/// The navigation menu of a TQorDBLookupCombo with three submenus in front: 0 "Search by",
/// 1 "Order by", 2 "Search and order by", each listing the columns of the combo's list
/// (made anew at every popup for a combo with an open list and more than one column), and
/// 3 a separator; the navigation and record items follow from index 4.
class TPopupMenuQorDBLookup : public TPopupMenuQorDBFieldControls {
  FW_CLASS(TPopupMenuQorDBLookup)
 public:
  explicit TPopupMenuQorDBLookup(fw::TComponent* owner);

  /// The parent's items at offset + ItemOffset; then, for a TQorDBLookupCombo whose list
  /// dataset is open and which has more than one list column, the three submenus are
  /// filled and enabled: "Search by" checks the search column in force; "Order by" checks
  /// the column whose field name equals the list dataset's order as a whole (ignoring
  /// case), none for an order of several fields; "Search and order by" checks that column
  /// only when it is also the search column. Otherwise the submenus stay disabled and keep
  /// what an earlier popup put in them.
  void UpdateItems(int offset) override;

  /// Frees the sub-items of `item`, first to last.
  static void ClearSubItems(fw::TMenuItem* item);
  /// Adds one sub-item per field (no owner), captioned with its DisplayLabel (its
  /// FieldName without one) and clicked through `onClick`; the one at `checkedIndex` is
  /// checked (-1: none).
  static void AddFieldItems(fw::TMenuItem* item, const std::vector<fw::TField*>& fields, int checkedIndex,
                            fw::TNotifyEvent onClick);

  // Sub-item actions, for a TQorDBLookupCombo; Sender is the sub-item, whose position in
  // its submenu is the list column.
  /// The combo searches in that column (ChangeListFieldIndex).
  void SearchByClick(fw::TObject* sender);
  /// The combo's list dataset is sorted by that column's field (SetDataSetOrder, the
  /// position not kept, names not quoted).
  void OrderByClick(fw::TObject* sender);
  /// Both of the above.
  void SearchAndOrderByClick(fw::TObject* sender);

  /// The number of items this class puts in front of its parent's (4).
  const std::int16_t ItemOffset;
};

/// The shared lookup combo menu, made on the first call without an owner and freed when
/// the library's units end.
TPopupMenuQorDBLookup* GetDBLookupPopup();

/// A TQorDBText owned by `owner`; for a lookup TQorLookField it shows the field's display
/// result fields (LookField := its LookupResultField).
fw::TControl* CreateDBTextForField(fw::TComponent* owner, fw::TField* field);
/// A TQorDBLookupCombo owned by `owner` with the shared lookup menu; for a lookup
/// TQorLookField it takes, in this order, the field's display result fields as its
/// ListField, its ListFieldIndex, HeadColor and HeadLine, LookupLevelUp, LookupLevelDown,
/// LookupFilterField, a copy of its LookupLevels and its Options.
fw::TControl* CreateComboForLookupField(fw::TComponent* owner, fw::TField* field);
/// A TQorDBLookupCombo owned by `owner` with the shared lookup menu; for a TQorLookField of
/// any kind it takes the field's HeadColor and HeadLine.
fw::TControl* CreateComboForField(fw::TComponent* owner, fw::TField* field);
/// Runs the routine that FieldPrepareHook held before (with the same arguments); then, for
/// a lookup TQorLookField, builds its result fields and, when it shows more than one
/// display field, makes the second one its search column (ListFieldIndex 1).
void PrepareLookFieldDefaults(fw::TField* field, fw::TComponent* owner, fw::TControl* control);

/// The routine that FieldPrepareHook held before the lookup unit installed its own.
extern TFieldPrepareHook PreviousFieldPrepareHook;

}  // namespace qor
