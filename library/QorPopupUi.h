// Unit QorPopup: popup menus for data-aware controls. TPopupMenuQorDBControls finds the
// dataset of whatever control it serves through the control's published "DataSource" and
// offers the record commands; its subclasses put their own items in front: record
// navigation (TPopupMenuQorDBFieldControls), the clipboard of edits and memos
// (TPopupMenuQorDBMemo) and the picture of an image control (TPopupMenuQorDBImage). One
// shared menu of each subclass serves any number of controls.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ui/Menus.h"

namespace fw {
class TDataSet;
}  // namespace fw

namespace qor {

/// A popup menu of record commands for data-aware controls.
///
/// Items, by index: 0 "Insert record" (Ctrl+Num +, hidden), 1 "Delete record" (Ctrl+Num -,
/// hidden), 2 "Edit record", 3 "Post edit" (Ctrl+S), 4 "Cancel edit", 5 "Refresh data"
/// (F5), 6 "Clone record". The items have no owner; the root item frees them.
///
/// Protocol: each time the menu is about to be shown (OnPopup) and each time one of its
/// shortcuts is pressed (the root item's OnClick, which the window layer runs before the
/// item's), every top-level item is disabled, PopupDataSet is found anew (FindDataSet) and
/// UpdateItems(0) of the menu's actual class enables what applies. A shortcut then runs
/// its item only when that left it enabled.
class TPopupMenuQorDBControls : public fw::TPopupMenu {
  FW_CLASS(TPopupMenuQorDBControls)
 public:
  explicit TPopupMenuQorDBControls(fw::TComponent* owner);
  ~TPopupMenuQorDBControls() override;

  /// The active dataset found by the last popup or shortcut, or null.
  fw::TDataSet* GetPopupDataSet() const { return FPopupDataSet; }

  /// The active dataset of the control the menu serves. With `fromActiveControl` that
  /// control is the screen's active control, and only when its PopupMenu is this menu
  /// (PopupComponent becomes that control); otherwise it is PopupComponent. Null when there
  /// is no such control, its class has no published "DataSource", that is empty, the data
  /// source has no dataset or the dataset is closed.
  fw::TDataSet* FindDataSet(bool fromActiveControl);

  /// Creates an item without owner and inserts it under the root item at `index` with the
  /// caption and click handler, and the shortcut when `shortCut` is not 0 ("-" without a
  /// handler makes a separator).
  fw::TMenuItem* AddItem(int index, const std::string& caption, fw::TNotifyEvent onClick,
                         fw::TShortCut shortCut);

  /// Enables the items of this class, whose first item is at `offset`; every top-level
  /// item is disabled before it is called. Without PopupDataSet nothing is enabled. When
  /// the dataset can be modified: "Clone record" when its published "Actions" holds
  /// daClone (always without such a property), "Edit record" in browse state on a record,
  /// "Post edit" and "Cancel edit" in edit or insert state. "Refresh data" always. Nothing
  /// enables "Insert record" or "Delete record" here. Subclasses enable their parent's items
  /// at `offset` + their ItemOffset, then their own.
  virtual void UpdateItems(int offset);

  void Notification(fw::TComponent* component, fw::TOperation operation) override;

  // Item actions; each does nothing without PopupDataSet. Sender is the item.
  /// When the dataset can be modified and its "OnAction" (if any) does not veto daInsert:
  /// Insert.
  void InsertRecordClick(fw::TObject* sender);
  /// When the dataset can be modified and its "OnAction" (if any) does not veto daDelete:
  /// asks "Delete record?" (after the dataset's published "Caption" and a line feed, when it
  /// has one) with OK and Cancel, holding QorApp's refresh meanwhile; OK deletes.
  void DeleteRecordClick(fw::TObject* sender);
  /// Edit, when the dataset can be modified and is browsing.
  void EditRecordClick(fw::TObject* sender);
  /// Post, in edit or insert state.
  void PostEditClick(fw::TObject* sender);
  /// Cancel, in edit or insert state.
  void CancelEditClick(fw::TObject* sender);
  /// RefreshDataSet.
  void RefreshDataClick(fw::TObject* sender);
  /// CloneRecord.
  void CloneRecordClick(fw::TObject* sender);

 protected:
  /// The popup step (OnPopup): disable, PopupDataSet := FindDataSet(false), UpdateItems(0).
  void PopupStep(fw::TObject* sender);
  /// The shortcut step (the root item's OnClick): the same with FindDataSet(true).
  void ShortCutStep(fw::TObject* sender);
  /// The top-level item at `index`.
  fw::TMenuItem* Item(int index) const { return GetItems()->GetItem(index); }

 private:
  void Prepare(bool fromActiveControl);
  void SetPopupDataSet(fw::TDataSet* dataSet);
  /// Whether the dataset's "OnAction", if it has one, lets the action go on.
  bool ActionPermitted(int action);
  fw::TDataSet* FPopupDataSet = nullptr;
};

/// The record menu with record navigation in front: 0 "First record" (Ctrl+Home),
/// 1 "Prior record" (Ctrl+PgUp), 2 "Next record" (Ctrl+PgDn), 3 "Last record" (Ctrl+End),
/// 4 a separator, then the record items from index 5.
class TPopupMenuQorDBFieldControls : public TPopupMenuQorDBControls {
  FW_CLASS(TPopupMenuQorDBFieldControls)
 public:
  explicit TPopupMenuQorDBFieldControls(fw::TComponent* owner);

  /// The parent's items at offset + ItemOffset; then, with PopupDataSet, "First record" and
  /// "Prior record" when it is not at BOF, "Next record" and "Last record" when not at EOF.
  void UpdateItems(int offset) override;

  void FirstRecordClick(fw::TObject* sender);
  void PriorRecordClick(fw::TObject* sender);
  void NextRecordClick(fw::TObject* sender);
  void LastRecordClick(fw::TObject* sender);

  /// The number of items this class puts in front of its parent's (5).
  const std::int16_t ItemOffset;
};

/// The record menu with the clipboard of edit controls in front: 0 "Copy", 1 "Insert"
/// (paste), 2 "Select All", 3 a separator, then the record items from index 4.
class TPopupMenuQorDBMemo : public TPopupMenuQorDBControls {
  FW_CLASS(TPopupMenuQorDBMemo)
 public:
  explicit TPopupMenuQorDBMemo(fw::TComponent* owner);

  /// The parent's items; then, with PopupDataSet and an edit control: "Copy" when text is
  /// selected; "Insert" when the dataset's field named by the control's "DataField" can be
  /// modified and the clipboard holds text; "Select All" when the control is the screen's
  /// active control.
  void UpdateItems(int offset) override;

  /// Each only for an edit control: copy the selection, paste, select all (only while the
  /// control is the screen's active control).
  void CopyClick(fw::TObject* sender);
  void InsertClick(fw::TObject* sender);
  void SelectAllClick(fw::TObject* sender);

  /// The number of items this class puts in front of its parent's (4).
  const std::int16_t ItemOffset;
};

/// The navigation menu with the picture of a TDBImage in front: 0 "Load from file",
/// 1 "Save to file", 2 "Scale" (checked while the image stretches), 3 "Copy", 4 "Insert"
/// (paste a bitmap), 5 "Clear", 6 a separator, then the navigation and record items from
/// index 7.
class TPopupMenuQorDBImage : public TPopupMenuQorDBFieldControls {
  FW_CLASS(TPopupMenuQorDBImage)
 public:
  explicit TPopupMenuQorDBImage(fw::TComponent* owner);

  /// The parent's items; then, for a TDBImage bound to a blob field: when the field can be
  /// modified "Load from file" (with FileAccess), "Insert" (a bitmap on the clipboard) and
  /// "Clear" (the field holds something); "Save to file" when the field holds something and
  /// FileAccess; "Scale" always, checked as the image's Stretch; "Copy" when the field holds
  /// something.
  void UpdateItems(int offset) override;

  /// Only with a modifiable blob field: an open dialog for bitmaps; a chosen file that is a
  /// picture is stored in the field (the dataset enters edit state when it browses). A file
  /// that cannot be read or is no picture raises an error naming it, and the field keeps
  /// what it held.
  void LoadFromFileClick(fw::TObject* sender);
  /// Only with a blob field that holds something: a save dialog for bitmaps; the field's
  /// bytes are written to the chosen file (made anew).
  void SaveToFileClick(fw::TObject* sender);
  /// Toggles the image's Stretch.
  void ScaleClick(fw::TObject* sender);
  /// The image copies its picture to the clipboard.
  void CopyClick(fw::TObject* sender);
  /// The image pastes a bitmap from the clipboard.
  void InsertClick(fw::TObject* sender);
  /// Only with a modifiable field (of any kind): clears it (the dataset enters edit state
  /// when it browses).
  void ClearClick(fw::TObject* sender);

  /// The number of items this class puts in front of its parent's (7).
  const std::int16_t ItemOffset;
  /// False keeps "Load from file" and "Save to file" disabled (for every control the menu
  /// serves).
  bool FileAccess = true;
};

/// The shared menus, each made on the first call without an owner and freed when the
/// library's units end.
TPopupMenuQorDBFieldControls* GetDBFieldControlsPopup();
TPopupMenuQorDBMemo* GetDBMemoPopup();
TPopupMenuQorDBImage* GetDBImagePopup();

}  // namespace qor
