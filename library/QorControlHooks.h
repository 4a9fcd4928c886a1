// The library's four control-creation hooks: procedure variables through which other code
// gets the library's controls for a field (a label, a lookup combo) and has a field made
// ready for them. They are empty until the lookup unit's visual part installs its routines;
// the library itself never calls them.
#pragma once

namespace fw {
class TComponent;
class TControl;
class TField;
}  // namespace fw

namespace qor {

/// Makes a control owned by `owner` that shows `field`; the caller places it and binds it
/// to the field's data source.
using TControlForFieldHook = fw::TControl* (*)(fw::TComponent* owner, fw::TField* field);

/// Makes a field ready to be shown by controls made through the hooks above: `owner` is
/// the component that will own those controls and `control` the one made for the field so
/// far (either may be null). A routine installed over another calls the other first with
/// the same arguments.
using TFieldPrepareHook = void (*)(fw::TField* field, fw::TComponent* owner, fw::TControl* control);

/// A label for a field (the lookup unit: CreateDBTextForField).
extern TControlForFieldHook DBTextForFieldHook;
/// A lookup combo for a lookup field (the lookup unit: CreateComboForLookupField).
extern TControlForFieldHook ComboForLookupFieldHook;
/// A lookup combo for a data field (the lookup unit: CreateComboForField).
extern TControlForFieldHook ComboForFieldHook;
/// The preparation of a field (the lookup unit: PrepareLookFieldDefaults).
extern TFieldPrepareHook FieldPrepareHook;

}  // namespace qor
