// TQorDBEdit: read from a form file it takes the shared field menu unless it has a menu of
// its own (never at design time), so two such edits share one menu; Enter moves on to the
// next control through a posted Tab after the edit's own key handling; and the library's
// edit and menu classes are known to form files.
#include <QTest>

#include <memory>
#include <string>

#include "framework/core/Component.h"
#include "framework/data/DataSource.h"
#include "framework/data/Field.h"
#include "framework/data/MemDataSet.h"
#include "framework/stream/FormReader.h"
#include "framework/stream/FormWriter.h"
#include "framework/ui/Forms.h"
#include "library/QorContrUi.h"
#include "library/QorLookUi.h"
#include "library/QorPopupUi.h"
#include "tests/support/UiTestSupport.h"

using namespace fw;
using namespace uitest;

namespace {

class QorDBEditTest : public TUiTest, public TObject {
 protected:
  void SetUp() override {
    TUiTest::SetUp();
    qor::RegisterQorLookUiClasses();
  }
  /// A form read from a form file.
  std::unique_ptr<TForm> ReadForm(const std::string& text) {
    return std::unique_ptr<TForm>(static_cast<TForm*>(ReadComponentText(text, nullptr)));
  }
  template <class T>
  static T* Find(TComponent* root, const char* name) {
    return dynamic_cast<T*>(root->FindComponent(name));
  }
};

TEST_F(QorDBEditTest, AnEditWithoutAMenuTakesTheSharedFieldMenuWhenLoaded) {
  auto form = ReadForm(
      "object F: TForm\n"
      "  object Own: TPopupMenuQorDBMemo\n  end\n"
      "  object E1: TQorDBEdit\n  end\n"
      "  object E2: TQorDBEdit\n  end\n"
      "  object E3: TQorDBEdit\n    PopupMenu = Own\n  end\n"
      "end\n");
  auto* own = Find<qor::TPopupMenuQorDBMemo>(form.get(), "Own");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(Find<qor::TQorDBEdit>(form.get(), "E1")->GetPopupMenu(), qor::GetDBFieldControlsPopup());
  EXPECT_EQ(Find<qor::TQorDBEdit>(form.get(), "E2")->GetPopupMenu(), qor::GetDBFieldControlsPopup());
  EXPECT_EQ(Find<qor::TQorDBEdit>(form.get(), "E3")->GetPopupMenu(), own);
  // The shared menu is not the form's: it is not written with it.
  std::string written = WriteComponentText(form.get());
  EXPECT_EQ(written.find("PopupMenu = "), written.rfind("PopupMenu = ")) << written;
  EXPECT_NE(written.find("    PopupMenu = Own\n"), std::string::npos) << written;
  EXPECT_NE(written.find("  object Own: TPopupMenuQorDBMemo\n  end\n"), std::string::npos) << written;
  // An edit made by code keeps no menu until it is loaded; at design time it takes none.
  qor::TQorDBEdit byCode(nullptr);
  EXPECT_EQ(byCode.GetPopupMenu(), nullptr);
  qor::TQorDBEdit designed(nullptr);
  designed.SetDesigning(true);
  designed.Loaded();
  EXPECT_EQ(designed.GetPopupMenu(), nullptr);
  byCode.Loaded();
  EXPECT_EQ(byCode.GetPopupMenu(), qor::GetDBFieldControlsPopup());
}

TEST_F(QorDBEditTest, EnterMovesOnAfterTheEditsOwnKeyHandling) {
  TMemDataSet data(nullptr);
  data.GetFieldDefs()->Add("Name", ftString, 20);
  data.GetFieldDefs()->Add("City", ftString, 20);
  data.CreateDataSet();
  data.Append();
  data.FieldByName("Name")->SetAsString("Alice");
  data.Post();
  TDataSource source(nullptr);
  source.SetDataSet(&data);
  auto form = ReadForm(
      "object F: TForm\n  Left = 30\n  Top = 30\n  Width = 300\n  Height = 120\n"
      "  object EditName: TQorDBEdit\n    Left = 8\n    Top = 8\n    Width = 150\n    Height = 21\n"
      "    DataField = 'Name'\n  end\n"
      "  object EditCity: TQorDBEdit\n    Left = 8\n    Top = 40\n    Width = 150\n    Height = 21\n"
      "    DataField = 'City'\n  end\n"
      "end\n");
  auto* name = Find<qor::TQorDBEdit>(form.get(), "EditName");
  auto* city = Find<qor::TQorDBEdit>(form.get(), "EditCity");
  name->SetDataSource(&source);
  city->SetDataSource(&source);
  TTrace trace;
  name->SetOnKeyDown(Method<&TTrace::KeyDown>(&trace));
  city->SetOnEnter(Method<&TTrace::Enter>(&trace));
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(form.get())));
  name->SetFocus();
  TypeText(name, "x");
  trace.Clear();
  QTest::keyPress(WidgetOf(name), Qt::Key_Return);
  // The Tab waits in the queue behind the Enter: the edit still has the focus.
  EXPECT_EQ(trace.Str(), "down EditName 13");
  EXPECT_TRUE(name->Focused());
  ProcessEvents();
  EXPECT_EQ(trace.Str(), "down EditName 13;enter EditCity");
  EXPECT_TRUE(city->Focused());
  // Leaving the edit wrote its text (the typed letter over the selected name) into the record.
  EXPECT_EQ(data.FieldByName("Name")->GetAsString(), "x");
  // A key that the edit's handler consumes posts nothing.
  trace.Consume = {13};
  city->SetOnKeyDown(Method<&TTrace::KeyDown>(&trace));
  trace.Clear();
  QTest::keyPress(WidgetOf(city), Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(trace.Str(), "down EditCity 13");
  EXPECT_TRUE(city->Focused());
}

}  // namespace
