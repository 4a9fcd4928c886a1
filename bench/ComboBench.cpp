// The library's lookup combo on a list of 1,000,000 names (an engine table): the list
// dropped down and painted, and one keystroke of the incremental search answered and
// painted, each against a plain partial, case-insensitive scan of the same names in memory
// done in the same run. The keystroke completes a name that only the table's last rows
// hold, so its search passes nearly every row. It also prints how many records the list
// read into its record buffers (counted where the dataset fills them): the rows it shows,
// never the whole list.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/engine/DBDataSet.h"
#include "framework/engine/Session.h"
#include "framework/ui/Forms.h"
#include "framework/ui/qt/QtWidgetSet.h"
#include "library/QorLookComboUi.h"
#include "library/QorLookListUi.h"
#include "library/QorLookUi.h"

namespace {

using namespace fw;
namespace fs = std::filesystem;

constexpr int kNames = 1000000;

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, err);
    std::exit(1);
  }
}

/// The name of the record with this id: every name differs, in an order unlike the ids'.
std::string NameOf(int id) {
  char name[48];
  std::snprintf(name, sizeof name, "Person %07lld", static_cast<long long>(id) * 7919 % kNames);
  return name;
}

/// Names.db (id, Name), once per run in a temporary directory known to the session as the
/// alias "ComboBench".
const fs::path& Tables() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("qor_combo_bench_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    sqlite3* db = nullptr;
    sqlite3_open((d / "Names.db").c_str(), &db);
    Exec(db, "create table db (id INT, Name VARCHAR(40), primary key (id))");
    Exec(db, "begin");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "insert into db values (?, ?)", -1, &ins, nullptr);
    for (int i = 1; i <= kNames; ++i) {
      std::string name = NameOf(i);
      sqlite3_bind_int(ins, 1, i);
      sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Exec(db, "commit");
    sqlite3_close(db);
    Session()->SetConfigMode({cfmSession});
    Session()->AddStandardAlias("ComboBench", d.string(), "PARADOX");
    return d;
  }();
  return dir;
}

/// The names table, counting the records it reads into its record buffers (the only way
/// rows reach data links and the controls on them).
class TCountingTable : public TTable {
 public:
  explicit TCountingTable(TComponent* owner) : TTable(owner) {}
  mutable std::int64_t Loads = 0;

 protected:
  void LoadRow(std::int64_t rowId, TRecordBuffer& buffer) const override {
    ++Loads;
    TTable::LoadRow(rowId, buffer);
  }
};

/// The id whose name the keystroke completes: near the end of the table, so that the
/// search passes nearly every record before it.
constexpr int kTargetId = kNames - 3;

/// A shown form with a combo whose list is the open names table; its key is the last
/// record's.
struct TComboForm {
  TForm* Form = nullptr;
  TCountingTable* Table = nullptr;
  qor::TQorCustomDBLookupCombo* Combo = nullptr;
  double KeyIndexMs = 0;

  TComboForm() {
    Tables();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    Table = new TCountingTable(Form);
    Table->SetDatabaseName("ComboBench");
    Table->SetTableName("Names.db");
    Table->Open();
    auto* source = new TDataSource(Form);
    source->SetDataSet(Table);
    Combo = new qor::TQorCustomDBLookupCombo(Form);
    Combo->SetBounds(8, 8, 240, 21);
    Combo->SetParent(Form);
    Combo->SetListSource(source);
    Combo->SetKeyField("id");
    Combo->SetListField("Name;id");
    // The first search by key builds the key's index, which later searches reuse.
    auto start = std::chrono::steady_clock::now();
    Combo->SetKeyValue(Variant(kNames));
    KeyIndexMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Form->Show();
    Combo->SetFocus();
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  }
  ~TComboForm() { delete Form; }
  qor::TQorPopupDataList* List() const { return Combo->GetQorDataList(); }
  /// Paints the list as its window does, into an image (a window that the platform has
  /// not exposed yet would skip a repaint).
  void PaintList() {
    QWidget* w = reinterpret_cast<QWidget*>(List()->GetHandle());
    QImage image(w->size(), QImage::Format_ARGB32);
    w->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  void DropDown() {
    Combo->DropDown();
    PaintList();
  }
};

TComboForm* gForm = nullptr;

TComboForm& ComboForm() {
  if (!gForm) gForm = new TComboForm;
  return *gForm;
}

std::int64_t gDropLoads = -1, gKeyLoads = -1;
double gFirstDropMs = -1;
bool gFound = true;

/// The search text before the keystroke and the key that completes it.
std::string SearchPrefix() {
  std::string name = NameOf(kTargetId);
  return name.substr(0, name.size() - 1);
}
char SearchKey() { return NameOf(kTargetId).back(); }

/// The floor: the names in memory, scanned for the first that starts with the text in any
/// case (ASCII folding, as the names are ASCII).
void BM_PlainScanFloor(benchmark::State& state) {
  static std::vector<std::string> names = [] {
    std::vector<std::string> v;
    v.reserve(kNames);
    for (int i = 1; i <= kNames; ++i) v.push_back(NameOf(i));
    return v;
  }();
  std::string text = SearchPrefix() + SearchKey();
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (auto _ : state) {
    std::size_t found = names.size();
    for (std::size_t i = 0; i < names.size() && found == names.size(); ++i) {
      const std::string& n = names[i];
      if (n.size() < text.size()) continue;
      bool match = true;
      for (std::size_t k = 0; k < text.size() && match; ++k)
        match = std::tolower(static_cast<unsigned char>(n[k])) == text[k];
      if (match) found = i;
    }
    benchmark::DoNotOptimize(found);
    if (found != static_cast<std::size_t>(kTargetId - 1)) state.SkipWithError("scan found another name");
  }
}
BENCHMARK(BM_PlainScanFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

/// The combo's list dropped down on the record of its key and painted; closed again
/// between runs (not timed).
void BM_ComboDropDown(benchmark::State& state) {
  TComboForm& f = ComboForm();
  if (gFirstDropMs < 0) {
    auto start = std::chrono::steady_clock::now();
    f.DropDown();
    gFirstDropMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    f.Combo->CloseUp(false);
  }
  for (auto _ : state) {
    f.Table->Loads = 0;
    f.DropDown();
    gDropLoads = f.Table->Loads;
    state.PauseTiming();
    if (!f.Combo->GetListVisible() || f.List()->GetKeyValue().AsInteger() != kNames)
      state.SkipWithError("not dropped down on the key");
    f.Combo->CloseUp(false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ComboDropDown)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

/// One typed character that completes the search text to a name near the table's end,
/// answered (searched, chosen) and painted; the text and the list are set back between
/// runs (not timed).
void BM_ComboSearchKey(benchmark::State& state) {
  TComboForm& f = ComboForm();
  if (!f.Combo->GetListVisible()) f.DropDown();
  const std::string prefix = SearchPrefix();
  for (auto _ : state) {
    state.PauseTiming();
    f.List()->SetSearchText(prefix);
    f.List()->SetKeyValue(Variant(kNames));
    f.Table->Loads = 0;
    state.ResumeTiming();
    TKeyChar key = static_cast<unsigned char>(SearchKey());
    f.List()->KeyPress(key);
    f.PaintList();
    gKeyLoads = f.Table->Loads;
    state.PauseTiming();
    gFound = gFound && f.List()->GetKeyValue() == Variant(kTargetId) &&
             f.List()->GetSearchText() == prefix + SearchKey();
    if (!gFound) state.SkipWithError("the keystroke did not find its name");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ComboSearchKey)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  qt::InstallQtWidgetSet();
  qor::RegisterQorLookUiClasses();
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  TComboForm& f = ComboForm();
  const int rows = f.List()->GetRowCount();
  const double floor = reporter.Get("BM_PlainScanFloor");
  const double drop = reporter.Get("BM_ComboDropDown"), key = reporter.Get("BM_ComboSearchKey");
  std::printf("\nA lookup combo on %d names, its list showing %d rows (its list link's BufferCount %d)\n", kNames,
              rows, f.List()->GetListLink()->GetBufferCount());
  std::printf("records read into the list's buffers: by a drop-down %lld, by a keystroke %lld\n",
              static_cast<long long>(gDropLoads), static_cast<long long>(gKeyLoads));
  std::printf("%-46s %8.2f ms (once per opened list)\n", "first search by key (builds the key's index)",
              f.KeyIndexMs);
  std::printf("%-46s %8.2f ms (target 16 ms)\n", "first drop-down + paint", gFirstDropMs);
  if (floor > 0 && drop > 0)
    std::printf("%-46s %8.2f ms (target 16 ms), plain scan %7.2f ms, ratio %.2f\n", "drop-down + paint", drop, floor,
                drop / floor);
  if (floor > 0 && key > 0)
    std::printf("%-46s %8.2f ms (target 16 ms), plain scan %7.2f ms, ratio %.2f\n", "search keystroke + paint", key,
                floor, key / floor);
  // The list walks a window of records: a few windows' worth at most, never the list.
  const std::int64_t bound = 4 * static_cast<std::int64_t>(rows) + 4;
  bool ok = gFound && gDropLoads >= 0 && gDropLoads <= bound && gKeyLoads >= 0 && gKeyLoads <= bound;
  if (!ok) std::printf("FAILED: the list read more than its rows' windows, or the search failed\n");
  std::fflush(stdout);
  delete gForm;
  qt::UninstallQtWidgetSet();
  fs::remove_all(Tables());
  return ok ? 0 : 1;
}
