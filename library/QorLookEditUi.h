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

  /// Enter and Esc belong to the window (they close it), not to the form's default and
  /// cancel buttons.
  unsigned GetDlgCode() const override;
  /// Tab: the combo takes the focus back and gets the Tab posted, so the focus moves on
  /// from the combo's place in the tab order.
  void CNKeyDown(std::uint16_t& key, fw::TShiftState shift) override;
  /// Enter leaves the window and moves on to the next control (through the combo's
  /// Enter handling); Esc leaves it without storing.
  void KeyPress(fw::TKeyChar& key) override;

 protected:
  /*
  ** Leaving the window: the base's exit (mask check, OnExit), the combo's OnExit put
  ** back, then, unless the window is read-only or AcceptOnExit is off, the typed text
  ** becomes the combo's key: through the data field's SetEditValue event when it has
  ** one; an empty text clears the key; under foValueNotInLookup, over the key column, the
  ** text converted to the key field's type; otherwise the first list record whose column
  ** starts with the text (ignoring case). A text that finds nothing shows "Incorrect
  ** value", a text that fails to convert or store "Incorrect information"; either way
  ** the focus goes back to the combo and the value stays. The window is hidden and
  ** AcceptOnExit is on again afterwards.
  */
  void DoExit() override;

 private:
  TQorDBLookupCombo* FCombo = nullptr;
  bool FAcceptOnExit = true;
  fw::TNotifyEvent FSavedOnExit;
  bool FEditing = false;
  /// The last exit refused the text ("Incorrect value" or "Incorrect information"): the
  /// key that left the window does not move the focus on from the combo.
  bool FRefused = false;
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

/// The lookup combo applications place on forms: a TQorCustomDBLookupCombo with the code
/// edit window (F2, Space or a typed character), Enter as Tab while the list is closed,
/// its own data link, and the shared lookup popup menu when loaded without one.
class TQorDBLookupCombo : public TQorCustomDBLookupCombo {
  FW_CLASS(TQorDBLookupCombo)
 public:
  explicit TQorDBLookupCombo(fw::TComponent* owner);
  /// Frees the edit window while the combo is still whole.
  ~TQorDBLookupCombo() override;

  /// Setting another name when both are non-empty passes through the unbound state.
  void SetQorDataField(const std::string& name);
  fw::TKeyEvent GetOnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(fw::TKeyEvent e) { FOnKeyDown = e; }

  TQorLookupEdit* GetEditWindow() const { return FEditWindow; }
  /// Index of the list field whose value is typed in the edit window.
  std::int16_t GetEditColumn() const { return FEditColumn; }

  /*
  ** Creates the code edit window on first use (a failure to create it shows "Error create
  ** EditKod!"; a combo without parent gets none, silently), then fills it: read-only when
  ** the field that receives the key cannot be modified (a read-only window ignores
  ** `key`); the column edited (EditColumn): the key column under foKeyFieldEdit when it is
  ** one of the list fields, else the search column, or by foAutoCodeName column 0 for a
  ** digit and 1 for a letter; with `key` 0 the current value of that column as text.
  ** Lays the window over that column (or over the face up to the button when it does not
  ** fit), puts the edited dataset into edit state unless read-only, and shows it.
  ** `key` is the typed character, or 0 when opened by F2 or Space. Does nothing while
  ** the list has no fields.
  */
  void ShowEditWindow(fw::TKeyChar key);

  /// Takes the shared lookup popup menu when loaded without a popup menu (not in design
  /// mode).
  void Loaded() override;
  void Notification(fw::TComponent* component, fw::TOperation operation) override;
  /// F2 or Space on a closed combo with foEditWindow opens the edit window; then the
  /// combo's keys.
  void KeyDown(std::uint16_t& key, fw::TShiftState shift) override;
  /// A printable character on a closed combo opens the edit window and types into it
  /// (foEditWindow without foAutoDropDown), or drops the list down and searches it.
  void KeyPress(fw::TKeyChar& key) override;

 protected:
  /// foAutoCodeName: a digit makes column 0 the search column, a letter column 1; then
  /// the list drops down.
  void AutoDropDown(fw::TKeyChar key);
  /// The window layer's key-down event slot: the published OnKeyDown, then, while the
  /// list is closed, Enter posts a Tab.
  void KeyDownHandler(fw::TObject* sender, std::uint16_t& key, fw::TShiftState shift);

 private:
  /// Owned by the combo (component ownership), child of the combo's parent.
  TQorLookupEdit* FEditWindow = nullptr;
  fw::TKeyEvent FOnKeyDown;
  std::int16_t FEditColumn = 0;
  /// The Space whose key-down opened the edit window: its character is not a search key.
  bool FSkipSpace = false;
};

}  // namespace qor
