// The library's lookup combo: defaults of a new combo and its settings read back from form
// files.
#include <memory>

#include "framework/core/Sets.h"
#include "framework/stream/FormReader.h"
#include "framework/stream/FormWriter.h"
#include "framework/ui/Forms.h"
#include "library/QorLookEditUi.h"
#include "library/QorLookListUi.h"
#include "library/QorLookUi.h"
#include "tests/support/UiTestSupport.h"

using namespace fw;
using namespace uitest;
using qor::TQorDBLookupCombo;

namespace {

class QorLookComboTest : public TUiTest {
 protected:
  void SetUp() override {
    TUiTest::SetUp();
    qor::RegisterQorLookUiClasses();
  }
};

TEST_F(QorLookComboTest, NewComboHasItsDefaultsAndOwnListClasses) {
  std::unique_ptr<TForm> form(new TForm(nullptr));
  auto* combo = new TQorDBLookupCombo(form.get());
  EXPECT_TRUE(combo->GetHeadLine());
  EXPECT_EQ(combo->GetHeadColor(), 10930928);
  EXPECT_EQ(combo->GetHeadLineCount(), 1);
  EXPECT_EQ(combo->GetOptions(), (qor::TQorLookFieldOptions{qor::foEditWindow, qor::foKeyFieldEdit,
                                                             qor::foUpDownInClose}));
  EXPECT_EQ(combo->GetLevelIndex(), -1);
  EXPECT_TRUE(combo->GetKeyValue().IsNull());
  EXPECT_NE(dynamic_cast<qor::TQorPopupDataList*>(combo->GetDataList()), nullptr);
  EXPECT_NE(dynamic_cast<qor::TQorListSourceLink*>(combo->GetListLink()), nullptr);
  EXPECT_NE(dynamic_cast<qor::TQorDataSourceLink*>(combo->GetDataLink()), nullptr);
  combo->SetHeadLineCount(0);
  combo->SetHeadLineCount(-3);
  EXPECT_EQ(combo->GetHeadLineCount(), 1);
  combo->SetHeadLineCount(2);
  EXPECT_EQ(combo->GetHeadLineCount(), 2);
}

TEST_F(QorLookComboTest, SettingsRoundTripThroughFormFiles) {
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetName("TxForm");
  auto* combo = new TQorDBLookupCombo(form.get());
  combo->SetName("Combo");
  combo->SetParent(form.get());
  combo->SetHeadLine(false);
  combo->SetHeadLineCount(3);
  combo->SetLookupLevelUp("IdUp");
  combo->SetLookupFilterKey("Continent");
  combo->SetOptions({qor::foAutoDropDown, qor::foValueNotInLookup});
  const std::string text = WriteComponentText(form.get());

  std::unique_ptr<TForm> read(new TForm(nullptr));
  ReadComponentInto(text, read.get());
  auto* back = dynamic_cast<TQorDBLookupCombo*>(read->FindComponent("Combo"));
  ASSERT_NE(back, nullptr) << text;
  EXPECT_FALSE(back->GetHeadLine());
  EXPECT_EQ(back->GetHeadLineCount(), 3);
  EXPECT_EQ(back->GetLookupLevelUp(), "IdUp");
  EXPECT_EQ(back->GetLookupFilterKey(), "Continent");
  EXPECT_EQ(back->GetOptions(), (qor::TQorLookFieldOptions{qor::foAutoDropDown, qor::foValueNotInLookup}));
  EXPECT_EQ(back->GetHeadColor(), 10930928);
}

}  // namespace
