// The field-bound lookup combo TQorDBLookupCombo that applications place on forms: the
// code edit window TQorLookupEdit laid over one of its columns (F2, Space or a typed
// character), Enter as Tab while the list is closed, and its data link TQorDataSourceLink,
// which stores a code still being typed before the record is posted.
#pragma once

#include <cstdint>

#include "framework/controls/Mask.h"
#include "library/QorLookComboUi.h"

namespace qor {

class TQorDBLookupCombo;

/// The small masked edit box a TQorDBLookupCombo lays over one of its columns. Leaving it
/// turns the typed text into a key of the lookup data and hands it to the combo.
class TQorLookupEdit : public fw::TMaskEdit {
  FW_CLASS(TQorLookupEdit)
 public:
  /// Invisible, AcceptOnExit true, Editing false.
  explicit TQorLookupEdit(fw::TComponent* owner);

  TQorDBLookupCombo* GetCombo() const { return FCombo; }
  void SetCombo(TQorDBLookupCombo* combo) { FCombo = combo; }
  bool GetAcceptOnExit() const { return FAcceptOnExit; }
  void SetAcceptOnExit(bool value) { FAcceptOnExit = value; }
  /// The window is shown and in use.
  bool GetEditing() const { return FEditing; }

  /// Puts the combo's OnExit aside, shows the window and gives it the focus.
  void ShowEdit();

  void KeyDown(std::uint16_t& key, fw::TShiftState shift) override;
  void KeyPress(fw::TKeyChar& key) override;

 protected:
  void DoExit() override;

 private:
  TQorDBLookupCombo* FCombo = nullptr;
  bool FAcceptOnExit = true;
  fw::TNotifyEvent FSavedOnExit;
  bool FEditing = false;
};

/// The data link of the field-bound combo: ignores layout changes of the edited dataset.
class TQorCustomDataSourceLink : public fw::TDataSourceLink {
  FW_CLASS(TQorCustomDataSourceLink)
 public:
  TQorCustomDataSourceLink() = default;

 protected:
  void LayoutChanged() override {}
  /// When the combo's edit window has the focus: hides it and focuses the combo, which
  /// makes the window store the typed code.
  void HideEditWindow();
};

/// Before the edited dataset collects pending edits (before a post), a code still being
/// typed in the combo's edit window is stored.
class TQorDataSourceLink : public TQorCustomDataSourceLink {
  FW_CLASS(TQorDataSourceLink)
 public:
  TQorDataSourceLink() = default;

 protected:
  void UpdateData() override;
};

class TQorDBLookupCombo : public TQorCustomDBLookupCombo {
  FW_CLASS(TQorDBLookupCombo)
 public:
  explicit TQorDBLookupCombo(fw::TComponent* owner);

  /// Setting another name when both are non-empty passes through the unbound state.
  void SetQorDataField(const std::string& name);
  fw::TKeyEvent GetOnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(fw::TKeyEvent e) { FOnKeyDown = e; }

  TQorLookupEdit* GetEditWindow() const { return FEditWindow; }
  /// Index of the list field whose value is typed in the edit window.
  std::int16_t GetEditColumn() const { return FEditColumn; }

  /// Creates, fills, places and shows the code edit window; `key` is the typed character
  /// or 0 (F2, Space).
  void ShowEditWindow(fw::TKeyChar key);

  void Loaded() override;
  void KeyDown(std::uint16_t& key, fw::TShiftState shift) override;
  void KeyPress(fw::TKeyChar& key) override;

 protected:
  void AutoDropDown(fw::TKeyChar key);
  void KeyDownHandler(fw::TObject* sender, std::uint16_t& key, fw::TShiftState shift);

 private:
  /// Owned by the combo (component ownership), child of the combo's parent.
  TQorLookupEdit* FEditWindow = nullptr;
  fw::TKeyEvent FOnKeyDown;
  std::int16_t FEditColumn = 0;
};

}  // namespace qor
