// What the library's lookup combo tells assistive technology: its face as one text.
#include <string>

#include "framework/data/DataSet.h"
#include "framework/data/Field.h"
#include "library/QorLookComboUi.h"
#include "library/QorLookListUi.h"

namespace qor {

// The face shows the columns of the key's record; they are looked up without moving the
// list dataset (the list's rows and the face's painting keep their record).
std::string TQorCustomDBLookupCombo::GetAccessibleValue() const {
  if (GetListVisible() && FDataList && !FDataList->GetSearchText().empty()) return FDataList->GetSearchText();
  if (FKeyValue.IsNull()) return {};
  fw::TDataSet* ds = FListActive ? FListLink->GetDataSet() : nullptr;
  if (!ds || !FKeyField || FListFields.empty()) return GetText();
  std::string names;
  for (fw::TField* f : FListFields) names += (names.empty() ? "" : ";") + f->GetFieldName();
  fw::Variant values = ds->Lookup(FKeyField->GetFieldName(), FKeyValue, names);
  if (values.IsNull()) return FKeyValue.AsString();  // a key the list does not hold
  if (!values.IsArray()) return values.AsString();
  std::string text;
  for (std::size_t i = 0; i < values.ArrayCount(); ++i) {
    if (i) text += ", ";
    if (!values[i].IsNull()) text += values[i].AsString();
  }
  return text;
}

}  // namespace qor
