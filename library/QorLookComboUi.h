// TQorCustomDBLookupCombo, the library's lookup combo box: a multi-column face, a drop-down
// list with a head area, a search column the user can change, multi-level lookups
// (LookupLevels), tree lookups (LookupLevelUp, LookupLevelDown), lookup filters
// (LookupFilterField, LookupFilterKey, OnFilter), the call of an edit form of the lookup data
// (OnEditData) and behaviour switches (Options). Each setting comes from the combo's own
// property or, when the data field is a TQorLookField, from that field (the Actual* getters).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/Strings.h"
#include "framework/dbctrls/DBLookup.h"
#include "library/QorDB.h"
#include "library/QorLook.h"

namespace fw {
class TFont;
class TFiler;
}  // namespace fw

namespace qor {

class TQorListSourceLink;
class TQorPopupDataList;

/// Called when the face's or a list row's font is set; may change the font and colours.
using TSetFontEvent = fw::TEvent<void(fw::TObject* sender, fw::TField* field, fw::TFont* font)>;

/// The head colour of a new combo: RGB 240, 202, 166.
inline constexpr fw::TColor DefaultHeadColor = 10930928;

class TQorCustomDBLookupCombo : public fw::TDBLookupComboBox {
  FW_CLASS(TQorCustomDBLookupCombo)
 public:
  explicit TQorCustomDBLookupCombo(fw::TComponent* owner);
  ~TQorCustomDBLookupCombo() override;

  // ---- published settings
  bool GetHeadLine() const { return FHeadLine; }
  void SetHeadLine(bool value) { FHeadLine = value; }
  fw::TColor GetHeadColor() const { return FHeadColor; }
  void SetHeadColor(fw::TColor value) { FHeadColor = value; }
  std::int16_t GetHeadLineCount() const { return FHeadLineCount; }
  /// Ignores values below 1.
  void SetHeadLineCount(std::int16_t value);
  TQorLookupLevelCol* GetLookupLevels() const { return FLookupLevels.get(); }
  const std::string& GetLookupFilterField() const { return FLookupFilterField; }
  void SetLookupFilterField(const std::string& value) { FLookupFilterField = value; }
  const std::string& GetLookupLevelUp() const { return FLookupLevelUp; }
  void SetLookupLevelUp(const std::string& value) { FLookupLevelUp = value; }
  const std::string& GetLookupLevelDown() const { return FLookupLevelDown; }
  void SetLookupLevelDown(const std::string& value) { FLookupLevelDown = value; }
  const std::string& GetLookupFilterKey() const { return FLookupFilterKey; }
  void SetLookupFilterKey(const std::string& value) { FLookupFilterKey = value; }
  TQorLookFieldOptions GetOptions() const { return FOptions; }
  void SetOptions(TQorLookFieldOptions value) { FOptions = value; }
  TOnEditDataEvent GetOnEditData() const { return FOnEditData; }
  void SetOnEditData(TOnEditDataEvent e) { FOnEditData = e; }
  /// The user's drop-down event. These hide the base's accessors: the base's drop-down
  /// slot stays bound to DropDownHandler, which calls this event.
  fw::TNotifyEvent GetOnDropDown() const { return FOnDropDown; }
  void SetOnDropDown(fw::TNotifyEvent e) { FOnDropDown = e; }
  TOnFieldFilterEvent GetOnFilter() const { return FOnFilter; }
  void SetOnFilter(TOnFieldFilterEvent e) { FOnFilter = e; }
  TSetFontEvent GetOnSetFont() const { return FOnSetFont; }
  void SetOnSetFont(TSetFontEvent e) { FOnSetFont = e; }

  // ---- public, not published
  const std::string& GetHeadText() const { return FHeadText; }
  void SetHeadText(const std::string& text) { FHeadText = text; }
  /// One row text per close-up of the current drop-down cycle.
  fw::TStrings* GetHeadLines() const { return FHeadLines.get(); }
  /// Index of the level being walked; -1 outside a level walk.
  int GetLevelIndex() const { return FLevelIndex; }
  bool GetImmediateSelect() const { return FImmediateSelect; }
  void SetImmediateSelect(bool value) { FImmediateSelect = value; }

  // ---- accessors used by the list, the edit window and the menus
  TQorListSourceLink* GetQorListLink() const;
  TQorPopupDataList* GetQorDataList() const;

  // ---- settings in force: the TQorLookField data field's, else the combo's own
  bool ActualHeadLine() const;
  fw::TColor ActualHeadColor() const;
  TQorLookFieldOptions ActualOptions() const;
  int ActualListFieldIndex() const;
  std::string ActualFilterField() const;
  std::string ActualFilterKey() const;
  std::string ActualLevelUp() const;
  /// Empty while a level of LookupLevels is being walked.
  std::string ActualLevelDown() const;
  TQorLookupLevelCol* ActualLevels() const;
  bool HasFilterEvent() const;
  bool FieldHasFilter() const;

  /// 0 <= LevelIndex <= (item count of ActualLevels) - 1.
  bool ValidLevelIndex() const;

  /// Validates the combo's own LookupLevels against their datasets.
  void CheckLevels();
  /// Changes the search column (an index past the last column means 0).
  void ChangeListFieldIndex(int index);
  /// Makes `value` the chosen key (written into the data field when the data link puts
  /// its dataset into edit state; KeyValue without a data field).
  void ChooseKeyValue(const fw::Variant& value);
  /// The OnEditData handler in force, or an empty event.
  TOnEditDataEvent GetEditDataHandler() const;
  /// Calls the edit form of the lookup data and takes back a returned value.
  virtual void EditData();

  /// The combo's own close-up, used everywhere in the library instead of the base's.
  void CloseUp(bool accept) override;

  void DefineProperties(fw::TFiler* filer) override;
  void Loaded() override;
  void Notification(fw::TComponent* component, fw::TOperation operation) override;
  void KeyDown(std::uint16_t& key, fw::TShiftState shift) override;
  void KeyPress(fw::TKeyChar& key) override;
  void MouseDown(fw::TMouseButton button, fw::TShiftState shift, int x, int y) override;
  void CMCancelMode(fw::TControl* sender) override;
  void WMKillFocus() override;
  /// The face as assistive technology reads it: the search text while the open list is
  /// searched, else the list fields of the key's record, else the key itself.
  std::string GetAccessibleValue() const override;

 protected:
  friend class TQorListSourceLink;
  friend class TQorPopupDataList;

  void Paint() override;
  /// The list link's resolution (TQorListSourceLink::RebuildListFields) in place of the
  /// framework's, then the face follows.
  void UpdateListFields() override;

  // ---- drop-down cycle
  void DropDownHandler(fw::TObject* sender);
  int DropDownChars() const;
  void CloseUpLevels(bool accept);
  void SetLevel(bool first);
  void RestoreLevelBinding();
  /// Values are texts; an empty text stands for Null.
  void ApplyLookupFilter(const std::string& value);
  void RestoreLookupFilter();
  void ApplyLevelFilter(const std::string& value);
  void RestoreLevelFilter(bool accept);
  /// Ends a drop-down cycle that failed half-way: the list hidden, the tree and lookup
  /// filters taken back, the combo's own binding restored and the cycle's state cleared.
  /// Each step runs even when an earlier one raises; nothing is raised from here.
  void AbortCycle() noexcept;
  /// Puts the highlighted row of the drop-down list back as the list dataset's current
  /// record (painting the face may have moved it).
  void SyncListRecord();
  /// The drop-down list's OnMouseUp.
  void QorListMouseUp(fw::TObject* sender, fw::TMouseButton button, fw::TShiftState shift, int x, int y);

  // ---- state, in the order the members are described
  bool FReopen = false;
  bool FImmediateSelect = false;
  fw::TDataSource* FSavedDataSource = nullptr;
  fw::TNotifyEvent FOnDropDown;
  bool FSavedFiltered = false;
  bool FSavedLevelFiltered = false;
  std::string FSavedFilter;
  std::string FSavedLevelFilter;
  bool FLookupFilterOn = false;
  bool FLevelFilterOn = false;
  std::uint16_t FPendingKey = 0;
  fw::TShiftState FPendingShift;
  TQorLookField* FDropDownField = nullptr;
  fw::Variant FSavedKeyValue;
  TSetFontEvent FOnSetFont;
  bool FHeadLine = true;
  fw::TColor FHeadColor = DefaultHeadColor;
  std::string FHeadText;
  std::unique_ptr<fw::TStringList> FHeadLines;
  std::int16_t FHeadLineCount = 1;
  std::string FLookupFilterField;
  std::string FLookupLevelUp;
  std::string FLookupLevelDown;
  std::string FLookupFilterKey;
  int FLevelIndex = -1;
  TOnFieldFilterEvent FOnFilter;
  std::unique_ptr<TQorLookupLevelCol> FLookupLevels;
  std::string FSavedListField;
  std::string FSavedKeyField;
  fw::TDataSource* FSavedListSource = nullptr;
  TQorLookFieldOptions FOptions;
  TOnEditDataEvent FOnEditData;
};

/// Registers the library's lookup combos for form files.
void RegisterQorLookComboClasses();

}  // namespace qor
