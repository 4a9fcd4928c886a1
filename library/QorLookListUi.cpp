#include "library/QorLookListUi.h"

#include "framework/core/TypInfo.h"
#include "library/QorLookComboUi.h"

namespace qor {

// ------------------------------------------------------------------ TQorListSourceLink

const fw::TClassInfo& TQorListSourceLink::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorListSourceLink>("TQorListSourceLink", &fw::TListSourceLink::StaticClass()).Build();
  return info;
}

void TQorListSourceLink::ActiveChanged() { fw::TListSourceLink::ActiveChanged(); }

void TQorListSourceLink::LayoutChanged() { ActiveChanged(); }

void TQorListSourceLink::RebuildListFields() {}

// ------------------------------------------------------------------ TQorPopupDataList

const fw::TClassInfo& TQorPopupDataList::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorPopupDataList>("TQorPopupDataList", &fw::TPopupDataList::StaticClass()).Build();
  return info;
}

TQorPopupDataList::TQorPopupDataList(fw::TComponent* owner) : fw::TPopupDataList(owner) {}

TQorCustomDBLookupCombo* TQorPopupDataList::Combo() const {
  return dynamic_cast<TQorCustomDBLookupCombo*>(GetOwner());
}

void TQorPopupDataList::IncrementalSearch(fw::TKeyChar key) { ProcessSearchKey(key); }

void TQorPopupDataList::ChooseKeyValue(const fw::Variant& value) { SelectKeyValue(value); }

int TQorPopupDataList::FontLineHeight() const { return GetTextHeight(); }

int TQorPopupDataList::HeadAreaHeight() const { return FHeadLine ? FontLineHeight() * FHeadLineCount : 0; }

void TQorPopupDataList::SetBounds(int left, int top, int width, int height) {
  fw::TPopupDataList::SetBounds(left, top, width, height);
}

void TQorPopupDataList::KeyDown(std::uint16_t& key, fw::TShiftState shift) { fw::TPopupDataList::KeyDown(key, shift); }

void TQorPopupDataList::KeyPress(fw::TKeyChar& key) { fw::TPopupDataList::KeyPress(key); }

void TQorPopupDataList::MouseDown(fw::TMouseButton button, fw::TShiftState shift, int x, int y) {
  fw::TPopupDataList::MouseDown(button, shift, x, y);
}

void TQorPopupDataList::MouseMove(fw::TShiftState shift, int x, int y) { fw::TPopupDataList::MouseMove(shift, x, y); }

void TQorPopupDataList::MouseUp(fw::TMouseButton button, fw::TShiftState shift, int x, int y) {
  fw::TPopupDataList::MouseUp(button, shift, x, y);
}

void TQorPopupDataList::Paint() { fw::TPopupDataList::Paint(); }

}  // namespace qor
