/*
 * Defines TQorDBText, a database label with a published LookField string. When its field is a
 * TQorLookField, the label text comes from LookFieldsText with that string; otherwise it comes
 * from TDBText. RegisterQorLookUiClasses registers it together with the framework's and the lookup
 * unit's classes.
 */
#include "library/QorLookUi.h"

#include "framework/core/TypInfo.h"
#include "framework/stream/Classes.h"
#include "library/QorContrUi.h"
#include "library/QorLook.h"
#include "library/QorLookEditUi.h"

namespace qor {

const fw::TClassInfo& TQorDBText::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorDBText>("TQorDBText", &fw::TDBText::StaticClass())
          .Prop("LookField", &TQorDBText::GetLookField, &TQorDBText::SetLookField)
          .Build();
  return info;
}

TQorDBText::TQorDBText(fw::TComponent* owner) : fw::TDBText(owner) {}

void TQorDBText::SetLookField(const std::string& value) {
  // The shown text depends on this value, so the bounds are refit and the label repainted.
  FLookField = value;
  AdjustBounds();
  Invalidate();
}

std::string TQorDBText::GetLabelText() {
  if (auto* field = dynamic_cast<TQorLookField*>(GetField())) return LookFieldsText(field, FLookField);
  return fw::TDBText::GetLabelText();
}

void RegisterQorLookUiClasses() {
  fw::RegisterDBMiscClasses();
  fw::RegisterClasses({&TQorDBText::StaticClass()});
  RegisterQorLookComboClasses();
  RegisterQorContrUiClasses();
}

}  // namespace qor
