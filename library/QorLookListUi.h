// The lookup combo's list side: TQorListSourceLink, the combo's link to its list dataset,
// which resolves the key field and the columns knowing TQorLookField, tree fields and lookup
// levels; and TQorPopupDataList, the drop-down list with a head area, tree marks, a per-row
// font event and an incremental search that also takes digits for numeric columns.
#pragma once

#include <string>

#include "framework/dbctrls/DBLookup.h"

namespace qor {

class TQorCustomDBLookupCombo;

/// The list link of TQorCustomDBLookupCombo. When the list dataset is opened, closed,
/// exchanged or changes its fields, the combo's key field and list fields are resolved
/// anew (RebuildListFields) and its face text is recomputed.
class TQorListSourceLink : public fw::TListSourceLink {
  FW_CLASS(TQorListSourceLink)
 public:
  TQorListSourceLink() = default;

  /// Resolves the owning combo's key field, list fields and list field in place of the
  /// framework's resolution: the list is inactive while the link is inactive or the key
  /// field name is empty; a TQorLookField data field gives all its display result fields
  /// as columns. Raises "Circular datalinks are not allowed" and "%s: Field '%s' not
  /// found" (the combo's name first), leaving the list inactive.
  void RebuildListFields();

 protected:
  friend class TQorCustomDBLookupCombo;  // ChangeListFieldIndex runs ActiveChanged
  /// Rebuilds the list fields, then makes the combo recompute its face text from them.
  void ActiveChanged() override;
  void LayoutChanged() override;
};

/// The window that a TQorCustomDBLookupCombo drops down under itself. Its owner and parent
/// is the combo, which writes HeadLine and HeadLineCount at every drop-down.
class TQorPopupDataList : public fw::TPopupDataList {
  FW_CLASS(TQorPopupDataList)
 public:
  /// Takes a copy of the owner's font.
  explicit TQorPopupDataList(fw::TComponent* owner);

  bool GetHeadLine() const { return FHeadLine; }
  void SetHeadLine(bool value) { FHeadLine = value; }
  std::int16_t GetHeadLineCount() const { return FHeadLineCount; }
  void SetHeadLineCount(std::int16_t value) { FHeadLineCount = value; }

  // GetSearchText/SetSearchText (the base's): the search text typed so far; the combo
  // paints it in its face and clears it at every close-up.
  /// One typed character of the incremental search.
  void IncrementalSearch(fw::TKeyChar key);
  /// Makes `value` the chosen key (with a master field, written into it when the data
  /// link reports edit state; without one, KeyValue), then Repaint and Click.
  void ChooseKeyValue(const fw::Variant& value);
  /// Line height of the list's font on the screen (tmHeight of its text metrics).
  int FontLineHeight() const;
  /// Height of the head area: FontLineHeight() * HeadLineCount when HeadLine, else 0.
  int HeadAreaHeight() const;

  /// The base's sizing of the rows, then the head area added to the window's height.
  void SetBounds(int left, int top, int width, int height) override;
  void KeyDown(std::uint16_t& key, fw::TShiftState shift) override;
  void KeyPress(fw::TKeyChar& key) override;
  void MouseDown(fw::TMouseButton button, fw::TShiftState shift, int x, int y) override;
  void MouseMove(fw::TShiftState shift, int x, int y) override;
  void MouseUp(fw::TMouseButton button, fw::TShiftState shift, int x, int y) override;

 protected:
  void Paint() override;
  /// The combo that owns the list (null for a list created on its own).
  TQorCustomDBLookupCombo* Combo() const;
  /// A client position's vertical coordinate as the rows see it: below the head area,
  /// except over the scroll bar, which spans the whole window.
  int RowY(int x, int y) const;
  /// Moves the list dataset to the first record whose list field matches the search
  /// text; false when none does.
  bool LocateSearchText(const std::string& text);

 private:
  bool FHeadLine = false;
  std::int16_t FHeadLineCount = 0;
};

}  // namespace qor
