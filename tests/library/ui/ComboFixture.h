// The lookup combo's tests share this fixture: the demonstration's data module read from
// its form file over fresh demonstration tables in a temporary directory (two-level
// countries CountryName1, the profession tree ProfName, countries filtered by continent
// CountryName2, languages "id;Name" LangName), a data source on the people, and a form
// with an edit after the combo in the tab order.
#pragma once

#include <unistd.h>

#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "demo/DModLk.h"
#include "demo/DemoData.h"
#include "demo/InitAlias.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/Variant.h"
#include "framework/data/DataSet.h"
#include "framework/data/DataSource.h"
#include "framework/engine/Session.h"
#include "framework/ui/Forms.h"
#include "library/QorDB.h"
#include "library/QorLook.h"
#include "library/QorLookComboUi.h"
#include "library/QorLookListUi.h"
#include "library/QorLookUi.h"
#include "tests/support/UiTestSupport.h"

namespace combotest {

namespace fs = std::filesystem;

/// A combo that writes its drop-down cycle into a trace: each drop-down that shows the
/// list ("shown <first key column values>"), each close-up that finds the list shown.
class TTracedCombo : public qor::TQorCustomDBLookupCombo {
 public:
  TTracedCombo(fw::TComponent* owner, uitest::TTrace& trace) : qor::TQorCustomDBLookupCombo(owner), FTrace(trace) {}
  void DropDown() override {
    bool was = GetListVisible();
    qor::TQorCustomDBLookupCombo::DropDown();
    if (!was && GetListVisible()) FTrace.Add("shown");
  }
  void CloseUp(bool accept) override {
    if (GetListVisible()) FTrace.Add(std::string("CloseUp ") + (accept ? "accept" : "cancel"));
    qor::TQorCustomDBLookupCombo::CloseUp(accept);
  }
  // The cycle's own state, for the tests.
  bool LookupFilterOn() const { return FLookupFilterOn; }
  bool LevelFilterOn() const { return FLevelFilterOn; }
  qor::TQorLookField* DropDownField() const { return FDropDownField; }
  std::uint16_t PendingKey() const { return FPendingKey; }
  using qor::TQorCustomDBLookupCombo::DropDownChars;

 private:
  uitest::TTrace& FTrace;
};

class DemoComboTest : public uitest::TUiTest, public fw::TObject {
 protected:
  static void SetUpTestSuite() {
    Template = fs::temp_directory_path() / ("qor_combo_" + std::to_string(::getpid()) + "_tables");
    fs::remove_all(Template);
    demo::CreateDemoTables(Template.string());
  }
  static void TearDownTestSuite() { fs::remove_all(Template); }

  void SetUp() override {
    uitest::TUiTest::SetUp();
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Dir = fs::temp_directory_path() / ("qor_combo_" + std::to_string(::getpid()) + "_" + test);
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    setenv("QOR_ALIAS_STORE", (Dir / "aliases.conf").c_str(), 1);
    fs::copy(Template, Dir / "tables");
    qor::InitializeUnits();
    demo::RegisterDemoClasses();
    qor::RegisterQorLookUiClasses();
    ForgetAlias();
    demo::InitAlias((Dir / "tables").string());
    DM = std::make_unique<demo::TDM1>(nullptr);
    DM->LoadForm();
    for (int i = 0; i < DM->GetComponentCount(); ++i) {
      auto* ds = dynamic_cast<fw::TDataSet*>(DM->GetComponent(i));
      if (ds && ds->GetTag() % 10 == 9) ds->Open();
    }
    People = DataSet("TbPeople");
    DSPeople = new fw::TDataSource(DM.get());
    DSPeople->SetName("DSPeople");
    DSPeople->SetDataSet(People);
    Form = new fw::TForm(nullptr);
    Form->SetName("ComboForm");
    Form->SetBounds(100, 60, 460, 300);
    Edit = new fw::TEdit(Form);
    Edit->SetName("Edit1");
    Edit->SetBounds(300, 10, 100, 21);
    Edit->SetParent(Form);
  }
  void TearDown() override {
    uitest::TUiTest::TearDown();
    DM.reset();
    ForgetAlias();
    fs::remove_all(Dir);
  }
  static void ForgetAlias() {
    const fw::TConfigMode all{fw::cfmVirtual, fw::cfmPersistent, fw::cfmSession};
    fw::Session()->SetConfigMode({fw::cfmSession});
    if (fw::Session()->IsAlias(demo::DemoAliasName)) fw::Session()->DeleteAlias(demo::DemoAliasName);
    fw::Session()->SetConfigMode(all);
  }

  fw::TDataSet* DataSet(const std::string& name) const { return DM->ComponentAs<fw::TDataSet>(name); }
  qor::TQorLookField* LookField(const std::string& name) const { return DM->ComponentAs<qor::TQorLookField>(name); }
  /// The person of that id becomes the current record.
  void GoToPerson(int id) { ASSERT_TRUE(People->Locate("id", fw::Variant(id), {})); }
  int PersonInt(const char* field) const { return People->FieldByName(field)->GetAsInteger(); }

  /// A traced combo on the form (before the edit in the tab order), bound to a field of
  /// the people.
  TTracedCombo* BoundCombo(const std::string& field, int width = 260) {
    auto* c = new TTracedCombo(Form, Trace);
    c->SetName("Combo");
    c->SetBounds(10, 10, width, 21);
    c->SetParent(Form);
    c->SetTabOrder(0);
    c->SetDataSource(DSPeople);
    c->SetDataField(field);
    return c;
  }
  void ShowForm(fw::TWinControl* focus) {
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(uitest::WidgetOf(Form)));
    if (focus) focus->SetFocus();
    uitest::ProcessEvents();
    Trace.Clear();
  }
  /// The key values of the list dataset's records as it is filtered now, "a,b,c".
  static std::string Keys(fw::TDataSet* ds, const char* field = "Id") {
    std::string keys;
    fw::TBookmark mark = ds->GetBookmark();
    for (ds->First(); !ds->GetEOF(); ds->Next()) keys += (keys.empty() ? "" : ",") + ds->FieldByName(field)->GetAsString();
    ds->GotoBookmark(mark);
    return keys;
  }

  static inline fs::path Template;
  fs::path Dir;
  std::unique_ptr<demo::TDM1> DM;
  fw::TDataSet* People = nullptr;
  fw::TDataSource* DSPeople = nullptr;
  fw::TForm* Form = nullptr;
  fw::TEdit* Edit = nullptr;
  uitest::TTrace Trace;
};

}  // namespace combotest
