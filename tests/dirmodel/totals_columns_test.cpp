// The bytes and files columns of the path list: 10 and 6 characters while the numbers fit,
// wider (heading and every row alike) as soon as one total of the FileDir needs more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirmodel/file_dir.h"
#include "names/path_name.h"
#include "dirmodel/path_total.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "model_fixture.h"

namespace {

using TotalsColumns = ModelTest;

// One path's totals as a case states them; the path itself comes from the position in the list.
struct Numbers {
  int32_t files;
  // 64 bits wide because the cases go past 32 bits, such as 9999999999.
  int64_t bytes;
};

// Each column is as wide as its longest number, but at least 10 for bytes and 6 for files:
// 12345678901 has 11 digits, so 512 gets eight blanks before it while the files column stays at 6.
TEST_F(TotalsColumns, WidenOnlyForNumbersThatDoNotFit) {
  struct Case {
    const char* what;
    std::vector<Numbers> totals;
    // Row i + 1 belongs to total i, whose path is D:\P followed by i.
    std::vector<std::string> rows;  // heading first, then a row per total
  } cases[] = {
      {"numbers that fit keep the layout",
       {{3, 512}, {999999, 9999999999}},
       {"-----BYTES -FILES PATH FILE-MASK", "       512      3 D:\\P0", "9999999999 999999 D:\\P1"}},
      {"eleven-digit bytes widen the bytes column of every row",
       {{3, 512}, {12, 12345678901}},
       {"------BYTES -FILES PATH FILE-MASK", "        512      3 D:\\P0", "12345678901     12 D:\\P1"}},
      {"seven-digit files widen the files column of every row",
       {{1234567, 100}, {2, 7}},
       {"-----BYTES --FILES PATH FILE-MASK", "       100 1234567 D:\\P0", "         7       2 D:\\P1"}},
      {"both at once, the widest number decides",
       {{1, 1}, {12345678, 1234567890123}, {22, 22}},
       {"--------BYTES ---FILES PATH FILE-MASK", "            1        1 D:\\P0",
        "1234567890123 12345678 D:\\P1", "           22       22 D:\\P2"}},
  };
  for (const Case& c : cases) {
    // Declared before the tool, which is given a bare pointer to it, so the owner is destroyed
    // after the tool.
    Ref<FileDir> owner(new FileDir());
    Ref<Collection> totals(EmptyCollection());
    std::vector<Ref<PathTotal>> made;
    for (std::size_t i = 0; i < c.totals.size(); ++i) {
      Ref<PathName> path(ParsePath("D:\\P" + std::to_string(i)));
      made.push_back(Adopt(new PathTotal(path, c.totals[i].files, c.totals[i].bytes)));
      // The index equals the number of totals inserted so far, so each one goes at the end and the
      // list keeps the case's order.
      totals.Reset(InsertAt(made.back().Share(), totals.Take(), int32_t(i)));
    }
    owner->totals = totals;
    Ref<TotalsTool> tool(new TotalsTool(owner.get()));
    Ref<Item> heading(EmptyItem());
    // The empty item stands for the heading row, which must widen together with the rows below it.
    std::vector<std::string> rows = {RowText(tool.get(), heading.get())};
    for (Ref<PathTotal>& total : made) rows.push_back(RowText(tool.get(), total.get()));
    EXPECT_EQ(rows, c.rows) << c.what;
    // Detaches the list while the tool and the totals still exist.
    owner->totals = nullptr;
  }
}

}  // namespace
